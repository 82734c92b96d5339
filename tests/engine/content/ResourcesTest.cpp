/*
 * Loads content files through Resources and checks which object comes back, what is cached and
 * what is reported. Tests that need a file write it under the fixture's content root and then load
 * it by a path without extension. The current world decides the root and the cache, so a test that
 * switches worlds has to switch back before the other world is destroyed. A missing file and a
 * broken one both give null, but only the broken one is logged.
 */
#include "engine/core/Log.h"
#include "tests/engine/content/ContentFixture.h"

namespace content_test {
namespace {

using namespace engine;
using ResourcesTest = ContentTest;

const char* kBullet = R"({"kind": "template", "root": {"name": "Bullet", "components": [{"type": "Door"}]}})";

TEST_F(ResourcesTest, CachesByPath) {
    Write("templates/Bullet", kBullet);
    Object* first = Resources::Load("templates/Bullet");
    ASSERT_NE(first, nullptr);
    std::size_t live = World().Registry().LiveCount();
    EXPECT_EQ(Resources::Load("templates/Bullet"), first);
    // A path with the extension or with a dot step leads to the same cache entry, and the
    // unchanged live count shows that nothing was built again.
    EXPECT_EQ(Resources::Load("templates/Bullet.json"), first);
    EXPECT_EQ(Resources::Load("templates/./Bullet"), first);
    EXPECT_EQ(World().Registry().LiveCount(), live);

    // Forgetting the cache loads the file again; the old object stays.
    Resources::Clear();
    Object* second = Resources::Load("templates/Bullet");
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_GT(World().Registry().LiveCount(), live);
}

TEST_F(ResourcesTest, ObjectsOfAWorldThatIsGoneAreLoadedAgain) {
    Write("templates/Bullet", kBullet);
    ASSERT_NE(Resources::Load("templates/Bullet"), nullptr);
    RebuildWorld();
    // The first object went with its world, so reading a component shows that this one is alive.
    auto* again = Resources::Load<SceneObject>("templates/Bullet");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Get<Door>(), nullptr);
}

TEST_F(ResourcesTest, EachWorldHasItsOwnRootAndCache) {
    Write("templates/Bullet", kBullet);
    Object* mine = Resources::Load("templates/Bullet");
    ASSERT_NE(mine, nullptr);
    {
        engine::World other;
        other.MakeCurrent();
        EXPECT_EQ(Resources::Root(), Resources::DefaultRoot());
        ContentErrors errors;
        // The new world starts at the default root, so the path that loads in the first world
        // finds nothing here until the root is set.
        EXPECT_EQ(Resources::Load("templates/Bullet", errors), nullptr);
        Resources::Root(ContentRoot());
        Object* theirs = Resources::Load("templates/Bullet");
        ASSERT_NE(theirs, nullptr);
        EXPECT_NE(theirs, mine);
        World().MakeCurrent();
    }
    EXPECT_EQ(Resources::Root(), ContentRoot());
    EXPECT_EQ(Resources::Load("templates/Bullet"), mine);
}

TEST_F(ResourcesTest, MissingFileGivesNoneSilently) {
    LogCapture log;
    EXPECT_EQ(Resources::Load("templates/Nothing"), nullptr);
    EXPECT_TRUE(log.Entries().empty());

    ContentErrors errors;
    // The flag tells a missing file from a broken one, since errors stays empty here.
    bool missing = false;
    EXPECT_EQ(Resources::Load("templates/Nothing", errors, &missing), nullptr);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourcesTest, BrokenFileGivesNoneAndLogsEveryProblem) {
    Write("templates/Bad",
          R"({"kind": "template", "root": {"components": [{"type": "Door", "neededKillCount": "x",
                                                                           "openSpeed": "y"}]}})");
    LogCapture log;
    EXPECT_EQ(Resources::Load("templates/Bad"), nullptr);
    EXPECT_EQ(log.CountOf(LogKind::Error, Resources::DisplayName("templates/Bad") +
                                                  ": /root/components/0/neededKillCount: expected an integer"),
              1);
    EXPECT_EQ(log.CountOf(LogKind::Error, "/root/components/0/openSpeed"), 1);
    // Broken files are not cached: once fixed, they load.
    Write("templates/Bad", kBullet);
    EXPECT_NE(Resources::Load("templates/Bad"), nullptr);
}

TEST_F(ResourcesTest, NamesFilesRelativeToTheWorkingDirectoryWhenShorter) {
    std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directories(ContentRoot());
    std::filesystem::current_path(DataDir());
    std::string name = Resources::DisplayName("levels/Level03");
    // The working directory belongs to the whole process, so it is put back before the expectation
    // and later tests are unaffected.
    std::filesystem::current_path(here);
    EXPECT_EQ(name, "content/levels/Level03.json");
}

}  // namespace
}  // namespace content_test
