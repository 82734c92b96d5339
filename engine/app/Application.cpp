#include "engine/app/Application.h"

#include <chrono>
#include <thread>

#include "engine/app/AppPlatform.h"
#include "engine/core/StartupHook.h"
#include "engine/math/Random.h"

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
    m_world->MakeCurrent();
    m_platform = std::make_unique<AppPlatform>(m_options, *m_world);
    if (VirtualClock()) {
        // The real clock is the virtual one too, so runs repeat.
        Clock& clock = m_world->GetClock();
        clock.realTime = [&clock] { return clock.unscaledTime; };
    }
}

Application::~Application() {
    Shutdown();
    if (m_platform) m_platform->Detach();
    m_world.reset();
    m_platform.reset();
    if (s_current == this) s_current = nullptr;
}

bool Application::Start() {
    if (m_started) return !m_startFailed;
    m_started = true;
    m_world->MakeCurrent();
    if (!m_platform->Open(&m_startError)) {
        m_startFailed = true;
        m_status = 1;
        return false;
    }
    if (m_options.seed) Random::Seed(*m_options.seed);
    StartupHooks::RunAll();
    if (m_firstScene)
        m_firstScene(*m_world);
    else
        m_world->CreateScene("Main", 0);
    return true;
}

void Application::Step() {
    if (!Start()) return;
    double dt = kVirtualFrame;
    double frameStart = 0;
    if (!VirtualClock()) {
        frameStart = Now();
        dt = m_lastRealTime < 0 ? kVirtualFrame : frameStart - m_lastRealTime;
        m_lastRealTime = frameStart;
    }
    m_world->Frame(dt);
    m_elapsed += dt;
    ++m_framesRun;
    if (!VirtualClock()) {
        int fps = m_world->GetClock().targetFrameRate;
        if (fps > 0) {
            auto due = std::chrono::steady_clock::time_point(
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(frameStart + 1.0 / fps)));
            std::this_thread::sleep_until(due);
        }
    }
}

bool Application::LimitReached() const {
    if (m_options.frames >= 0 && m_framesRun >= m_options.frames) return true;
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
    if (m_shutDown || !m_started || m_startFailed) return;
    m_shutDown = true;
    m_world->MakeCurrent();
    m_world->Quit();
    std::string error;
    if (!m_platform->Finish(&error)) {
        Log::Error("Input recording: " + error);
        m_status = 1;
    }
    if (m_platform->ScreenshotMissing()) {
        Log::Error("Screenshot: " + m_options.screenshotFile + " was not saved (the run ended before frame " +
                   std::to_string(m_options.screenshotFrame) + ", or saving failed)");
        m_status = 1;
    }
}

double Application::FirstFrameSeconds() const { return m_platform ? m_platform->FirstPresentSeconds() : -1; }

void Application::Quit() {
    if (s_current) s_current->m_quitRequested = true;
}

bool Application::IsQuitting() { return s_current && (s_current->m_shutDown || s_current->m_world->Quitting()); }

}  // namespace engine
