// Scene-backed levels: the level manager loading and unloading levels that
// live in scenes of their own (content under tests/tools/levels/content),
// frame by frame on the virtual clock.

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneList.h"
#include "tests/support/TestWorld.h"
#include "tools/levels/LevelManager.h"
#include "tools/levels/SceneLevelData.h"

namespace scene_levels_test {

using namespace PellkinTools::LevelManager;
using engine::LogCapture;
using engine::LogKind;
using engine::Ref;
using engine::SceneObject;
using Names = std::vector<std::string>;
using Runner = SceneLevelData::RoutineRunner;

// The level component of the test scenes.
class Probe : public SceneLevel {
    TOLM_CLASS(Probe, SceneLevel)
};
TOLM_REFLECT(Probe, "scene_levels_test.Probe") {}

// A record that notes its hooks.
class HookedRecord : public SceneLevelData {
    TOLM_CLASS(HookedRecord, SceneLevelData)
public:
    static inline Names* calls = nullptr;

protected:
    void OnCreated() override {
        if (calls) calls->push_back("created");
    }
    void OnLevelCreated(PellkinTools::LevelManager::Level& level) override {
        const bool active = LevelManager::Instance()->ActiveLevelData() == this;
        if (calls)
            calls->push_back("level " + std::string(level.Name()) + (active ? " (active record)" : " (not active)"));
    }
};
TOLM_REFLECT(HookedRecord, "scene_levels_test.HookedRecord") {}

// Sequence indices of the content's records.
constexpr int kA = 0;        // scenes/LevelA: the level below the second of three roots
constexpr int kB = 1;        // scenes/LevelB
constexpr int kTwo = 2;      // scenes/TwoLevels: an inactive level root, then two active ones
constexpr int kNone = 3;     // scenes/NoLevel: only an inactive level
constexpr int kOutside = 4;  // build index 9: outside the build list
constexpr int kHooked = 5;   // a HookedRecord of scenes/LevelB

class SceneLevelTest : public tolm::testing::TestWorld {
protected:
    SceneLevelTest() {
        UseContent(TOLM_SOURCE_DIR "/tests/tools/levels/content");
        // One root object comes to life per frame: loads take several frames.
        Scenes().RootsPerFrame(1);
        HookedRecord::calls = &hooks;
    }
    ~SceneLevelTest() override { HookedRecord::calls = nullptr; }

    engine::SceneList& Scenes() { return engine::SceneList::Of(World()); }

    // A manager in the test scene, as a scene file would place it.
    LevelManager& Manager() {
        if (!m_manager) {
            engine::ContentErrors errors;
            auto* tmpl = dynamic_cast<SceneObject*>(engine::Resources::Load("templates/Levels", errors));
            for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
            if (!tmpl) throw std::runtime_error("templates/Levels did not load");
            m_manager = engine::Spawn(*tmpl)->Get<LevelManager>();
        }
        return *m_manager;
    }

    // Runs frames until done() holds, at most `limit`; false if it never did.
    template <class F>
    bool FramesUntil(F done, int limit = 60) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }

    // Loads a sequence index (no automatic unload) and runs frames until it
    // has finished; the record copy.
    SceneLevelData* LoadAndFinish(int index) {
        bool finished = false;
        Manager().LoadLevel(
                index, {}, {}, [&] { finished = true; }, false);
        EXPECT_TRUE(FramesUntil([&] { return finished; })) << "index " << index << " never finished loading";
        return dynamic_cast<SceneLevelData*>(Manager().ActiveLevelData());
    }

    std::vector<engine::Scene*> LoadedOfBuildIndex(int buildIndex) {
        std::vector<engine::Scene*> found;
        for (engine::Scene* scene : World().LoadedScenes())
            if (scene->BuildIndex() == buildIndex) found.push_back(scene);
        return found;
    }

    static Names RootNames(const PellkinTools::LevelManager::Level& level) {
        Names names;
        for (const Ref<SceneObject>& root : level.RootObjects()) names.emplace_back(root ? root->Name() : "none");
        return names;
    }

    std::function<void()> Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }

    Names calls;
    Names hooks;  // HookedRecord's

private:
    LogCapture m_quiet{"CheckLoadProgression Ended"};
    LevelManager* m_manager = nullptr;
};

