/*
 * Runs the level manager against small templates and records that the fixture writes as JSON. A
 * load goes from an index through the level sequence to a record, copies that record, spawns its
 * template under the manager and lists the copy. Callbacks and the test level's creation hook
 * append to one shared list, so a test can compare the whole order at once. Destruction takes
 * effect when a frame ends, which is why tests run a frame before they expect a Ref to read null.
 */
#include "tools/levels/LevelManager.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "tests/tools/levels/LevelsFixture.h"

namespace levels_test {

using namespace PellkinTools::LevelManager;
using engine::LogCapture;
using engine::Ref;
using engine::SceneObject;

// The level component of the test templates; notes when it was created.
class TestLevel : public TemplateLevel {
    TOLM_CLASS(TestLevel, TemplateLevel)
public:
    // Static because the engine creates the component while spawning a template, where a test has
    // no chance to pass anything in. It points at the running fixture's list, and null turns the
    // noting off.
    static inline std::vector<std::string>* calls = nullptr;
    void Roots(std::vector<Ref<SceneObject>> roots) { RootObjects(std::move(roots)); }

protected:
    void OnCreate() override {
        if (calls) calls->push_back("created " + std::string(Name()));
    }
};
TOLM_REFLECT(TestLevel, "levels_test.TestLevel") {}

// No template contains this type. It is there so that a typed getter can be asked for a level that
// does not match.
class OtherLevel : public TemplateLevel {
    TOLM_CLASS(OtherLevel, TemplateLevel)
};
TOLM_REFLECT(OtherLevel, "levels_test.OtherLevel") {}

class LevelManagerTest : public LevelsTest {
protected:
    // Each name gets a template with a TestLevel on its root and a record that points to it. The
    // record's m_id equals the template's root name, so tests can use one word for both.
    LevelManagerTest() {
        TestLevel::calls = &calls;
        for (const char* name : {"Forest", "Cave", "Tower"}) {
            Write(std::string("templates/") + name,
                  R"({"kind": "template", "root": {"name": ")" + std::string(name) +
                          R"(", "components": [{"type": "TestLevel"}], "children": [{"name": "Chunk"}]}})");
            WriteAsset(name, "TemplateLevelData",
                       R"({"m_id": ")" + std::string(name) + R"(", "m_levelRef": "@templates/)" + name + R"("})");
        }
        // The sequence holds three levels and goes on from index 1 after the last, not from 0:
        // index 3 gives Cave, index 4 gives Tower, and Forest is met only at index 0.
        WriteAsset("Sequence", "LevelSequenceByLoop",
                   R"({"m_levelsData": ["@levels/Forest", "@levels/Cave", "@levels/Tower"], "m_resetIndex": 1})");
        Write("templates/Levels", R"({"kind": "template", "root": {"name": "Levels", "components": [
                {"type": "LevelManager", "m_levelSequence": "@levels/Sequence"}]}})");
    }
    // The list dies with the fixture while the pointer is static; left set, a TestLevel created
    // later would write into a destroyed vector.
    ~LevelManagerTest() override { TestLevel::calls = nullptr; }

    // A manager in the test scene, as a scene file would place it.
    LevelManager& Manager() {
        // Spawned on first use, so a test can look at the world before there is a manager or build
        // a different one. Further calls return the same one, so Manager must not be called again
        // after its object has been destroyed.
        if (!m_manager) {
            auto* tmpl = Load<SceneObject>("templates/Levels");
            m_manager = engine::Spawn(*tmpl)->Get<LevelManager>();
        }
        return *m_manager;
    }

    // Callbacks that append to `calls`.
    std::function<void()> Note(std::string what) {
        // The text is captured by value, as the callback may run after Note has returned.
        return [this, what] { calls.push_back(what); };
    }

    // The names of the level objects under the manager that are not being
    // destroyed.
    std::vector<std::string> Standing() {
        std::vector<std::string> names;
        // An object marked for destruction remains a child until the frame ends, so it has to be
        // filtered out here. The names come in child order, which is the order of loading.
        for (engine::Transform* child : Manager().HostTransform().Children())
            if (!child->Host().DestroyPending()) names.emplace_back(child->Host().Name());
        return names;
    }

    std::vector<std::string> calls;
    LevelManager* m_manager = nullptr;
};

