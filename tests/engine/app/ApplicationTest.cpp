#include "engine/app/Application.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/LifecycleHooks.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"

namespace app_test {

using namespace engine;

std::vector<std::string> g_events;
std::size_t g_scenesSeenByHook = 0;
int g_hookRuns = 0;

// Registered for the whole test program rather than one test, which is why SetUp puts the run
// counter back to 0.
TOLM_STARTUP_HOOK(AppTestRecordStart) {
    ++g_hookRuns;
    g_scenesSeenByHook = World::Current().LoadedScenes().size();
}

// Asks the application to quit on the frame given, and records its quit.
class Quitter : public Component {
    TOLM_CLASS(Quitter, Component)
public:
    // Frame counts are not negative, so -1 means this component does not ask to quit.
    std::int64_t quitOnFrame = -1;
    void Update() override {
        g_events.push_back("Update " + std::to_string(Time::FrameCount()));
        // Only asks: the current frame still finishes, and OnQuit comes later.
        if (Time::FrameCount() == quitOnFrame) Application::Quit();
    }
    void OnQuit() override {
        g_events.push_back(std::string("OnQuit quitting=") + (Application::IsQuitting() ? "yes" : "no"));
    }
    void OnDestroy() override { g_events.push_back("OnDestroy"); }
};
TOLM_REFLECT(Quitter, "test.app.Quitter") {}

// Plays the part of a game in the stored settings: notes the level it
// starts at and, on frame 30, wins (one level up) and leaves a key behind.
int g_levelAtStart = 0;
class Winner : public Component {
    TOLM_CLASS(Winner, Component)
public:
    void Update() override {
        StoredSettings& store = StoredSettings::Shared();
        if (Time::FrameCount() == 1) g_levelAtStart = store.GetInt("level", 1);
        if (Time::FrameCount() == 30) {
            store.SetInt("level", store.GetInt("level", 1) + 1);
            store.SetString("won", "yes");
        }
    }
};
TOLM_REFLECT(Winner, "test.app.Winner") {}

AppOptions Frames(std::int64_t n) {
    AppOptions o;
    o.frames = n;
    return o;
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_hookRuns = 0;
    }
};

TEST_F(ApplicationTest, StartupHooksRunOnceBeforeTheFirstScene) {
    Application app(Frames(3));
    bool sceneMade = false;
    app.FirstScene([&](World& world) {
        sceneMade = true;
        world.CreateScene("First", 0);
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(sceneMade);
    EXPECT_EQ(g_hookRuns, 1);
    EXPECT_EQ(g_scenesSeenByHook, 1u);  // only the keep-alive scene
    EXPECT_EQ(app.FramesRun(), 3);
}

TEST_F(ApplicationTest, HeadlessFramesRunOnTheVirtualClock) {
    Application app(Frames(60));
    app.Run();
    const Clock& clock = app.GetWorld().GetClock();
    EXPECT_EQ(clock.frameCount, 60);
    EXPECT_NEAR(clock.unscaledTime, 1.0, 1e-9);
    // The Time functions take no World, so this application's World is made current before the
    // clock is read.
    app.GetWorld().MakeCurrent();
    EXPECT_NEAR(Time::RealTimeSinceStart(), 1.0f, 1e-5f);  // the real clock is virtual too
}

TEST_F(ApplicationTest, QuitStopsAfterTheFrameAndCallsOnQuitOnce) {
    {
        // The inner block destroys the application before the events are compared, so a second
        // OnQuit or OnDestroy caused by its destructor would show up too.
        Application app(Frames(100));
        app.FirstScene([](World& world) {
            world.CreateScene("Main", 0);
            world.CreateObject("Quitter").Add<Quitter>()->quitOnFrame = 2;
        });
        app.Run();
        // The quit on frame 2 ends the run long before the limit of 100.
        EXPECT_EQ(app.FramesRun(), 2);
        EXPECT_TRUE(Application::IsQuitting());
        app.Shutdown();  // a second shutdown changes nothing
    }
    std::vector<std::string> expected{"Update 1", "Update 2", "OnQuit quitting=yes", "OnDestroy"};
    EXPECT_EQ(g_events, expected);
}

TEST_F(ApplicationTest, SecondsLimitCountsUnscaledTime) {
    AppOptions options;
    options.seconds = 0.5;
    Application app(options);
    app.FirstScene([](World& world) {
        world.CreateScene("Main", 0);
        Time::TimeScale(0.0f);  // game time stands still; the limit does not
    });
    app.Run();
    // 0.5 s at 60 frames a second is 30 frames; a limit counted in scaled time would not be
    // reached at scale 0.
    EXPECT_EQ(app.FramesRun(), 30);
}

// A replay restores the recording's settings and plays on a copy of the
// store: the player's own settings come out of it exactly as they went in.
TEST_F(ApplicationTest, AReplayLeavesThePlayersSettingsAsTheyWere) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolm-app-test-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path dir = pattern;
    Files::PersistentDataDirectory(dir);
    auto run = [&](AppOptions options) {
        options.frames = 120;
        options.stateHash.storedKeys = {"level"};
        options.replaySettings = {{"level", 1, 100}};
        Application app(options);
        app.FirstScene([](World& world) {
            world.CreateScene("Main", 0);
            world.CreateObject("Game").Add<Winner>();
        });
        const int status = app.Run();
        return std::pair(status, app.ReplayVerdict());
    };

    AppOptions record;
    record.recordFile = (dir / "run.json").string();
    EXPECT_EQ(run(record).first, 0);  // recorded from a fresh store: level 1, then won
    EXPECT_EQ(StoredSettings::Shared().GetInt("level"), 2);

    StoredSettings& player = StoredSettings::Shared();
    ASSERT_TRUE(player.SetInt("level", 7));
    ASSERT_TRUE(player.DeleteKey("won"));
    ASSERT_TRUE(player.SetString("name", "kept"));
    AppOptions replay;
    replay.replayFile = record.recordFile;
    auto [status, verdict] = run(replay);
    EXPECT_EQ(status, 0) << verdict;
    EXPECT_EQ(verdict, "Replay matched: 2 state hashes over 120 frames");
    EXPECT_EQ(g_levelAtStart, 1) << "the replay should start at the recording's level";

    StoredSettings& after = StoredSettings::Shared();
    EXPECT_EQ(after.GetInt("level"), 7);
    EXPECT_EQ(after.GetString("name"), "kept");
    EXPECT_FALSE(after.HasKey("won"));
    EXPECT_EQ(after.Entries().size(), 2u);

    StoredSettings::CloseShared();
    Files::PersistentDataDirectory({});
    std::filesystem::remove_all(dir);
}

}  // namespace app_test
