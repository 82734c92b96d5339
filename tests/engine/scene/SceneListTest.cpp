// Scenes by build index: replacing and additive loads, loads over several
// frames, failures that leave nothing behind, unloads, and a World torn down
// while a load is in flight (run these under ASan).

#include "engine/scene/SceneList.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/scene/BuildList.h"
#include "tests/support/TestWorld.h"

namespace scene_list_test {

using namespace engine;

// What a Marker saw when it woke: its field value, whether it ran on the main thread, and the
// frame.
struct Woken {
    std::string name;
    int value;
    bool onMainThread;
    std::int64_t frame;
};
// The loader makes the Markers from their type name, so a test cannot hand them a place to report
// to; they write to these globals instead.
std::vector<Woken> g_woken;
std::vector<std::string> g_journal;  // "+name" at OnCreate, "-name" at OnDestroy
std::thread::id g_mainThread;

// The probe put on the roots of the test scenes, so that waking and destruction can be checked by
// name and order.
class Marker : public Component {
    TOLM_CLASS(Marker, Component)
public:
    int value = 0;

protected:
    // The value is recorded here rather than read later, which proves that the fields from the
    // scene file are set before OnCreate runs.
    void OnCreate() override {
        g_woken.push_back({std::string(Name()), value, std::this_thread::get_id() == g_mainThread, Time::FrameCount()});
        g_journal.push_back("+" + std::string(Name()));
    }
    void OnDestroy() override { g_journal.push_back("-" + std::string(Name())); }
};
// WriteScene puts this type name and this field name into its JSON, so a change here must be made
// there and in the hand-written cases too.
TOLM_REFLECT(Marker, "test.scene.Marker") { t.Field<&Marker::value>("value"); }

// Loads a build index from its Update, that is while the World is locked.
class Loader : public Component {
    TOLM_CLASS(Loader, Component)
public:
    // Negative means nothing is asked for.
    int buildIndex = -1;
    bool async = false;
    // Kept so that a test can follow the operation after the frame in which Update asked for it.
    SceneOperationPtr op;

protected:
    void Update() override {
        if (buildIndex < 0) return;
        if (async)
            op = SceneList::Current().LoadAsync(buildIndex);
        else
            SceneList::Current().Load(buildIndex);
        // Cleared so the load is asked for once, not again on each later frame.
        buildIndex = -1;
    }
};
TOLM_REFLECT(Loader, "test.scene.Loader") {}

class SceneListTest : public tolm::testing::TestWorld {
protected:
    // The journals are globals and outlive a test, so they are emptied here. The thread that
    // builds the fixture also runs the frames and counts as the main one.
    SceneListTest() {
        UseContent(DataDir() / "content");
        g_woken.clear();
        g_journal.clear();
        g_mainThread = std::this_thread::get_id();
    }

    // Takes a path without its extension, relative to the content root. The stream is a temporary,
    // closed at the end of its statement, so the text is on disk before a load can read it.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::path file = DataDir() / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // A scene's position in this list is its build index, counted from 0.
    void Builds(const std::vector<std::string>& scenes) { Write("settings/build", Json{{"scenes", scenes}}.dump()); }
    // A scene "name" whose roots are name.0, name.1 ..., each with a Marker
    // holding its index.
    void WriteScene(const std::string& name, int roots) {
        Json doc = {{"kind", "scene"}, {"name", name}, {"roots", Json::array()}};
        for (int i = 0; i < roots; ++i)
            doc["roots"].push_back({{"name", name + "." + std::to_string(i)},
                                    {"components", {{{"type", "test.scene.Marker"}, {"value", i}}}}});
        Write("scenes/" + name, doc.dump());
    }

    // Looked up on each call rather than stored, because RebuildWorld replaces the World and its
    // list with it.
    SceneList& Scenes() { return SceneList::Of(World()); }

