#pragma once
// Screen: what the current World is shown on, its size and display facts,
// and how to ask for another size. They are kept by the World's ScreenState:
// the platform sets them at start-up and installs what resizes its window,
// and the frame's input step follows the resize events the platform
// reports. A World without one reads as a 540×960 screen.

#include <functional>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/World.h"

namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    // The drawable area in pixels.
    static int Width();
    static int Height();
    // Dots per inch of the display, or 0 when the platform cannot tell.
    static float Dpi();
    // The whole display's size in pixels (the screen's own size headless).
    static int DisplayWidth();
    static int DisplayHeight();
    static bool FullScreen();

    // Asks for a new size: a window resizes (the new size shows from a later
    // frame on, as the platform reports it); headless it changes at once.
    static void Resolution(int width, int height, bool fullScreen = false);
    // Raised with the new width and height whenever the size changes.
    static Event<int, int>& OnResolutionChanged();
};

// A screen's facts, as Screen reports them.
struct ScreenInfo {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = 0;
    int displayWidth = Screen::kDefaultWidth;
    int displayHeight = Screen::kDefaultHeight;
    bool fullScreen = false;
};

// The screen of one World: made on first use (Of), it lives as long as the
// World.
class ScreenState final : public WorldService {
public:
    static ScreenState& Of(World& world);
    // The world's screen, or nullptr when nothing has made it yet.
    static ScreenState* Find(const World& world);

    explicit ScreenState(World& world);

    const ScreenInfo& Info() const { return m_info; }
    // Sets the size and display facts without an event (start-up).
    void Set(const ScreenInfo& info) { m_info = info; }

    // What Screen::Resolution asks: a window installs a handler that resizes
    // it; without one the size changes at once.
    void ResolutionHandler(std::function<void(int, int, bool)> handler) { m_resolutionHandler = std::move(handler); }
    void RequestResolution(int width, int height, bool fullScreen);
    // The drawable area is now width × height pixels (a resize the platform
    // reported): raises OnResolutionChanged when that is a change. A size
    // below one pixel (a minimised window) is ignored.
    void Resized(int width, int height);
    Event<int, int>& OnResolutionChanged() { return m_resolutionChanged; }

private:
    ScreenInfo m_info;
    std::function<void(int, int, bool)> m_resolutionHandler;
    Event<int, int> m_resolutionChanged;
};

}  // namespace engine