TEST_F(SceneLevelTest, LoadReportsProgressEachFrameAndFinishesAFrameAfterTheSceneIsIn) {
    LevelManager& manager = Manager();
    LogCapture log;
    struct Report {
        std::int64_t frame;
        float progress;
    };
    std::vector<Report> reports;
    std::int64_t doneFrame = -1;
    std::int64_t finishFrame = -1;
    manager.LoadLevel(
            kA, {},
            [&](float p) {
                reports.push_back({engine::Time::FrameCount(), p});
            },
            [&] {
                finishFrame = engine::Time::FrameCount();
                EXPECT_NE(manager.GetActiveLevel<Probe>(), nullptr);
            });
    ASSERT_EQ(reports.size(), 1u);  // the first report comes inside the call
    EXPECT_EQ(reports[0].progress, 0.0f);

    for (int i = 0; i < 60 && finishFrame < 0; ++i) {
        Frames(1);
        if (doneFrame < 0 && Scenes().LoadsInProgress() == 0) doneFrame = engine::Time::FrameCount();
    }
    ASSERT_GE(finishFrame, 0) << "the load never finished";
    EXPECT_GT(finishFrame, doneFrame);
    // Once a frame while loading, never falling, never 1; three roots coming
    // to life one a frame make several reports.
    EXPECT_GE(reports.size(), 4u);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].frame, reports[i - 1].frame + 1);
        EXPECT_GE(reports[i].progress, reports[i - 1].progress);
    }
    EXPECT_LT(reports.back().progress, 1.0f);
    EXPECT_LE(reports.back().frame, doneFrame);

    engine::Scene* scene = Scenes().SceneByBuildIndex(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Scenes().ActiveScene(), scene);
    auto* copy = manager.GetActiveLevelData<SceneLevelData>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Id(), "A");
    EXPECT_NE(copy, manager.GetLevelSequence()->GetLevel(kA));  // a copy; the asset is never loaded
    PellkinTools::LevelManager::Level* level = manager.ActiveLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level, copy->Level());
    EXPECT_EQ(level->Host().Name(), "Level");  // below a root, not on one
    EXPECT_EQ(level->LevelData(), copy);
    EXPECT_EQ(RootNames(*level), (Names{"Light", "Root", "Props"}));
    EXPECT_EQ(log.CountOf(LogKind::Info, "CheckLoadProgression Ended "), 1);
    EXPECT_EQ(manager.GetAllLoadedLevelData(), (std::vector<Ref<LevelData>>{copy}));
}

TEST_F(SceneLevelTest, TheFirstActiveLevelInRootOrderWins) {
    SceneLevelData* copy = LoadAndFinish(kTwo);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->Level(), nullptr);
    // "Hidden" comes first but is inactive; "First" beats "Second".
    EXPECT_EQ(copy->Level()->Host().Name(), "First");
    EXPECT_EQ(RootNames(*copy->Level()), (Names{"Hidden", "First", "Second"}));
    EXPECT_EQ(Manager().ActiveLevel(), copy->Level());
}

TEST_F(SceneLevelTest, ASceneWithoutAnActiveLevelLoadsButNeverFinishes) {
    SceneLevelData* a = LoadAndFinish(kA);
    LogCapture log;
    bool finished = false;
    Manager().LoadLevel(
            kNone, {}, {}, [&] { finished = true; }, false);
    Frames(30);

    EXPECT_FALSE(finished);
    EXPECT_EQ(Manager().ActiveLevelData(), a);  // the active record stays
    engine::Scene* scene = Scenes().SceneByBuildIndex(4);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Scenes().ActiveScene(), scene);
    LevelData* copy = Manager().GetLoadedLevelDataAt(1);
    EXPECT_EQ(copy->Id(), "None");
    EXPECT_EQ(copy->Level(), nullptr);
    EXPECT_EQ(log.CountOf(LogKind::Info, "CheckLoadProgression Ended"), 0);
    EXPECT_EQ(log.CountOf(LogKind::Error, "has no active SceneLevel"), 1);
    EXPECT_TRUE(log.Contains("SceneLevelData 'None' (build index 4)"));
}

TEST_F(SceneLevelTest, ASceneOutsideTheBuildListNeverReportsAndItsUnloadStillFinishes) {
    LevelManager& manager = Manager();
    LogCapture log;
    const std::size_t scenesBefore = World().LoadedScenes().size();
    int reports = 0;
    bool finished = false;
    manager.LoadLevel(
            kOutside, {}, [&](float) { ++reports; }, [&] { finished = true; });
    Frames(10);

    EXPECT_EQ(reports, 0);  // done at the first check
    EXPECT_FALSE(finished);
    EXPECT_EQ(manager.ActiveLevelData(), nullptr);
    EXPECT_EQ(World().LoadedScenes().size(), scenesBefore);
    EXPECT_EQ(log.CountOf(LogKind::Error, "SceneLevelData 'Outside' (build index 9): the level's scene did not load"),
              1);

    // Nothing to unload: the callback comes on the next frame.
    bool unloaded = false;
    manager.Unload(kOutside, [&] { unloaded = true; });
    EXPECT_FALSE(unloaded);
    Frames(1);
    EXPECT_TRUE(unloaded);
}