    static std::vector<std::string> RootNames(const Scene& scene) {
        std::vector<std::string> names;
        for (SceneObject* root : scene.Roots()) names.emplace_back(root->Name());
        return names;
    }
    // The keep-alive scene is listed too, which is why the tests expect "KeepAlive" next to their
    // own scenes.
    std::vector<std::string> Loaded() {
        std::vector<std::string> names;
        for (Scene* scene : World().LoadedScenes()) names.emplace_back(scene->Name());
        return names;
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

using Names = std::vector<std::string>;

TEST_F(SceneListTest, ReplacingLoadKeepsOnlyTheKeepAliveScene) {
    Builds({"scenes/A", "scenes/B"});
    WriteScene("A", 2);
    WriteScene("B", 1);
    SceneObject& kept = Make("Kept");
    // Moves the object into the keep-alive scene, so a replacing load passes it by.
    World().KeepAlive(kept);
    Ref<SceneObject> keptRef = &kept;
    // A Ref rather than a reference, so that it can be compared with nullptr once the object is
    // destroyed.
    Ref<SceneObject> old = &Make("Old");

    Scene* a = Scenes().Load(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(old, nullptr);  // outside the frame, the old scene goes inside the call
    EXPECT_EQ(Scenes().ActiveScene(), a);
    EXPECT_EQ(a->Name(), "A");
    EXPECT_EQ(a->BuildIndex(), 0);
    EXPECT_EQ(a->Path(), "scenes/A");
    EXPECT_EQ(RootNames(*a), (Names{"A.0", "A.1"}));

    Scene* b = Scenes().Load(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Loaded(), (Names{"KeepAlive", "B"}));
    EXPECT_EQ(Scenes().SceneByBuildIndex(1), b);
    // Replaced means no longer found by its index, though the index is still valid in the build
    // list.
    EXPECT_EQ(Scenes().SceneByBuildIndex(0), nullptr);
    // The old scene's objects are gone before the new ones wake.
    EXPECT_EQ(g_journal, (Names{"+A.0", "+A.1", "-A.0", "-A.1", "+B.0"}));

    Frames(2);
    EXPECT_EQ(keptRef, &kept);
    EXPECT_TRUE(kept.GetScene()->IsKeepAlive());

    LogCapture log;
    // A refusal comes back as an operation that is already done and carries the error, so callers
    // need no null check.
    SceneOperationPtr refused = Scenes().UnloadAsync(Scenes().KeepAliveScene());
    EXPECT_TRUE(refused->Done());
    EXPECT_FALSE(refused->Ok());
    EXPECT_TRUE(Has(refused->Error(), "keep-alive scene is never unloaded"));
    EXPECT_EQ(Loaded(), (Names{"KeepAlive", "B"}));
}

TEST_F(SceneListTest, ReplacingFromACallbackSwapsScenesAtTheSceneStep) {
    Builds({"scenes/A", "scenes/B"});
    WriteScene("B", 1);
    // This object and the Loader both sit in the scene about to be replaced. The swap must
    // therefore wait until Update has returned, or the Loader would be destroyed inside its own
    // callback.
    Make("Old").Add<Marker>();
    Loader* loader = Make("Loader").Add<Loader>();
    loader->buildIndex = 1;
    // Drops the "+Old" from adding the Marker, so the journal holds just the swap.
    g_journal.clear();

    LogCapture log;
    Frames(1);
    EXPECT_EQ(g_journal, (Names{"-Old", "+B.0"}));
    EXPECT_EQ(Loaded(), (Names{"KeepAlive", "B"}));
    EXPECT_EQ(log.CountOf(LogKind::Warning), 0);  // nothing was destroyed mid-iteration
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);
}

TEST_F(SceneListTest, AdditiveLoadRisesOverFramesAndFinishesOnALaterFrame) {
    Builds({"scenes/A", "scenes/Big"});
    WriteScene("Big", 20);
    // 20 roots at 4 a frame take 5 frames to wake.
    Scenes().RootsPerFrame(4);
    Scene* before = Scenes().ActiveScene();
    const std::int64_t start = World().GetClock().frameCount;

    SceneOperationPtr op = Scenes().LoadAsync(1);
    EXPECT_FALSE(op->Done());
    EXPECT_EQ(op->Progress(), 0.0f);
    EXPECT_EQ(op->GetScene(), nullptr);
    int calls = 0;
    std::int64_t calledOn = -1;
    op->Completed([&](SceneOperation& done) {
        ++calls;
        calledOn = Time::FrameCount();
        EXPECT_TRUE(done.Ok());
    });

    std::vector<float> progress;
    // The limit of 30 turns a load that never finishes into a failed test instead of an endless
    // loop.
    while (!op->Done() && progress.size() < 30) {
        Frames(1);
        progress.push_back(op->Progress());
    }
    ASSERT_TRUE(op->Ok()) << op->Error();
    // Parsed and built on the first frame, five frames of four roots, then done.
    ASSERT_EQ(progress.size(), 7u);
    // Half the progress stands for parsing and building, before a single root is awake.
    EXPECT_EQ(progress.front(), 0.5f);
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]) << i;
    // Index 5 is the sixth frame, when the last four roots wake. The remaining tenth is added on
    // the seventh, when the operation is done.
    EXPECT_NEAR(progress[5], 0.9f, 1e-6f);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(calls, 1);
    // The callback runs on the frame that finishes the load, the seventh after the start, and just
    // once.
    EXPECT_EQ(calledOn, start + 7);

