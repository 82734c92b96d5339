#include "engine/app/Application.h"

#include <chrono>

#include "engine/core/StartupHook.h"
#include "engine/storage/StoredSettings.h"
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
    if (m_options.headless) {
        // Headless, the real clock is the virtual one too, so runs repeat.
        Clock& clock = m_world->GetClock();
        clock.realTime = [&clock] { return clock.unscaledTime; };
    }
}

Application::~Application() {
    Shutdown();
    m_world.reset();
    if (s_current == this) s_current = nullptr;
}

void Application::Start() {
    if (m_started) return;
    m_started = true;
    m_world->MakeCurrent();
    if (m_options.seed) Random::Seed(*m_options.seed);
    StartupHooks::RunAll();
    if (m_firstScene)
        m_firstScene(*m_world);
    else
        m_world->CreateScene("Main", 0);
}

void Application::Step() {
    Start();
    double dt = kVirtualFrame;
    if (!m_options.headless) {
        double now = Now();
        dt = m_lastRealTime < 0 ? kVirtualFrame : now - m_lastRealTime;
        m_lastRealTime = now;
    }
    m_world->Frame(dt);
    m_elapsed += dt;
    ++m_framesRun;
}

bool Application::LimitReached() const {
    if (m_options.frames >= 0 && m_framesRun >= m_options.frames) return true;
    if (m_options.seconds >= 0 && m_elapsed + 1e-9 >= m_options.seconds) return true;
    return false;
}

int Application::Run() {
    Start();
    while (!m_quitRequested && !LimitReached()) Step();
    Shutdown();
    return 0;
}

void Application::Shutdown() {
    if (m_shutDown || !m_started) return;
    m_shutDown = true;
    m_world->MakeCurrent();
    m_world->Quit();
    // Everything OnQuit stored is in the log; fold it into the database now,
    // while a pause is invisible.
    StoredSettings::CloseShared();
}

void Application::Quit() {
    if (s_current) s_current->m_quitRequested = true;
}

bool Application::IsQuitting() {
    return s_current && (s_current->m_shutDown || s_current->m_world->Quitting());
}

}  // namespace engine