TEST_F(SceneLevelTest, AutoUnloadStartsTheNextLevelOnlyOnceTheOldSceneIsGone) {
    LevelManager& manager = Manager();
    SceneLevelData* a = LoadAndFinish(kA);
    ASSERT_NE(a, nullptr);
    Ref<PellkinTools::LevelManager::Level> levelA = a->Level();
    const std::int64_t requestFrame = engine::Time::FrameCount();

    manager.LoadLevel(
            kB,
            [&] {
                calls.push_back("start");
                EXPECT_GT(engine::Time::FrameCount(), requestFrame);
                EXPECT_EQ(levelA, nullptr);
                EXPECT_EQ(Scenes().SceneByBuildIndex(1), nullptr);
                EXPECT_EQ(manager.ActiveLevelData(), a);  // an unload leaves it
            },
            {}, Note("finish"), true);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Scenes().SceneByBuildIndex(1), nullptr);  // out of the loaded scenes at once
    EXPECT_NE(levelA, nullptr);                         // its objects go at the end of the frame

    ASSERT_TRUE(FramesUntil([&] { return !calls.empty() && calls.back() == "finish"; }));
    EXPECT_EQ(calls, (Names{"start", "finish"}));
    auto* b = manager.GetActiveLevelData<SceneLevelData>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Id(), "B");
    EXPECT_EQ(manager.ActiveLevel()->Host().Name(), "LevelB");
    EXPECT_EQ(a->Level(), nullptr);
    EXPECT_EQ(manager.GetAllLoadedLevelData().size(), 2u);
    EXPECT_EQ(manager.LoadedLevelDataCount(), 2);
}

TEST_F(SceneLevelTest, UnloadDuringTheLoadStopsIt) {
    LevelManager& manager = Manager();
    LogCapture log;
    // Unloaded while the file is still being read, and while its roots come
    // to life.
    for (int framesBefore : {0, 2}) {
        SCOPED_TRACE("unloaded after " + std::to_string(framesBefore) + " frames");
        int reports = 0;
        bool finished = false;
        bool unloaded = false;
        manager.LoadLevel(
                kA, {}, [&](float) { ++reports; }, [&] { finished = true; }, false);
        Frames(framesBefore);
        const int reportsAtUnload = reports;
        const std::size_t copies = manager.GetAllLoadedLevelData().size();
        // This copy itself: the manager's Unload would pick the oldest "A".
        manager.GetAllLoadedLevelData().back()->Unload([&] { unloaded = true; });
        ASSERT_TRUE(FramesUntil([&] { return unloaded; }));
        Frames(10);

        EXPECT_FALSE(finished);
        EXPECT_EQ(reports, reportsAtUnload);
        EXPECT_TRUE(LoadedOfBuildIndex(1).empty());
        EXPECT_EQ(World().FindFirst<Probe>(), nullptr);
        EXPECT_EQ(manager.ActiveLevelData(), nullptr);
        EXPECT_EQ(manager.GetAllLoadedLevelData().size(), copies);
    }
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);
}

TEST_F(SceneLevelTest, TwoCopiesOfOneSceneLevelComeAndGoApart) {
    SceneLevelData* first = LoadAndFinish(kA);
    SceneLevelData* second = LoadAndFinish(kA);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(LoadedOfBuildIndex(1).size(), 2u);
    Ref<PellkinTools::LevelManager::Level> levelOne = first->Level();
    Ref<PellkinTools::LevelManager::Level> levelTwo = second->Level();
    ASSERT_NE(levelOne, levelTwo);

    // The later copy takes its own scene, not the first of its build index.
    bool unloaded = false;
    second->Unload([&] { unloaded = true; });
    ASSERT_TRUE(FramesUntil([&] { return unloaded; }));
    EXPECT_EQ(levelTwo, nullptr);
    EXPECT_NE(levelOne, nullptr);
    EXPECT_EQ(LoadedOfBuildIndex(1).size(), 1u);

    // The manager's Unload picks the oldest copy with the id.
    unloaded = false;
    Manager().Unload(kA, [&] { unloaded = true; });
    ASSERT_TRUE(FramesUntil([&] { return unloaded; }));
    EXPECT_EQ(levelOne, nullptr);
    EXPECT_TRUE(LoadedOfBuildIndex(1).empty());
}