    Scene* big = op->GetScene();
    ASSERT_NE(big, nullptr);
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(Scenes().ActiveScene(), before);
    EXPECT_EQ(Scenes().SceneByBuildIndex(1), big);
    ASSERT_EQ(big->Roots().size(), 20u);
    ASSERT_EQ(g_woken.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(big->Roots()[i]->Name(), "Big." + std::to_string(i));
        EXPECT_EQ(g_woken[i].value, i);
        EXPECT_TRUE(g_woken[i].onMainThread);
        // Integer division groups the roots by four: roots 0 to 3 wake on start + 2, and roots 16
        // to 19 on start + 6.
        EXPECT_EQ(g_woken[i].frame, start + 2 + i / 4) << i;
    }
}

TEST_F(SceneListTest, ALoadAskedForInAFrameGivesItsWorkerTheNextFrame) {
    Builds({"scenes/A", "scenes/B"});
    WriteScene("B", 1);
    Loader* loader = Make("Loader").Add<Loader>();
    loader->buildIndex = 1;
    loader->async = true;
    Frames(1);
    ASSERT_NE(loader->op, nullptr);
    EXPECT_EQ(loader->op->Progress(), 0.0f);  // asked for in Update, not collected in the same frame
    // The second frame collects the built scene. Asked for outside a frame, as in the test above,
    // the same load reaches 0.5 on its first.
    Frames(1);
    EXPECT_EQ(loader->op->Progress(), 0.5f);
    // One frame wakes the single root and one more finishes the operation.
    Frames(2);
    EXPECT_TRUE(loader->op->Ok());
}

TEST_F(SceneListTest, ReplacingAsyncLoadSwapsWhenBuiltAndKeepsTheKeepAliveScene) {
    Builds({"scenes/A", "scenes/B"});
    WriteScene("B", 3);
    Ref<SceneObject> old = &Make("Old");
    SceneObject& kept = Make("Kept");
    World().KeepAlive(kept);

    SceneOperationPtr op = Scenes().LoadAsync(1, LoadMode::Replace);
    // The first frame collects the built scene, and the swap happens with it; the old scene does
    // not wait for the new roots to wake.
    Frames(1);
    EXPECT_EQ(old, nullptr);
    // GetScene is already set here, although the operation is still waking roots.
    EXPECT_EQ(Scenes().ActiveScene(), op->GetScene());
    Frames(3);
    ASSERT_TRUE(op->Ok()) << op->Error();
    EXPECT_EQ(Loaded(), (Names{"KeepAlive", "B"}));
    EXPECT_EQ(RootNames(Scenes().KeepAliveScene()), (Names{"Kept"}));
}

// Each case names the file, the place in it and the reason, and must leave the World as it was. An
// empty reason matches any text, so the bad field case checks the place alone.
TEST_F(SceneListTest, AFailedLoadLeavesNothingAndSaysWhere) {
    struct Case {
        const char* label;
        const char* text;  // nullptr: no file
        const char* where;
        const char* what;
    };
    const Case cases[] = {
            {"missing", nullptr, "scenes/Bad.json: /", "not found (build index 1 in"},
            {"not JSON", R"({"kind": "scene", "roots": [)", "scenes/Bad.json: /", "not valid JSON"},
            {"bad field",
             R"({"kind": "scene", "roots": [{"name": "ok", "components": [{"type": "test.scene.Marker"}]},
                  {"name": "bad", "components": [{"type": "test.scene.Marker", "value": "ten"}]}]})",
             "scenes/Bad.json: /roots/1/components/0/value", ""},
            {"unknown class", R"({"kind": "scene", "roots": [{"components": [{"type": "Nope"}]}]})",
             "scenes/Bad.json: /roots/0/components/0/type", "unknown component class"},
            {"a template", R"({"kind": "template", "root": {"name": "T"}})", "scenes/Bad.json: /kind",
             "this file is an object template"},
    };
    Builds({"scenes/A", "scenes/Bad"});
    Make("Here");
    Scenes();  // made before counting objects: it holds one
    for (bool async : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (async ? " (async)" : " (at once)"));
            // The cases share one path, so the file of the case before must go, or "missing" would
            // find it in the second round.
            std::filesystem::remove(DataDir() / "content/scenes/Bad.json");
            if (c.text) Write("scenes/Bad", c.text);
            // Drops what was held from the previous case, so that this one reads the file as it is
            // now.
            Resources::Clear();
            const Names scenes = Loaded();
            // The bad field case has a sound root before the broken one. Comparing the live count
            // shows that nothing built along the way is left over.
            const std::size_t objects = World().Registry().LiveCount();

            LogCapture log;
            std::string error;
            if (async) {
                SceneOperationPtr op = Scenes().LoadAsync(1);
                Frames(3);
                EXPECT_TRUE(op->Done());
                EXPECT_FALSE(op->Ok());
                EXPECT_EQ(op->GetScene(), nullptr);
                EXPECT_EQ(op->Progress(), 1.0f);
                error = op->Error();
            } else {
                EXPECT_EQ(Scenes().Load(1), nullptr);
                // Load at once returns just a null pointer, so its reason is taken from the log.
                for (const LogCapture::Entry& e : log.Entries()) error += e.text + "\n";
            }
            EXPECT_TRUE(Has(error, c.where)) << error;
            EXPECT_TRUE(Has(error, c.what)) << error;
            EXPECT_TRUE(log.Contains(c.where));
            EXPECT_TRUE(log.Contains("build index 1 (scenes/Bad) was not loaded"));
            EXPECT_EQ(Loaded(), scenes);
            EXPECT_EQ(World().Registry().LiveCount(), objects);
            // Not even the sound root may wake when a later one is bad.
            EXPECT_TRUE(g_woken.empty());
        }
    }
}

