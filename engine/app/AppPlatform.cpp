/*
 * Sets up the machine side of a run and feeds its events into the World. Open settles the screen
 * size first, then makes a window with its input source and GL backend unless the run is headless,
 * and goes on to replay, recording and sound. The per-frame hooks are registered last, so a failed
 * Open leaves none in the World. Afterwards PollInput asks the renderer for screenshots, and the
 * renderer's callbacks set the first-present time and the saved flag that the getters report.
 */
#include "engine/app/AppPlatform.h"

#include <SDL.h>
#include <chrono>
#include <ctime>

#include "engine/app/Application.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/input/Timeline.h"
#include "engine/render/GlBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/storage/Files.h"

namespace engine {

namespace {
double Now() {
    using namespace std::chrono;
    // Steady time has no meaning as a date, but differences between two readings are unaffected by
    // changes to the system clock.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// tolm-20240131-142501-f123.png: sortable, and two in one second still differ by frame.
std::string ScreenshotName(std::int64_t frame) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // Fixed-width fields from year down to second make names sort by time; the 15 characters and
    // the terminator fit the buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("tolm-") + stamp + "-f" + std::to_string(frame) + ".png";
}
}  // namespace

// Takes part in the frame right after the input step: quit, F12, the
// screenshot frame.
class AppPlatform::Hooks final : public WorldSystem {
public:
    explicit Hooks(AppPlatform& platform) : m_platform(platform) {}

    void PollInput() override {
        // Comes before the window check below, so a replayed quit works in a headless run too.
        if (Input::QuitRequested()) Application::Quit();
        RenderSystem* render = RenderSystem::Find(m_platform.m_world);
        if (!render || !m_platform.m_window) return;
        std::int64_t frame = m_platform.m_world.GetClock().frameCount;
        if (Input::KeyPressed(Key::F12)) {
            Files::Path dir = Files::PersistentDataDirectory() / "screenshots";
            std::string error;
            if (Files::CreateDirectories(dir, &error))
                render->RequestScreenshot(dir / ScreenshotName(frame));
            else
                Log::Error("Screenshot: " + error);
        }
        // Equality asks for the picture on that one frame; a run that ends earlier never asks, and
        // ScreenshotMissing stays true.
        if (!m_platform.m_options.screenshotFile.empty() && frame == m_platform.m_options.screenshotFrame)
            render->RequestScreenshot(m_platform.m_options.screenshotFile);
    }

private:
    AppPlatform& m_platform;
};

// The options are held by reference, so they must outlive the platform and be settled before Open
// reads them.
AppPlatform::AppPlatform(const AppOptions& options, World& world)
    : m_options(options), m_world(world), m_created(Now()) {}

// Defined here because the header only forward-declares the types its unique_ptrs must delete.
AppPlatform::~AppPlatform() = default;

// What was opened before a failure stays open until the platform is destroyed.
bool AppPlatform::Open(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    InputSystem& input = InputSystem::Of(m_world);
    std::optional<Timeline> timeline;
    if (!m_options.inputFile.empty()) {
        std::string why;
        // Loaded before any window exists, so a broken input file fails without one flashing up.
        timeline = Timeline::Load(m_options.inputFile, &why);
        if (!timeline) return fail(why);
    }

    ScreenInfo screen;
    screen.width = m_options.width;
    screen.height = m_options.height;
    // A timeline's own screen beats the options: with 540×960 asked for and 1080×1920 in the
    // timeline, the run starts at 1080×1920.
    if (timeline && timeline->screen) screen = *timeline->screen;
    screen.displayWidth = screen.width;
    screen.displayHeight = screen.height;
    screen.fullScreen = m_options.fullScreen;

    if (m_options.headless) {
        if (!m_options.screenshotFile.empty())
            return fail("--screenshot needs drawing: add --offscreen, or leave out --headless");
        ScreenState::Of(m_world).Set(screen);
    } else {
        WindowOptions w;
        w.width = screen.width;
        w.height = screen.height;
        w.fullScreen = m_options.fullScreen;
        w.offscreen = m_options.offscreen;
        std::string why;
        m_window = Window::Open(w, &why);
        if (!m_window) {
            if (m_options.offscreen) return fail(why);
            return fail(why + "; use --offscreen to draw without a display, or --headless to run without drawing");
        }
        // The window may not get the size requested, so the World is told what it reports.
        screen.width = m_window->Width();
        screen.height = m_window->Height();
        screen.dpi = m_window->Dpi();
        screen.displayWidth = m_window->DisplayWidth();
        screen.displayHeight = m_window->DisplayHeight();
        ScreenState::Of(m_world).Set(screen);
        // The handler keeps a raw pointer, which holds because the World is torn down before the
        // platform that owns the window.
        Window* window = m_window.get();
        ScreenState::Of(m_world).ResolutionHandler(
                [window](int width, int height, bool fullScreen) { window->Resize(width, height, fullScreen); });
        input.AddSource(
                std::make_unique<SdlInput>(input, timeline ? SdlInput::Take::WindowOnly : SdlInput::Take::Everything));

        std::unique_ptr<GlBackend> gl = GlBackend::Create(*m_window, &why);
        if (!gl) return fail(why);
        RenderSystem& render = RenderSystem::Of(m_world);
        render.Backend(std::move(gl));
        render.onPresented = [this] {
            // Negative means nothing shown yet, so later presents leave the first measurement
            // alone.
            if (m_firstPresent < 0) m_firstPresent = Now() - m_created;
        };
        render.onScreenshot = [this](const std::filesystem::path& file, bool saved, const std::string& why) {
            if (saved) {
                Log::Info("Screenshot saved: " + file.string());
                // F12 pictures arrive here as well; only the path from the options counts as the
                // requested one.
                if (file == m_options.screenshotFile) m_screenshotSaved = true;
            } else {
                Log::Error("Screenshot: " + why);
            }
        };
        m_world.Rendering(true);
    }
    if (timeline) {
        timeline->screen.reset();  // already chosen above (a window reports its own)
        Replay(input, std::move(*timeline));
    }
    if (!m_options.recordFile.empty()) m_recorder = std::make_unique<InputRecorder>(input);

    audio::Audio& audio = m_world.Service<audio::Audio>();
    // A file takes the place of the device, and failing to open it fails the start. Offscreen and
    // headless runs without a file open no output.
    if (!m_options.audioOut.empty()) {
        std::string why;
        if (!audio.OpenFile(m_options.audioOut, &why)) return fail("--audio-out: " + why);
    } else if (m_window && !m_options.offscreen) {
        audio.OpenDevice();
    }

    m_hooks = std::make_unique<Hooks>(*this);
    m_world.AddSystem(*m_hooks);
    return true;
}

bool AppPlatform::ScreenshotMissing() const { return !m_options.screenshotFile.empty() && !m_screenshotSaved; }

void AppPlatform::Detach() {
    // There are no hooks to remove if Open failed or was never called.
    if (m_hooks) m_world.RemoveSystem(*m_hooks);
}

const Timeline* AppPlatform::Recorded() const { return m_recorder ? &m_recorder->Recorded() : nullptr; }

}  // namespace engine
