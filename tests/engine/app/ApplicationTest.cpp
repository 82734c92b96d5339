#include "engine/app/Application.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/LifecycleHooks.h"

namespace app_test {

using namespace engine;

std::vector<std::string> g_events;
std::size_t g_scenesSeenByHook = 0;
int g_hookRuns = 0;

TOLM_STARTUP_HOOK(AppTestRecordStart) {
    ++g_hookRuns;
    g_scenesSeenByHook = World::Current().LoadedScenes().size();
}

// Asks the application to quit on the frame given, and records its quit.
class Quitter : public Component {
    TOLM_CLASS(Quitter, Component)
public:
    std::int64_t quitOnFrame = -1;
    void Update() override {
        g_events.push_back("Update " + std::to_string(Time::FrameCount()));
        if (Time::FrameCount() == quitOnFrame) Application::Quit();
    }
    void OnQuit() override {
        g_events.push_back(std::string("OnQuit quitting=") + (Application::IsQuitting() ? "yes" : "no"));
    }
    void OnDestroy() override { g_events.push_back("OnDestroy"); }
};
TOLM_REFLECT(Quitter, "test.app.Quitter") {}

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
    app.GetWorld().MakeCurrent();
    EXPECT_NEAR(Time::RealTimeSinceStart(), 1.0f, 1e-5f);  // the real clock is virtual too
}

TEST_F(ApplicationTest, QuitStopsAfterTheFrameAndCallsOnQuitOnce) {
    {
        Application app(Frames(100));
        app.FirstScene([](World& world) {
            world.CreateScene("Main", 0);
            world.CreateObject("Quitter").Add<Quitter>()->quitOnFrame = 2;
        });
        app.Run();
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
    EXPECT_EQ(app.FramesRun(), 30);
}

}  // namespace app_test