TEST_F(LevelManagerTest, LoadWithoutAnActiveLevelSpawnsACopyUnderTheManager) {
    LevelManager& manager = Manager();
    auto* asset = Load<TemplateLevelData>("levels/Cave");
    bool progressed = false;
    // The arguments are the index, then the start, progress and finish callbacks, then, in other
    // tests, whether to unload the previous level.
    manager.LoadLevel(
            1,
            [&] {
                calls.push_back("start");
                EXPECT_EQ(manager.ActiveLevelData(), nullptr);
            },
            [&](float) { progressed = true; },
            [&] {
                calls.push_back("finish");
                // The level is complete, the record active, the copy not yet listed.
                EXPECT_NE(manager.GetActiveLevel<TestLevel>(), nullptr);
                EXPECT_TRUE(manager.GetAllLoadedLevelData().empty());
            });
    // The level is created inside the LoadLevel call, between start and finish, with no frame
    // needed. The progress callback is never reached on this path.
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "created Cave", "finish"}));
    EXPECT_FALSE(progressed);

    LevelData* active = manager.ActiveLevelData();
    ASSERT_NE(active, nullptr);
    // The level is kept in the copy, so the asset shared by all loads still has none afterwards.
    EXPECT_NE(active, asset);  // a copy; the asset itself is never loaded
    EXPECT_EQ(active->Id(), "Cave");
    EXPECT_EQ(asset->Level(), nullptr);
    EXPECT_EQ(manager.GetAllLoadedLevelData(), (std::vector<Ref<LevelData>>{active}));
    EXPECT_EQ(manager.LoadedLevelDataCount(), 1);

    Level* level = manager.ActiveLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level, active->Level());
    EXPECT_EQ(level->Host().Parent(), &manager.Host());
    EXPECT_EQ(level->LevelData(), nullptr);  // template records leave it unset
    EXPECT_EQ(Standing(), std::vector<std::string>{"Cave"});
}

TEST_F(LevelManagerTest, AutoUnloadDestroysTheOldLevelAtTheEndOfTheFrame) {
    LevelManager& manager = Manager();
    manager.LoadLevel(0, {}, {}, {}, true);
    // Held as a Ref, which reads null once the object is gone, so it can be checked after the
    // frame. A raw pointer would dangle.
    Ref<Level> forest = manager.ActiveLevel();
    LevelData* first = manager.ActiveLevelData();

    manager.LoadLevel(1, Note("start"), {}, Note("finish"), true);
    // The first entry comes from the load of Forest above, which was given no callbacks.
    EXPECT_EQ(calls, (std::vector<std::string>{"created Forest", "start", "created Cave", "finish"}));
    // Both stand until the frame ends; the old one is on its way out.
    EXPECT_NE(forest, nullptr);
    EXPECT_TRUE(forest->Host().DestroyPending());
    EXPECT_EQ(Standing(), std::vector<std::string>{"Cave"});
    // The active record changes within the call, although the old level is still standing.
    EXPECT_NE(manager.ActiveLevelData(), first);

    Frames(1);
    EXPECT_EQ(forest, nullptr);
    EXPECT_EQ(first->Level(), nullptr);  // the unloaded copy stays listed
    EXPECT_EQ(manager.GetAllLoadedLevelData().size(), 2u);
    EXPECT_EQ(manager.GetActiveLevel<TestLevel>()->Host().Name(), "Cave");
}