TEST_F(SceneListTest, IndexesOutsideTheBuildListAreRefused) {
    LogCapture log;
    SceneOperationPtr none = Scenes().LoadAsync(0);  // no build list yet
    EXPECT_TRUE(none->Done());
    EXPECT_TRUE(Has(none->Error(), "build index 0 cannot be loaded: there is no usable build list"));
    EXPECT_TRUE(log.Contains("settings/build.json: /: no build list"));

    Builds({"scenes/A", "scenes/B"});
    // The first LoadAsync already looked for the build list and found none, so the file written
    // since is not seen without this.
    Scenes().ReloadBuilds();
    const Names scenes = Loaded();
    // One below the first index and one past the last of two scenes.
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        SceneOperationPtr op = Scenes().LoadAsync(index);
        EXPECT_TRUE(op->Done());
        EXPECT_FALSE(op->Ok());
        EXPECT_EQ(op->GetScene(), nullptr);
        EXPECT_TRUE(Has(op->Error(), "settings/build.json: /scenes: build index " + std::to_string(index) +
                                             " is outside the build list (indexes 0 to 1)"))
                << op->Error();
        EXPECT_EQ(Scenes().Load(index), nullptr);
    }
    bool called = false;
    Scenes().LoadAsync(9)->Completed([&](SceneOperation&) { called = true; });
    EXPECT_TRUE(called);  // a callback on a done operation runs at once
    // A frame passes to show that the refused loads left nothing waiting to come in.
    Frames(1);
    EXPECT_EQ(Loaded(), scenes);
}

