#pragma once
// Application: runs the World's frame loop from start-up to quit.
//
// Start-up: the World is made current (with the content root asked for),
// start-up hooks run, then the first scene is made. Each step runs one World frame: on the virtual clock when
// headless (exactly 1/60 s a frame, so a run with the same seed and input
// repeats exactly), otherwise on the real clock. The loop ends when Quit()
// is called (after the frame in progress) or when the frame or time limit is
// reached; then every component gets OnQuit, the stored settings are closed
// (checkpointed) and the World is torn down.
//
// Recording (recordFile) and replaying (replayFile) run on the virtual clock
// in every mode; a recording without a seed uses seed 0 (the file keeps it).
// A replay runs on a scratch copy of the stored settings, from start-up
// until the Application goes, so it leaves the player's settings as they
// were. See Replay.h.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Replay.h"
#include "engine/app/StateHash.h"
#include "engine/core/World.h"

namespace engine {

class AppPlatform;

struct AppOptions {
    bool headless = true;    // no window and no drawing
    bool offscreen = false;  // with headless false: draw through SDL's offscreen driver
    int width = 540;         // the window's (or the headless screen's) size in pixels
    int height = 960;
    bool fullScreen = false;
    std::int64_t frames = -1;  // stop after this many frames (−1: no limit)
    double seconds = -1;       // stop after this much unscaled time (−1: no limit)
    std::optional<std::uint64_t> seed;
    std::string screenshotFile;  // saved (PNG) when frame screenshotFrame has been drawn
    std::int64_t screenshotFrame = 1;
    std::string inputFile;   // an input timeline to replay (engine/input/Timeline.h)
    std::string recordFile;  // where the run is written as a replay (engine/app/Replay.h)
    std::string replayFile;  // a replay to play again and check (Replay.h)
    // Where the mix is written as WAV (engine/audio/Audio.h); empty: a
    // windowed run plays on the audio device, the others are silent.
    std::string audioOut;
    // The World's content root (engine/content/Resources.h); empty: the default.
    std::filesystem::path contentRoot;
    // What replays hash, and the stored ints a recording keeps and a replay
    // restores before the first scene (the game: its level and health),
    // each with the values a replay file may give it.
    StateHashOptions stateHash;
    std::vector<ReplaySetting> replaySettings;
    // With a window too, every frame lasts exactly 1/60 s (still paced at the
    // target frame rate), so that a recorded run repeats.
    bool virtualClock = false;
};

class Application {
public:
    static constexpr double kVirtualFrame = 1.0 / 60.0;

    explicit Application(AppOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Makes the first scene; by default an empty one called "Main", so that
    // the application core needs no content. The game passes
    // SceneList::LoadFirstScene (engine/scene), which loads build index 0.
    void FirstScene(std::function<void(World&)> make) { m_firstScene = std::move(make); }
    // What the run needs of its World to go on: asked once the first scene
    // is made and after every frame, `problem` answers why the run cannot go
    // on (its content did not load), or an empty text. An answer at start-up
    // fails the start with it (StartError); one after a frame is logged as
    // an error, kept in RunError and ends the run there with status 1. The
    // game's is GameBoot::Problem. Asked every frame, so it must be cheap.
    void Watch(std::function<std::string(World&)> problem) { m_watch = std::move(problem); }

    // Start-up, the loop, quit. Returns the process exit status: 1 when
    // start-up failed (StartError says why), when the watch ended the run
    // (RunError says why), when the recording or the sound file could not
    // be written, the replay drifted or the screenshot asked for was not
    // saved.
    int Run();
    // Start-up only (Run does it); for callers that step by hand. False when
    // the platform could not be opened (no display, a broken input file) or
    // the watch found a problem in the first scene; then no frame runs.
    bool Start();
    const std::string& StartError() const { return m_startError; }
    // One frame; it does nothing once the watch has ended the run.
    void Step();
    // Why the watch ended the run after a frame; empty while it goes on.
    const std::string& RunError() const { return m_runError; }
    // OnQuit for every component; the World stays until the Application goes.
    void Shutdown();

    World& GetWorld() { return *m_world; }
    const AppOptions& Options() const { return m_options; }
    std::int64_t FramesRun() const { return m_framesRun; }
    // Seconds from construction to the first frame shown, or −1 (nothing
    // shown yet, or headless).
    double FirstFrameSeconds() const;
    // After a replay: one line on how it went, else empty. It is not logged:
    // it is the run's result, which the caller prints.
    const std::string& ReplayVerdict() const { return m_replayVerdict; }
    bool VirtualClock() const { return m_options.headless || m_options.offscreen || m_options.virtualClock; }

    // The running application, or nullptr.
    static Application* Current() { return s_current; }
    // Asks the loop to stop after the current frame.
    static void Quit();
    // True once quitting has begun (OnQuit is running or has run).
    static bool IsQuitting();

private:
    bool LimitReached() const;
    // Loads the replay asked for and sets the seed, input, limit and clock a
    // recording or replay needs (before the platform reads the options).
    void PrepareReplay();

    static inline Application* s_current = nullptr;

    AppOptions m_options;
    std::unique_ptr<AppPlatform> m_platform;  // declared first: it goes after the World
    std::unique_ptr<World> m_world;
    std::unique_ptr<ReplaySession> m_replay;  // goes before the World
    std::unique_ptr<RecordedRun> m_expected;  // the replay being checked, until start-up
    std::uint64_t m_contentHash = 0;
    std::string m_replayError;       // a replay that could not be read: start-up fails with it
    bool m_scratchSettings = false;  // this run began a scratch copy of the stored settings
    std::string m_replayVerdict;
    std::function<void(World&)> m_firstScene;
    std::function<std::string(World&)> m_watch;
    std::string m_startError;
    std::string m_runError;
    bool m_started = false;
    bool m_startFailed = false;
    int m_status = 0;
    bool m_quitRequested = false;
    bool m_shutDown = false;
    std::int64_t m_framesRun = 0;
    double m_elapsed = 0;
    double m_lastRealTime = -1;
};

}  // namespace engine