TEST_F(LevelManagerTest, WithoutAutoUnloadBothLevelsStay) {
    LevelManager& manager = Manager();
    manager.LoadLevel(0, {}, {}, {}, false);
    LevelData* first = manager.ActiveLevelData();
    manager.LoadLevel(2, {}, {}, {}, false);
    Frames(1);
    EXPECT_EQ(Standing(), (std::vector<std::string>{"Forest", "Tower"}));
    // Making another level active does not touch the earlier record: it keeps its level and is
    // merely no longer the active one.
    EXPECT_NE(first->Level(), nullptr);
    EXPECT_EQ(manager.ActiveLevelData()->Id(), "Tower");
}

TEST_F(LevelManagerTest, EveryLoadOfAnIndexMakesItsOwnCopy) {
    LevelManager& manager = Manager();
    // Only the first load asks for an unload, when there is nothing yet to remove, so all three
    // levels stay. The looping goes through the reset index: 1 + (4 - 3) = 2 is Tower, where a
    // plain 4 % 3 would give Cave.
    for (int i = 0; i < 3; ++i) manager.LoadLevel(4, {}, {}, {}, i == 0);  // index 4 loops to Tower
    Frames(1);
    const auto& loaded = manager.GetAllLoadedLevelData();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(manager.LoadedLevelDataCount(), 3);
    EXPECT_NE(loaded[0], loaded[1]);
    EXPECT_NE(loaded[1], loaded[2]);
    EXPECT_NE(loaded[0], loaded[2]);
    for (const auto& copy : loaded) EXPECT_EQ(copy->Id(), "Tower");
    EXPECT_EQ(manager.GetLoadedLevelDataAt(2), loaded[2]);
    EXPECT_EQ(Standing(), (std::vector<std::string>{"Tower", "Tower", "Tower"}));
}

TEST_F(LevelManagerTest, UnloadTargetsTheOldestCopyWithTheId) {
    LevelManager& manager = Manager();
    manager.LoadLevel(0, {}, {}, {}, false);  // A
    manager.LoadLevel(1, {}, {}, {}, false);  // Cave
    manager.LoadLevel(0, {}, {}, {}, false);  // B
    // The copies are listed in load order, so 0 is A and 2 is B.
    Ref<Level> a = manager.GetLoadedLevelDataAt(0)->Level();
    Ref<Level> b = manager.GetLoadedLevelDataAt(2)->Level();

    // The index is turned into a record id through the sequence, and the first listed copy with
    // that id is taken. A and B are both Forest, so A goes.
    manager.Unload(0, Note("unloaded"));
    EXPECT_EQ(calls.back(), "unloaded");
    Frames(1);
    EXPECT_EQ(a, nullptr);
    EXPECT_NE(b, nullptr);

    // A again, though it is gone already: nothing more is destroyed.
    calls.clear();
    // An unloaded copy stays in the list, so the search ends at A again and never gets to B. The
    // callback still runs, so a caller waiting for it is not left hanging.
    manager.Unload(0, Note("again"));
    EXPECT_EQ(calls, std::vector<std::string>{"again"});
    Frames(1);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(Standing(), (std::vector<std::string>{"Cave", "Forest"}));
    EXPECT_EQ(manager.GetAllLoadedLevelData().size(), 3u);
}

TEST_F(LevelManagerTest, CallbacksMayLoadAgain) {
    LevelManager& manager = Manager();
    // Each nested request grows the request list while the outer one runs.
    manager.LoadLevel(0, [&] {
        for (int i = 0; i < 8; ++i) manager.LoadLevel(1, {}, {}, {}, false);
    });
    // The eight Cave loads finish inside the outer start callback, and the outer Forest makes
    // nine. Forest becomes active last, because its own level is only brought up after that
    // callback returns.
    EXPECT_EQ(manager.LoadedLevelDataCount(), 9);
    EXPECT_EQ(manager.ActiveLevelData()->Id(), "Forest");
    // The nested Forest load runs after Tower has become active, and all that is left for the
    // outer load is listing its copy. Forest therefore stays active, and the two new copies bring
    // the list to 9 + 2 = 11.
    manager.LoadLevel(2, {}, {}, [&] { manager.LoadLevel(0); });
    Frames(1);
    EXPECT_EQ(manager.ActiveLevelData()->Id(), "Forest");
    EXPECT_EQ(manager.GetAllLoadedLevelData().size(), 11u);
}

