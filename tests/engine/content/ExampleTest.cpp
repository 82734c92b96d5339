// The example of docs/content-format.md is a real content root: it loads,
// it says what the page says, and the page shows it as it is.

#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "engine/content/CheckContent.h"
#include "tests/engine/content/ContentFixture.h"

namespace content_test {
namespace {

using namespace engine;

const std::filesystem::path kExample = TOLM_CONTENT_TEST_DIR "/example";

// Binary mode keeps the bytes as they are on disk, so the search for a file's text in the page is
// byte for byte. A file that cannot be opened gives an empty string instead of an error.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExampleTest : public ContentTest {
protected:
    ExampleTest() { UseContent(kExample); }
};

TEST_F(ExampleTest, TowerLoadsAsTheDocumentSays) {
    SceneObject* tower = SpawnTemplate("templates/Tower");
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetTransform().LocalPosition(), Vector3(0, 0, 0.5f));
    EXPECT_EQ(tower->Get<Door>()->neededKillCount, 10);

    // References are compared by address with objects found under this same tower, so one that
    // pointed into the template or another copy would fail.
    const Links& links = *tower->Get<Links>();
    EXPECT_EQ(links.door, Child(*tower, "Gate").Get<Door>());
    EXPECT_EQ(links.transform, &Child(*tower, "LeftTurret/Muzzle").GetTransform());
    ASSERT_NE(links.tuning, nullptr);
    EXPECT_EQ(links.tuning->title, "Normal");