TEST_F(SceneListTest, UnloadIsDoneAfterTheFrameThatDestroyedTheObjects) {
    Builds({"scenes/A", "scenes/B"});
    WriteScene("A", 1);
    WriteScene("B", 2);
    SceneOperationPtr load = Scenes().LoadAsync(1);
    Frames(4);
    ASSERT_TRUE(load->Ok());
    Scene* b = load->GetScene();
    Ref<SceneObject> root = b->Roots()[0];
    g_journal.clear();

    // Unloading takes two steps: the scene leaves the loaded list inside this call, and its
    // objects are destroyed at the end of the next frame run.
    SceneOperationPtr op = Scenes().UnloadAsync(1);
    bool called = false;
    op->Completed([&](SceneOperation& done) { called = done.Ok(); });
    EXPECT_FALSE(op->Done());
    EXPECT_EQ(Scenes().SceneByBuildIndex(1), nullptr);  // out of the loaded scenes at once
    // A finished load does not hold on to its scene, so it reports none as soon as the scene is
    // unloaded.
    EXPECT_EQ(load->GetScene(), nullptr);
    EXPECT_EQ(root, b->Roots()[0]);  // its objects live to the end of the frame
    EXPECT_EQ(Scenes().ActiveScene(), &TestScene());

    // This frame destroys the objects, so b is not used after it.
    Frames(1);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(g_journal, (Names{"-B.0", "-B.1"}));
    // The operation is marked done on the frame after the destruction, hence a second one.
    Frames(1);
    EXPECT_TRUE(op->Done());
    EXPECT_TRUE(called);
    EXPECT_EQ(op->Progress(), 1.0f);

    // A scene made where the old one was is not the old load's scene.
    ASSERT_NE(Scenes().Load(0, LoadMode::Additive), nullptr);
    EXPECT_EQ(load->GetScene(), nullptr);

    LogCapture log;
    SceneOperationPtr again = Scenes().UnloadAsync(1);
    EXPECT_TRUE(again->Done());
    EXPECT_TRUE(Has(again->Error(), "no loaded scene has build index 1"));
}

TEST_F(SceneListTest, UnloadingASceneStillComingInEndsItsLoad) {
    Builds({"scenes/A", "scenes/Big"});
    WriteScene("Big", 20);
    Scenes().RootsPerFrame(4);
    // Counted after Scenes() has been called, because the list itself holds an object.
    const std::size_t objects = World().Registry().LiveCount();

    SceneOperationPtr load = Scenes().LoadAsync(1);
    Frames(2);  // built, and four roots awake
    ASSERT_NE(load->GetScene(), nullptr);
    ASSERT_EQ(g_woken.size(), 4u);

    LogCapture log;
    SceneOperationPtr unload = Scenes().UnloadAsync(*load->GetScene());
    // The load ends inside the unload call, as a failure, so nobody waiting on it is left hanging.
    EXPECT_TRUE(load->Done());
    EXPECT_FALSE(load->Ok());
    EXPECT_TRUE(Has(load->Error(), "unloaded before it finished loading"));
    Frames(2);
    EXPECT_TRUE(unload->Ok());
    // The other 16 roots were built but never woke, and the unload must not wake them.
    EXPECT_EQ(g_woken.size(), 4u);
    // OnDestroy runs just for the four roots that had their OnCreate; the sleeping ones go
    // silently.
    EXPECT_EQ(g_journal, (Names{"+Big.0", "+Big.1", "+Big.2", "+Big.3", "-Big.0", "-Big.1", "-Big.2", "-Big.3"}));
    // The sleeping roots are gone as well, not only the four that woke.
    EXPECT_EQ(World().Registry().LiveCount(), objects);
    EXPECT_EQ(Loaded(), (Names{"KeepAlive", "Test"}));
}

