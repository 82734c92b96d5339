/*
 * Opens an SDL window with an OpenGL context, on screen or offscreen, and reports its size,
 * display and driver. Open works in a fixed order: choose the video driver, start SDL video, set
 * the context attributes, create the window, then the context. A failure at any step returns null
 * with a reason, and the destructor releases whatever the window object already owns. The other
 * methods expect a window that Open returned.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

#include "engine/render/GlApi.h"

namespace engine {

namespace {
// These SDL drivers show nothing on a screen.
bool Headless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Kept for two later decisions: whether to look for a display at all, and whether a headless
    // driver was asked for by name.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
#ifndef __EMSCRIPTEN__
    // Asking SDL to look would have libraries print their own complaints.
    if (!options.offscreen && !asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return fail("no display could be opened (DISPLAY and WAYLAND_DISPLAY are not set)");
#endif
    // SDL_VIDEODRIVER from the environment decides, unless we need offscreen.
    if (options.offscreen)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // Input reports the mouse as a touch itself, where there is no touch screen.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Made early so that its destructor cleans up on later failures; with both handles still null
    // it does nothing.
    std::unique_ptr<Window> window(new Window());
    window->m_offscreen = options.offscreen;
    window->m_fullScreen = options.fullScreen;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("no display could be opened (") + SDL_GetError() + ")");
    const char* driver = SDL_GetCurrentVideoDriver();
    // A headless driver counts as a failure if SDL picked it by itself, but is accepted when
    // SDL_VIDEODRIVER names exactly that one. SDL video is shut down by hand because the
    // destructor does so only once there is a window.
    if (!options.offscreen && Headless(driver) && !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display could be opened (SDL found no usable one)");
    }

    // SDL reads these attributes when the window and context are created, so they have to be set
    // before both.
    SDL_GL_ResetAttributes();
#ifdef __EMSCRIPTEN__
    // WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The UI cuts holes in graphics with the stencil.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    std::uint32_t flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef __EMSCRIPTEN__
    // The canvas takes the page's size in CSS pixels (the page sizes it) and
    // draws at the device's pixels, following resizes and turns.
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    window->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
    if (!window->m_window) {
        // The message is built before the shutdown, which could change SDL's error text. With no
        // window made, the destructor will not balance the init, so it is done here.
        std::string why = std::string("the window could not be opened (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    window->m_context = SDL_GL_CreateContext(window->m_window);
    // From here on a plain return is enough: the destructor destroys the window and quits SDL
    // video.
    if (!window->m_context)
        return fail(std::string("no OpenGL 3.3 core context could be made (") + SDL_GetError() + ")");
    SDL_GL_MakeCurrent(window->m_window, window->m_context);
#ifndef __EMSCRIPTEN__
    // The number is major * 10 + minor, so 3.3 reads as 33. The query needs a current context,
    // hence its place after SDL_GL_MakeCurrent.
    if (epoxy_gl_version() < 33) return fail("the OpenGL driver offers less than version 3.3");
#endif
    // Applies to the current context. A driver that refuses the interval does not make Open fail.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return window;
}

// The context goes before the window it was made for, and SDL video last.
Window::~Window() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::Present() { SDL_GL_SwapWindow(m_window); }

int Window::Width() const {
    int w = 0, h = 0;
    // Size in pixels to draw to, which on a high-DPI display can be larger than the window size
    // SDL works with.
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return h;
}

float Window::Dpi() const {
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(m_window);
    // Returns 0 for an unknown density; the negated test also catches NaN.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return 0;
    return ddpi;
}

int Window::DisplayWidth() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_window);
    // Falls back to the window's own drawable width when the display cannot be queried.
    return display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.w : Width();
}

int Window::DisplayHeight() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_window);
    return display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.h : Height();
}

void Window::Resize(int width, int height, bool fullScreen) {
    if (fullScreen != m_fullScreen) {
        SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        m_fullScreen = fullScreen;
    }
    // Comes after the mode switch, so that leaving full screen applies the new size to a normal
    // window. In full screen the desktop decides the size, and width and height are ignored.
    if (!fullScreen) SDL_SetWindowSize(m_window, width, height);
}

std::string Window::Driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    // SDL gives null while no video driver is running, and a std::string must not be built from
    // null.
    return d ? d : "";
}

}  // namespace engine