    SceneObject& flag = Child(*tower, "Flag");
    EXPECT_FALSE(flag.ActiveSelf());
    const Kinds& kinds = *flag.Get<Kinds>();
    // The divisor is a float: 128 / 255 in integers would be 0. The comparison is exact, so the
    // loader has to arrive at the very same quotient.
    EXPECT_EQ(kinds.tint, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(kinds.mode, Mode::Chase);
    EXPECT_EQ(kinds.stats.hp, 40);
    EXPECT_EQ(kinds.route.at(0).lookAt, &Child(*tower, "Gate"));

    SceneObject& turret = Child(*tower, "LeftTurret");
    EXPECT_EQ(turret.Get<Turret>()->range, 6.0f);
    EXPECT_FALSE(Child(turret, "Light").ActiveSelf());
    EXPECT_EQ(turret.Get<Turret>()->muzzle, &Child(turret, "Muzzle").GetTransform());
    // Load gives the shared template object, so equality here means the field refers to that
    // template itself and not to a spawned copy.
    EXPECT_EQ(turret.Get<Turret>()->bullet, Resources::Load<SceneObject>("templates/Bullet"));
}

TEST_F(ExampleTest, EveryFileChecksCleanAndIsShownInTheDocument) {
    ContentCheck check = CheckContent(kExample);
    EXPECT_EQ(check.files, 5u);
    EXPECT_EQ(Texts(check.problems), std::vector<std::string>{});

    std::string doc = ReadText(TOLM_SOURCE_ROOT "/docs/content-format.md");
    // Without this, an unreadable page would fail every search in the loop and hide the real
    // cause.
    ASSERT_FALSE(doc.empty());
    for (const char* file : {"templates/Tower.json", "templates/Turret.json", "assets/Normal.json"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(doc.find("`" + std::string(file) + "`"), std::string::npos);
        // The whole file must appear in the page unchanged, so a different space or line end in
        // either one fails. Edit the page and the example together.
        EXPECT_NE(doc.find(ReadText(kExample / file)), std::string::npos);
    }
}

using CheckContentTest = ContentTest;

TEST_F(CheckContentTest, ListsEveryProblemOnceAndRestoresTheWorld) {
    // Six files are written and five counted: settings/physics, the one without a kind, is left
    // out and not reported. UsesBroken leads to the same broken template, yet the unknown class is
    // listed once, under the file that holds it.
    Write({{"templates/Broken", R"({"kind": "template", "root": {"components": [{"type": "Dragon"}]}})"},
           {"templates/UsesBroken",
            R"({"kind": "template", "root": {"children": [{"instance": "@templates/Broken"}]}})"},
           {"scenes/Main", R"({"kind": "scene", "roots": [{"name": "A"}, {"name": "B", "active": 0}]})"},
           {"scenes/Fine", R"({"kind": "scene", "roots": [{"instance": "@templates/Fine"}]})"},
           {"templates/Fine", R"({"kind": "template", "root": {"name": "Fine"}})"},
           {"settings/physics", R"({"layers": ["Default"]})"}});
    std::filesystem::path previousRoot = Resources::Root();
    std::size_t live = World().Registry().LiveCount();

    ContentCheck check = CheckContent(ContentRoot());

    EXPECT_EQ(check.files, 5u);
    // The list is in path order, scenes before templates, whatever order the files were written
    // in.
    EXPECT_EQ(Texts(check.problems),
              (std::vector<std::string>{
                      Resources::DisplayName("scenes/Main") + ": /roots/1/active: expected true or false, got 0",
                      Resources::DisplayName("templates/Broken") +
                              ": /root/components/0/type: unknown component class 'Dragon'",
              }));
    // The caller's world must come back as it was: still current, with the same root and no
    // additional live objects.
    EXPECT_EQ(&World::Current(), &World());
    EXPECT_EQ(World().Registry().LiveCount(), live);
    EXPECT_EQ(Resources::Root(), previousRoot);
}

TEST_F(CheckContentTest, MissingDirectoryIsAProblem) {
    ContentCheck check = CheckContent(DataDir() / "nowhere");
    EXPECT_EQ(check.files, 0u);
    EXPECT_EQ(check.problems.size(), 1u);
    EXPECT_FALSE(check.Ok());
}

// Symbolic link loops, dangling links and entries that are not files are
// problems of their own path; the rest of the root is still checked.
TEST_F(CheckContentTest, EntriesThatCannotBeReadAreProblemsOfTheirPath) {
    Write({{"templates/Fine", R"({"kind": "template", "root": {"name": "Fine"}})"}});
    std::filesystem::path root = ContentRoot();
    // Self leads back to its own folder, so following it would reach Fine again and again. The
    // expected count of 1, and a problem list without Self, mean that it is passed over.
    std::filesystem::create_directory_symlink(".", root / "templates" / "Self");
    // A link may be made before its target exists, so Pong can name Ping first; the next line
    // closes the loop.
    std::filesystem::create_symlink("Ping.json", root / "Pong.json");
    std::filesystem::create_symlink("Pong.json", root / "Ping.json");
    std::filesystem::create_symlink("Loop.json", root / "Loop.json");
    std::filesystem::create_symlink("Nowhere.json", root / "Dangling.json");
    // Opening a pipe for reading normally blocks until a writer appears, so the type has to be
    // known before any open.
    ASSERT_EQ(mkfifo((root / "Pipe.json").c_str(), 0644), 0);

    ContentCheck check = CheckContent(root);

    EXPECT_EQ(check.files, 1u);
    std::string loop = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    std::string missing = std::make_error_code(std::errc::no_such_file_or_directory).message();
    EXPECT_EQ(Texts(check.problems),
              (std::vector<std::string>{
                      (root / "Dangling.json").generic_string() + ": /: cannot be read: " + missing,
                      (root / "Loop.json").generic_string() + ": /: cannot be read: " + loop,
                      (root / "Ping.json").generic_string() + ": /: cannot be read: " + loop,
                      (root / "Pipe.json").generic_string() + ": /: not a regular file",
                      (root / "Pong.json").generic_string() + ": /: cannot be read: " + loop,
              }));
}

TEST_F(CheckContentTest, UnreadableFilesAndFoldersAreProblems) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads everything regardless of permissions";
    Write({{"templates/Fine", R"({"kind": "template", "root": {"name": "Fine"}})"},
           {"templates/Secret", R"({"kind": "template", "root": {"name": "Secret"}})"},
           {"assets/Hidden", R"({"kind": "asset", "type": "Unknown"})"}});
    std::filesystem::path root = ContentRoot();
    using std::filesystem::perms;
    // Secret can still be listed but not read, while everything under assets drops out of view, so
    // Hidden's unknown type is not reported.
    std::filesystem::permissions(root / "templates/Secret.json", perms::none);
    std::filesystem::permissions(root / "assets", perms::none);

    ContentCheck check = CheckContent(root);
    // Access is given back before anything else touches the folders; without it they could not be
    // listed or emptied.
    std::filesystem::permissions(root / "assets", perms::owner_all);
    std::filesystem::permissions(root / "templates/Secret.json", perms::owner_read | perms::owner_write);

    std::string denied = std::make_error_code(std::errc::permission_denied).message();
    EXPECT_EQ(check.files, 1u);
    EXPECT_EQ(Texts(check.problems), (std::vector<std::string>{
                                             (root / "assets").generic_string() + ": /: cannot be listed: " + denied,
                                             (root / "templates/Secret.json").generic_string() + ": /: cannot be read",
                                     }));

    std::filesystem::permissions(root, perms::none);
    ContentCheck unlisted = CheckContent(root);
    std::filesystem::permissions(root, perms::owner_all);
    EXPECT_EQ(unlisted.files, 0u);
    EXPECT_EQ(Texts(unlisted.problems),
              std::vector<std::string>{root.generic_string() + ": /: cannot be listed: " + denied});
}

}  // namespace
}  // namespace content_test