TEST_F(SceneListTest, AWorldTornDownMidLoadEndsTheLoadSafely) {
    Builds({"scenes/A", "scenes/Big"});
    WriteScene("Big", 1000);  // enough that the worker is often still parsing
    WriteScene("A", 1);
    // Torn down while parsing (0), just built (1) and while roots come in (2, 3).
    for (int frames : {0, 1, 2, 3}) {
        SCOPED_TRACE(frames);
        Scenes().Load(0, LoadMode::Additive);
        SceneOperationPtr load = Scenes().LoadAsync(1);
        // Gives each teardown a pending unload next to the pending load.
        SceneOperationPtr unload = Scenes().UnloadAsync(0);
        Frames(frames);
        bool called = false;
        load->Completed([&](SceneOperation&) { called = true; });
        // The operation pointers held here outlive the World, so their state can still be read
        // afterwards.
        RebuildWorld();
        EXPECT_TRUE(load->Done());
        EXPECT_FALSE(load->Ok());
        EXPECT_TRUE(Has(load->Error(), "the World ended before the scene finished loading")) << load->Error();
        EXPECT_EQ(load->GetScene(), nullptr);
        // Ending the World must not run callbacks: what they would touch may be gone by then.
        EXPECT_FALSE(called);
        // An unload needs two frames, so with 0 or 1 it was still pending and must fail; after 2
        // or 3 it had already finished.
        if (frames < 2) {
            EXPECT_TRUE(unload->Done());
            EXPECT_FALSE(unload->Ok());
        }
    }
    // The new World's list works as ever.
    SceneOperationPtr load = Scenes().LoadAsync(0);
    Frames(3);
    EXPECT_TRUE(load->Ok()) << load->Error();
}

TEST_F(SceneListTest, TheFirstSceneIsBuildIndexZeroOrAnEmptyMain) {
    // A null logged text marks the case that succeeds; the checks below branch on it.
    struct Case {
        const char* label;
        bool buildList;
        bool sceneFile;
        const char* logged;
        const char* error;  // the start of what the caller is told
    };
    const Case cases[] = {
            {"loads", true, true, nullptr, ""},
            {"no build list", false, false, "no scene to start with", "settings/build.json: /: no scene to start with"},
            {"scene 0 missing", true, false, "build index 0 did not load", "scenes/First.json: /: not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RebuildWorld();
        // The rounds share one folder, so a scene or build list from the round before must not
        // carry over.
        std::filesystem::remove_all(DataDir() / "content");
        if (c.buildList) Builds({"scenes/First"});
        if (c.sceneFile) WriteScene("First", 1);
        Resources::Root(DataDir() / "content");
        // Takes away the fixture's own scene, and the frame after it destroys the objects, so
        // LoadFirstScene starts with nothing but the keep-alive scene.
        World().UnloadScene(TestScene());
        Frames(1);

        LogCapture log;
        // Filled beforehand to show that a successful load empties it rather than leaving old text
        // behind.
        std::string error = "left from before";
        // Returns a reference, so the caller gets a scene even on failure: an empty one named
        // "Main", already active.
        Scene& first = SceneList::LoadFirstScene(World(), &error);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.empty(), !c.logged) << error;
        EXPECT_EQ(World().ActiveScene(), &first);
        EXPECT_EQ(Loaded(), (Names{"KeepAlive", c.sceneFile ? "First" : "Main"}));
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
            EXPECT_TRUE(first.Roots().empty());
        } else {
            // A normal start logs nothing at all, not even a warning.
            EXPECT_EQ(log.Entries().size(), 0u);
            EXPECT_EQ(RootNames(first), (Names{"First.0"}));
        }
    }
}

// The shipped main scene is made of the game's components, which this
// program does not link: here the build list starts on it; the game's scene
// tests (tests/game_scene) load and play it.
TEST_F(SceneListTest, TheShippedContentStartsOnItsMainScene) {
    Resources::Root(TOLM_SOURCE_DIR "/content");
    ContentErrors errors;
    const BuildList builds = BuildList::Read(errors);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front().Text();
    ASSERT_GE(builds.Count(), 1);
    EXPECT_EQ(builds.PathOf(0), "scenes/Main");
}

}  // namespace scene_list_test
