#pragma once
// AppPlatform: what the Application needs of the machine besides the World:
// the window (or none), the input sources, the renderer's backend, the
// recording of input, screenshots and quitting. Internal to engine/app.
//
// Headless: no window and no drawing; input comes from --input only; the
// screen is the size asked for. Offscreen: a window through SDL's offscreen
// driver, drawn as any other. Window: a real window, its events and input.
// In every mode --input replays a timeline (with a window, the window's own
// events still close and resize it) and --record keeps what was folded.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace engine {

struct AppOptions;
class Window;
class InputRecorder;
struct Timeline;

class AppPlatform {
public:
    AppPlatform(const AppOptions& options, World& world);
    ~AppPlatform();

    // Opens what the options ask for; false with a one-line reason.
    bool Open(std::string* error);
    // The input folded since Open, when a recording was asked for (the
    // Application writes it as a replay); owned by the platform.
    const Timeline* Recorded() const;
    // Leaves the World's frame (before the World goes; the window stays
    // until the platform goes, after the World's renderer).
    void Detach();
    // The screenshot the options ask for (if any) has not been saved: it
    // failed, or the run ended before its frame.
    bool ScreenshotMissing() const;
    // Seconds from construction to the first frame shown, or −1.
    double FirstPresentSeconds() const { return m_firstPresent; }
    bool HasWindow() const { return m_window != nullptr; }

private:
    class Hooks;

    const AppOptions& m_options;
    World& m_world;
    double m_created = 0;
    double m_firstPresent = -1;
    bool m_screenshotSaved = false;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<InputRecorder> m_recorder;
    std::unique_ptr<Hooks> m_hooks;
};

}  // namespace engine
