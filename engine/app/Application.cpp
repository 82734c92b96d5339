/*
 * Carries a run from its options to an exit status. The constructor makes the World, settles what
 * a replay or recording needs and only then builds the platform, which keeps a reference to those
 * options. Start opens the platform and makes the first scene, Step advances one frame, and
 * Shutdown quits the World before it writes the recording, judges the replay and closes the sound.
 * Run chains these three; callers may also step by hand, since flags turn repeated Start and
 * Shutdown calls into no-ops. Failures along the way set m_status, which Run returns.
 */
#include "engine/app/Application.h"

#include <chrono>
#include <thread>

#include "engine/app/AppPlatform.h"
#include "engine/app/Replay.h"
#include "engine/audio/Audio.h"
#include "engine/content/Resources.h"
#include "engine/core/LifecycleHooks.h"
#include "engine/math/Random.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"

namespace engine {
namespace {
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Application::Application(AppOptions options) : m_options(options) {
    s_current = this;
    m_world = std::make_unique<World>();
    // The World has to be current before the content root is set, because the root belongs to it.
    m_world->MakeCurrent();
    if (!m_options.contentRoot.empty()) Resources::Root(m_options.contentRoot);
    PrepareReplay();
    m_platform = std::make_unique<AppPlatform>(m_options, *m_world);
    if (VirtualClock()) {
        // The real clock is the virtual one too, so runs repeat.
        Clock& clock = m_world->GetClock();
        // The reference stays valid because the function is stored in the very clock it reads.
        clock.realTime = [&clock] { return clock.unscaledTime; };
    }
}

void Application::PrepareReplay() {
    if (!m_options.replayFile.empty()) {
        std::string why;
        std::optional<RecordedRun> run = RecordedRun::Load(m_options.replayFile, m_options.replaySettings, &why);
        if (!run) {
            // A constructor cannot return failure, so the reason is kept and Start fails with it.
            m_replayError = why;
            return;
        }
        if (!m_options.inputFile.empty()) {
            m_replayError = "a replay plays its own input: leave out --input";
            return;
        }
        m_options.seed = run->seed;
        // The replay file doubles as the input timeline, which the platform loads in Open.
        m_options.inputFile = m_options.replayFile;
        // The recorded length applies only if the caller set neither limit: a 600-frame replay
        // stops after 600 frames, but after 120 with seconds = 2.
        if (m_options.frames < 0 && m_options.seconds < 0) m_options.frames = run->frames;
        m_expected = std::make_unique<RecordedRun>(std::move(*run));
    } else if (m_options.recordFile.empty()) {
        return;
    }
    // Real frame lengths never repeat: a recorded run is on the virtual
    // clock whatever draws it, and so is its replay.
    m_options.virtualClock = true;
    // A clock-chosen seed would not repeat; a recording without one uses 0.
    if (!m_options.seed) m_options.seed = 0;
    // Needed by both modes: Start compares it with a replay's hash, and the session gets it for a
    // new recording.
    m_contentHash = ContentHash(Resources::Root());
}

// The order matters: the replay session and the hooks refer to the World, so they leave first, and
// the window outlasts the renderer inside the World. Scratch settings end after the World, so
// nothing its teardown stores reaches the player's settings.
Application::~Application() {
    Shutdown();
    m_replay.reset();
    if (m_platform) m_platform->Detach();
    m_world.reset();
    m_platform.reset();
    if (m_scratchSettings) StoredSettings::EndScratch();
    // A later Application may have taken over as current, and its pointer must survive this one.
    if (s_current == this) s_current = nullptr;
}

bool Application::Start() {
    // Later calls repeat the first outcome without starting again; Step relies on this every
    // frame.
    if (m_started) return !m_startFailed;
    m_started = true;
    m_world->MakeCurrent();
    if (!m_replayError.empty()) {
        m_startError = m_replayError;
        m_startFailed = true;
        m_status = 1;
        return false;
    }
    if (!m_platform->Open(&m_startError)) {
        m_startFailed = true;
        m_status = 1;
        return false;
    }
    // Tests whether a seed is present, not its value, so seed 0 is applied too.
    if (m_options.seed) Random::Seed(*m_options.seed);
    // Before the start-up hooks, which count launches in the store too.
    if (m_expected) {
        StoredSettings::BeginScratch();
        m_scratchSettings = true;
    }
    StartupHooks::RunAll();
    if (m_expected || !m_options.recordFile.empty()) {
        std::optional<RecordedRun> expected;
        if (m_expected) {
            if (m_expected->contentHash != m_contentHash)
                Log::Warning("Replay: the content in " + Resources::Root().string() +
                             " is not the recording's (content hash " + HashText(m_contentHash) + ", recorded " +
                             HashText(m_expected->contentHash) + "); playing on, so the drift shows where it matters");
            expected = std::move(*m_expected);
            m_expected.reset();
        }
        // PrepareReplay gave the seed a value in both modes, so it can be dereferenced here. The
        // session is made before the first scene so that restored settings are in place when the
        // scene loads.
        m_replay = std::make_unique<ReplaySession>(*m_world, m_options.stateHash, m_options.replaySettings,
                                                   std::move(expected), *m_options.seed, m_contentHash);
    }
    if (m_firstScene)
        m_firstScene(*m_world);
    else
        m_world->CreateScene("Main", 0);
    if (std::string problem = m_watch ? m_watch(*m_world) : std::string(); !problem.empty()) {
        // Started but with nothing to run: the components still get OnQuit
        // and the stored settings close, as at any end.
        m_startError = std::move(problem);
        m_startFailed = true;
        m_status = 1;
        // Quit is called here because Shutdown returns early after a failed start.
        m_world->Quit();
        return false;
    }
    return true;
}

void Application::Step() {
    if (!Start() || !m_runError.empty()) return;
    double dt = kVirtualFrame;
    const bool windowed = !m_options.headless && !m_options.offscreen;
    // Runs without a window are always on the virtual clock, so the 0 is never used as a time.
    const double frameStart = windowed ? Now() : 0;
    if (!VirtualClock()) {
        // The first real frame has no predecessor and gets 1/60 s. After that, starts at 10.000
        // and 10.020 give a dt of 0.020.
        dt = m_lastRealTime < 0 ? kVirtualFrame : frameStart - m_lastRealTime;
        m_lastRealTime = frameStart;
    }
    m_world->Frame(dt);
    m_elapsed += dt;
    ++m_framesRun;
    if (m_watch) {
        m_runError = m_watch(*m_world);
        if (!m_runError.empty()) {
            Log::Error(m_runError);
            m_status = 1;
            // Run's loop stops on this flag, while hand-stepping callers are held by the
            // m_runError test at the top.
            m_quitRequested = true;
        }
    }
#ifndef __EMSCRIPTEN__  // in a browser, the page's animation frames pace the loop
    if (windowed) {
        int fps = m_world->GetClock().targetFrameRate;
        if (fps > 0) {
            // The deadline counts from the frame's start, so work is included: at 60 fps a frame
            // that took 5 ms sleeps about 11.7 ms, and one over 16.7 ms does not sleep.
            auto due = std::chrono::steady_clock::time_point(
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(frameStart + 1.0 / fps)));
            std::this_thread::sleep_until(due);
        }
    }
#endif
}

bool Application::LimitReached() const {
    if (m_options.frames >= 0 && m_framesRun >= m_options.frames) return true;
    // Adding 1/60 repeatedly can land a hair under the limit; the slack prevents an extra frame. A
    // limit of 0 is reached before the first step.
    if (m_options.seconds >= 0 && m_elapsed + 1e-9 >= m_options.seconds) return true;
    return false;
}

int Application::Run() {
    if (!Start()) return m_status;
    while (!m_quitRequested && !LimitReached()) Step();
    Shutdown();
    return m_status;
}

void Application::Shutdown() {
    // Run calls this and the destructor calls it again; only the first call after a successful
    // start does the work.
    if (m_shutDown || !m_started || m_startFailed) return;
    m_shutDown = true;
    m_world->MakeCurrent();
    m_world->Quit();
    if (m_replay) {
        if (!m_options.recordFile.empty()) {
            const Timeline* input = m_platform->Recorded();
            std::string error;
            if (!Files::WriteTextAtomic(m_options.recordFile,
                                        m_replay->Recording(m_framesRun, input ? *input : Timeline{}).ToJson(),
                                        &error)) {
                // A failed write only marks the status, so the verdict, sound and screenshot
                // checks still happen.
                Log::Error("Recording: " + error);
                m_status = 1;
            }
        }
        // The verdict is the run's result, for the caller to print.
        auto [verdict, matched] = m_replay->Verdict(m_framesRun, LimitReached());
        m_replayVerdict = verdict;
        // An empty verdict means nothing was being replayed, so a plain recording is not counted
        // as a mismatch.
        if (!verdict.empty() && !matched) m_status = 1;
    }
    if (auto* audio = m_world->FindService<audio::Audio>()) {
        std::string error;
        if (!audio->Close(&error)) {
            Log::Error("Audio: " + error);
            m_status = 1;
        }
    }
    if (m_platform->ScreenshotMissing()) {
        Log::Error("Screenshot: " + m_options.screenshotFile + " was not saved (the run ended before frame " +
                   std::to_string(m_options.screenshotFrame) + ", or saving failed)");
        m_status = 1;
    }
}

double Application::FirstFrameSeconds() const { return m_platform ? m_platform->FirstPresentSeconds() : -1; }

void Application::Quit() {
    // Only raises a flag that Run tests between steps, so the current frame finishes first.
    if (s_current) s_current->m_quitRequested = true;
}

// The World's own flag covers a start-up ended by the watch, where Shutdown never sets m_shutDown.
bool Application::IsQuitting() { return s_current && (s_current->m_shutDown || s_current->m_world->Quitting()); }

}  // namespace engine
