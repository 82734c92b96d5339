#pragma once
// Window: an SDL window with an OpenGL 3.3 core context, current on the
// calling (main) thread while the window lives. Offscreen, it is drawn
// through SDL's offscreen driver (Mesa over EGL, no display needed); its
// pixels can be read back as from any window.

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Tolm";
    int width = 540;  // drawable pixels
    int height = 960;
    bool fullScreen = false;
    bool offscreen = false;
    bool resizable = true;
    bool vsync = false;
};

class Window {
public:
    // Opens a window, or gives nullptr with a one-line reason in error (no
    // display, no OpenGL 3.3). Without `offscreen`, a machine where SDL can
    // only find its offscreen or dummy driver has no display: that is an
    // error too, unless SDL_VIDEODRIVER asks for that driver.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows what was drawn (swaps the buffers).
    void Present();
    // The drawable size in pixels.
    int Width() const;
    int Height() const;
    // Dots per inch of the window's display, 0 when SDL cannot tell.
    float Dpi() const;
    int DisplayWidth() const;
    int DisplayHeight() const;
    bool FullScreen() const { return m_fullScreen; }
    void Resize(int width, int height, bool fullScreen);
    bool Offscreen() const { return m_offscreen; }
    // "x11", "wayland", "offscreen", ...
    std::string Driver() const;
    SDL_Window* Handle() const { return m_window; }

private:
    Window() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_offscreen = false;
    bool m_fullScreen = false;
};

}  // namespace engine