TEST_F(LevelManagerTest, OutOfRangeRequestsThrowAndChangeNothing) {
    LevelManager& manager = Manager();
    manager.LoadLevel(0);
    // Index 2 is valid in the sequence; what is missing is a loaded copy with the id Tower. The
    // exception comes before anything is marked, which the frame below confirms.
    EXPECT_THROW(manager.Unload(2), std::out_of_range);  // no Tower was loaded
    EXPECT_THROW(manager.GetLoadedLevelDataAt(1), std::out_of_range);
    EXPECT_THROW(manager.GetLoadedLevelDataAt(-1), std::out_of_range);
    Frames(1);
    EXPECT_EQ(Standing(), std::vector<std::string>{"Forest"});
    EXPECT_EQ(manager.GetAllLoadedLevelData().size(), 1u);
}

TEST_F(LevelManagerTest, GettersAnswerNoneWithoutAMatch) {
    LevelManager& manager = Manager();
    EXPECT_EQ(manager.ActiveLevel(), nullptr);
    EXPECT_EQ(manager.GetActiveLevel<TestLevel>(), nullptr);
    EXPECT_EQ(manager.GetActiveLevelData<TemplateLevelData>(), nullptr);

    manager.LoadLevel(0);
    EXPECT_NE(manager.GetActiveLevel<TestLevel>(), nullptr);
    // The typed getters answer for a base type as well, so any template level matches here, while
    // the sibling OtherLevel gives null rather than a wrong cast.
    EXPECT_NE(manager.GetActiveLevel<TemplateLevel>(), nullptr);
    EXPECT_EQ(manager.GetActiveLevel<OtherLevel>(), nullptr);
    EXPECT_NE(manager.GetActiveLevelData<TemplateLevelData>(), nullptr);
    EXPECT_EQ(manager.GetActiveLevelData<NamedRecord>(), nullptr);
    EXPECT_EQ(manager.GetLevelSequence(), manager.LevelSequence());
    // The sequence is the loaded asset itself, compared by address; only level records are copied.
    EXPECT_EQ(manager.LevelSequence(), Load<LevelSequence>("levels/Sequence"));

    // An unload keeps the record active; its level reads none once gone.
    manager.Unload(0);
    Frames(1);
    EXPECT_NE(manager.ActiveLevelData(), nullptr);
    EXPECT_EQ(manager.ActiveLevel(), nullptr);
}

TEST_F(LevelManagerTest, TheManagersCopiesGoWithIt) {
    LevelManager& manager = Manager();
    manager.LoadLevel(0);
    manager.LoadLevel(1);
    Ref<LevelData> first = manager.GetLoadedLevelDataAt(0);
    Ref<LevelData> second = manager.GetLoadedLevelDataAt(1);
    Ref<Level> level = manager.ActiveLevel();
    // The level is a child of the manager's object and goes with it. The record copies are not
    // children, so their Refs reading null shows that the manager owns them and destroys them too.
    engine::Destroy(&manager.Host());
    Frames(1);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(level, nullptr);
    EXPECT_NE(Load<LevelData>("levels/Forest"), nullptr);  // the assets stay
}

TEST_F(LevelManagerTest, SingletonSettings) {
    // Never created on demand.
    EXPECT_EQ(LevelManager::Instance(), nullptr);
    EXPECT_TRUE(World().FindAll<LevelManager>().empty());

    LevelManager& manager = Manager();
    EXPECT_EQ(LevelManager::Instance(), &manager);
    EXPECT_EQ(manager.Host().GetScene(), &TestScene());  // not kept alive

    // A second manager takes its whole object with it.
    SceneObject& second = Make("Second");
    Make("Child", &second);
    second.Add<LevelManager>();
    // Taken before the frame runs, because the reference second is no longer valid once the object
    // is destroyed. The child is there so that the object is more than a bare host for the
    // component.
    Ref<SceneObject> secondRef = &second;
    Frames(1);
    EXPECT_EQ(secondRef, nullptr);
    EXPECT_EQ(LevelManager::Instance(), &manager);
}