TEST_F(SceneLevelTest, ALoadedRecordRefusesASecondLoad) {
    SceneLevelData* copy = LoadAndFinish(kB);
    ASSERT_NE(copy, nullptr);
    LogCapture log;
    bool finished = false;
    copy->LoadLevel({}, [&] { finished = true; });
    Frames(10);
    EXPECT_FALSE(finished);
    EXPECT_EQ(LoadedOfBuildIndex(2).size(), 1u);
    EXPECT_EQ(log.CountOf(LogKind::Error, "loaded or loading already"), 1);
}

TEST_F(SceneLevelTest, TheRunnerIsMadeOnFirstUseHiddenAndReplacedByASecondOne) {
    EXPECT_EQ(World().FindFirst<Runner>(), nullptr);
    LoadAndFinish(kB);
    Ref<Runner> first = World().FindFirst<Runner>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Runner::Instance(), first.Get());
    EXPECT_EQ(first->Host().Name(), "PellkinTools.LevelManager.SceneLevelData.RoutineRunner");
    EXPECT_EQ(first->Host().GetScene(), &TestScene());  // the active scene when it was needed
    EXPECT_TRUE(first->Host().HiddenInHierarchy());

    Ref<SceneObject> firstHost = &first->Host();
    Ref<Runner> second = Make("SecondRunner").Add<Runner>();
    EXPECT_FALSE(second->Host().HiddenInHierarchy());  // not before its first frame
    Frames(1);
    EXPECT_EQ(firstHost, nullptr);  // its whole object
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Runner::Instance(), second.Get());
    EXPECT_TRUE(second->Host().HiddenInHierarchy());
}

TEST_F(SceneLevelTest, ARunnerGoingWithTheUnloadedSceneHandsTheUnloadToAFreshOne) {
    LevelManager& manager = Manager();
    LoadAndFinish(kA);
    // The runner goes; the next one is made in the active scene: the level's.
    Runner::Dismiss(true);
    Frames(1);
    ASSERT_EQ(World().FindFirst<Runner>(), nullptr);
    Runner* inLevel = Runner::Instance();
    ASSERT_NE(inLevel, nullptr);
    ASSERT_EQ(inLevel->Host().GetScene(), Scenes().SceneByBuildIndex(1));

    manager.LoadLevel(kB, {}, {}, Note("finish"), true);
    ASSERT_TRUE(FramesUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, Names{"finish"});
    EXPECT_EQ(manager.GetActiveLevelData<SceneLevelData>()->Id(), "B");
    Runner* now = Runner::Instance();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->Host().GetScene(), nullptr);
    EXPECT_TRUE(now->Host().GetScene()->IsLoaded());
}

TEST_F(SceneLevelTest, HooksRunForEachRecordObjectAndOnceTheLevelIsFound) {
    LevelManager& manager = Manager();
    EXPECT_EQ(hooks, Names{"created"});  // the authored asset, loaded with the manager's template
    hooks.clear();
    manager.LoadLevel(kHooked, {}, {}, [&] { hooks.push_back("finish"); });
    EXPECT_EQ(hooks, Names{"created"});  // the copy
    ASSERT_TRUE(FramesUntil([&] { return hooks.size() == 3; }));
    EXPECT_EQ(hooks, (Names{"created", "level LevelB (active record)", "finish"}));
}

TEST_F(SceneLevelTest, ANegativeSceneIndexFailsTheFile) {
    LogCapture log;
    engine::ContentErrors errors;
    EXPECT_EQ(engine::Resources::Load("levels/Negative", errors), nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].Text().find("m_sceneIndex"), std::string::npos) << errors[0].Text();
}

TEST_F(SceneLevelTest, ARecordDestroyedWhileLoadingIsLeftAlone) {
    LevelManager& manager = Manager();
    int reports = 0;
    bool finished = false;
    manager.LoadLevel(
            kA, {}, [&](float) { ++reports; }, [&] { finished = true; });
    Frames(1);
    Ref<LevelData> copy = manager.GetLoadedLevelDataAt(0);
    engine::Destroy(&manager.Host());  // the manager takes its copies with it
    Frames(1);
    ASSERT_EQ(copy, nullptr);
    const int reportsAfter = reports;
    Frames(20);
    EXPECT_FALSE(finished);
    EXPECT_EQ(reports, reportsAfter);
}

}  // namespace scene_levels_test