TEST_F(LevelManagerTest, MissingPiecesAreReported) {
    LogCapture log;
    SceneObject& bare = Make("Bare");
    // Added straight to an object, so no template has filled in a level sequence.
    LevelManager* manager = bare.Add<LevelManager>();
    manager->LoadLevel(0, Note("start"), {}, Note("finish"));
    // The start callback runs before the sequence is looked at, so a failed load has a start but
    // no finish. A caller must not count on finish to undo what start did.
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    EXPECT_TRUE(log.Contains("LevelManager: no level sequence to load level 0 from"));
    EXPECT_EQ(manager->LoadError(), "LevelManager: no level sequence to load level 0 from");
    EXPECT_TRUE(manager->GetAllLoadedLevelData().empty());
    EXPECT_THROW(manager->Unload(0), std::out_of_range);

    // A record without its template loads nothing and never finishes.
    WriteAsset("Empty", "TemplateLevelData", R"({"m_id": "Empty"})");
    auto* record = Load<TemplateLevelData>("levels/Empty");
    calls.clear();
    // Called on the record itself, without the manager, so the message comes from the record and
    // the manager's active record remains null.
    record->Load({}, Note("finish"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains("TemplateLevelData 'Empty': no level template (m_levelRef)"));
    EXPECT_EQ(manager->ActiveLevelData(), nullptr);
}

// Every way a load can bring no level is kept as LoadError (what the
// executable ends a run on), and the next load that brings its level
// clears it.
TEST_F(LevelManagerTest, ALoadThatBringsNoLevelKeepsWhy) {
    WriteAsset("Empty", "TemplateLevelData", R"({"m_id": "Empty"})");
    WriteAsset("Gaps", "LevelSequenceByLoop", R"({"m_levelsData": ["@levels/Forest", "@levels/Empty"]})");
    Write("templates/GapLevels", R"({"kind": "template", "root": {"name": "Levels", "components": [
            {"type": "LevelManager", "m_levelSequence": "@levels/Gaps"}]}})");
    // Spawned here rather than through Manager, which would bring the other sequence. There may be
    // only one: a second manager in the scene would be destroyed along with its object.
    LevelManager* manager = engine::Spawn(*Load<SceneObject>("templates/GapLevels"))->Get<LevelManager>();
    ASSERT_NE(manager, nullptr);
    struct Case {
        int index;
        const char* error;  // "": it loads
    };
    // Failures and successes alternate, so each empty text proves that the previous error was
    // cleared. Looping applies only past the end; -1 finds no record.
    const Case cases[] = {
            {-1, "LevelManager: the level sequence 'Gaps' has no level record for index -1"},
            {0, ""},
            {1, "TemplateLevelData 'Empty': no level template (m_levelRef)"},
            {0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        manager->LoadLevel(c.index);
        EXPECT_EQ(manager->LoadError(), c.error);
        // The log is searched only when an error is expected; an empty text passes at its first
        // character.
        EXPECT_TRUE(!*c.error || log.Contains(c.error)) << "logged";
    }
}

TEST_F(LevelManagerTest, SetActiveSwitchesTheRootObjectsThatStillStand) {
    SceneObject& host = Make("Level");
    auto* level = host.Add<TestLevel>();
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    level->Roots({&a, &b});
    // Destroyed at once, after being listed, so the level holds a root that no longer exists.
    // SetActive has to step over it, and b must not be used from here on.
    engine::DestroyNow(&b);
    level->SetActive(false);
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_FALSE(level->IsActivated());
    // The level's own object is not among the roots, so it stays active, and the level component
    // with it, ready to switch them back on.
    EXPECT_TRUE(host.ActiveSelf());  // only the listed roots
    level->SetActive(true);
    EXPECT_TRUE(a.ActiveSelf());
    EXPECT_TRUE(level->IsActivated());
}

}  // namespace levels_test
