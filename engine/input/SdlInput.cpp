/*
 * Turns SDL's queued events into the engine's InputEvents. Pump drains the queue once per frame
 * and hands each event to Convert, which translates keys, buttons and coordinates through the
 * helpers at the top and appends zero or more results. Touches carry state between pumps:
 * MapFinger gives each SDL contact a small id, held in m_fingers while it is down and parked in
 * m_freed for a while after it lifts. m_take decides whether the player's own input passes or is
 * dropped, leaving quit and resize.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>
#include <algorithm>

#include "engine/core/Screen.h"

namespace engine {
namespace {

// The three range checks rely on SDL's codes and Key listing A–Z, 1–9 and F1–F12 in the same
// consecutive order, so an offset carries over: SDL_SCANCODE_C is A + 2 and becomes Key::C.
// Reordering those runs in TOLM_KEY_LIST would break this silently.
Key FromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
    // Zero stands apart from the digit range because SDL places it after 9, while Key puts Num0
    // before Num1.
    case SDL_SCANCODE_0:
        return Key::Num0;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
        return Key::RightControl;
    case SDL_SCANCODE_LALT:
        return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
        return Key::RightAlt;
    case SDL_SCANCODE_DELETE:
        return Key::Delete;
    case SDL_SCANCODE_INSERT:
        return Key::Insert;
    case SDL_SCANCODE_HOME:
        return Key::Home;
    case SDL_SCANCODE_END:
        return Key::End;
    case SDL_SCANCODE_PAGEUP:
        return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
        return Key::PageDown;
    case SDL_SCANCODE_MINUS:
        return Key::Minus;
    case SDL_SCANCODE_EQUALS:
        return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET:
        return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
        return Key::RightBracket;
    case SDL_SCANCODE_SEMICOLON:
        return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
        return Key::Quote;
    case SDL_SCANCODE_COMMA:
        return Key::Comma;
    case SDL_SCANCODE_PERIOD:
        return Key::Period;
    case SDL_SCANCODE_SLASH:
        return Key::Slash;
    case SDL_SCANCODE_BACKSLASH:
        return Key::Backslash;
    case SDL_SCANCODE_GRAVE:
        return Key::Backquote;
    default:
        return Key::Unknown;
    }
}

// Window coordinates (top-left origin) to drawable pixels with y up.
Vector2 FromWindow(std::uint32_t windowId, int x, int y, const ScreenInfo& screen) {
    // If the window is gone, its size is taken to equal the screen's, which makes both scales 1.
    int w = screen.width, h = screen.height;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    float sx = w > 0 ? static_cast<float>(screen.width) / static_cast<float>(w) : 1.0f;
    float sy = h > 0 ? static_cast<float>(screen.height) / static_cast<float>(h) : 1.0f;
    // The flip happens in window units, before scaling. In an 800×600 window with a 1600×1200
    // drawable, the bottom row y = 599 gives 0 and the top row y = 0 gives 599 · 2 = 1198.
    return {static_cast<float>(x) * sx, static_cast<float>(h - 1 - y) * sy};
}

// SDL numbers the middle button before the right one; the engine uses 0 left, 1 right, 2 middle.
// Extra buttons give −1, which Convert drops.
int Button(std::uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// Touchpads move the mouse; only screens (and devices SDL cannot say
// anything about) touch.
bool DirectTouch(SDL_TouchID device) {
    SDL_TouchDeviceType type = SDL_GetTouchDeviceType(device);
    return type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

// Stricter than DirectTouch: a device of unknown type may deliver touches, but does not count here
// as a touch screen.
bool TouchScreenPresent() {
    for (int i = 0, n = SDL_GetNumTouchDevices(); i < n; ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
    return false;
}

}  // namespace

SdlInput::SdlInput(InputSystem& system, Take take) : m_system(&system), m_take(take) {}

void SdlInput::Pump(std::int64_t, std::vector<InputEvent>& out) {
    ++m_pumps;
    // An id lifted in pump 5 stays reserved through pumps 6 and 7 and is released at the start of
    // pump 8, since 5 + 2 < 8. This runs before polling, so a finger landing in pump 8 can already
    // have it.
    std::erase_if(m_freed, [&](const auto& f) { return f.second + 2 < m_pumps; });
    // With WindowOnly the flag is left alone, because Replay sets it from the timeline and a write
    // here would undo that each frame.
    if (m_take == Take::Everything) m_system->MouseAsTouch(!TouchScreenPresent());
    SDL_Event event;
    while (SDL_PollEvent(&event)) Convert(event, out);
}

// Looks a contact up by device and SDL id together, since two devices may use the same finger id.
// Without `create`, an unknown contact gives −1.
int SdlInput::MapFinger(std::int64_t device, std::int64_t sdlId, bool create) {
    for (const Finger& f : m_fingers)
        if (f.device == device && f.sdlId == sdlId) return f.id;
    if (!create) return -1;
    int id = 0;
    // Lifted ids count as used too: with fingers 0 and 1 down, lifting 0 and landing another in
    // the same pump gives the new one id 2.
    auto used = [&](int candidate) {
        return std::any_of(m_fingers.begin(), m_fingers.end(), [&](const Finger& f) { return f.id == candidate; }) ||
               std::any_of(m_freed.begin(), m_freed.end(), [&](const auto& f) { return f.first == candidate; });
    };
    while (used(id)) ++id;
    m_fingers.push_back(Finger{device, sdlId, id});
    return id;
}

// Appends in the order SDL reports. Quit and size changes are handled whatever m_take is; the
// other cases need `player`.
bool SdlInput::Convert(const SDL_Event& e, std::vector<InputEvent>& out) {
    const ScreenInfo& screen = ScreenState::Of(m_system->Owner()).Info();
    bool player = m_take == Take::Everything;
    switch (e.type) {
    case SDL_QUIT: {
        InputEvent q;
        q.type = InputEventType::Quit;
        out.push_back(q);
        return true;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            InputEvent r;
            r.type = InputEventType::Resize;
            // The event carries the size in window units, which is kept only when the window
            // cannot be found; otherwise the drawable size in pixels replaces it.
            r.width = e.window.data1;
            r.height = e.window.data2;
            if (SDL_Window* window = SDL_GetWindowFromID(e.window.windowID))
                SDL_GL_GetDrawableSize(window, &r.width, &r.height);
            out.push_back(r);
            return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && player) {
            // The platform keeps what happens next from us: the touches are over.
            for (const Finger& f : m_fingers) {
                // Cancels are queued ahead of FocusLost, so the touches have ended by the time the
                // loss is folded.
                InputEvent c;
                c.type = InputEventType::TouchCancel;
                c.finger = f.id;
                out.push_back(c);
                m_freed.emplace_back(f.id, m_pumps);
            }
            // Later motion or lift events of these contacts find no mapping and are dropped until
            // a new finger-down.
            m_fingers.clear();
            InputEvent lost;
            lost.type = InputEventType::FocusLost;
            out.push_back(lost);
            return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && player) {
            InputEvent gained;
            gained.type = InputEventType::FocusGained;
            out.push_back(gained);
            return true;
        }
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = Button(e.button.button);
        // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID. Letting them through
        // would count one finger twice, here and in the finger events below.
        if (!player || e.button.which == SDL_TOUCH_MOUSEID || button < 0) return false;
        out.push_back(
                InputEvent::Mouse(e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::MouseDown : InputEventType::MouseUp,
                                  FromWindow(e.button.windowID, e.button.x, e.button.y, screen), button));
        return true;
    }
    case SDL_MOUSEMOTION:
        if (!player || e.motion.which == SDL_TOUCH_MOUSEID) return false;
        out.push_back(InputEvent::Mouse(InputEventType::MouseMove,
                                        FromWindow(e.motion.windowID, e.motion.x, e.motion.y, screen)));
        return true;
    case SDL_MOUSEWHEEL: {
        if (!player || e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        InputEvent w;
        w.type = InputEventType::Wheel;
        // Undoes a flipped ("natural") scroll direction, so a reported 2.5 becomes −2.5.
        float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        w.amount = {e.wheel.preciseX * sign, e.wheel.preciseY * sign};
        out.push_back(w);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (!player || !DirectTouch(e.tfinger.touchId)) return false;
        // A finger-down alone may create a mapping; a move or lift without one is ignored.
        int id = MapFinger(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) return false;
        // SDL gives finger positions as fractions of the window, so the window size is not needed:
        // y = 0.25 on a 1200 pixel high screen gives 900.
        Vector2 p{e.tfinger.x * static_cast<float>(screen.width),
                  (1.0f - e.tfinger.y) * static_cast<float>(screen.height)};
        InputEventType type = e.type == SDL_FINGERDOWN ? InputEventType::TouchDown
                              : e.type == SDL_FINGERUP ? InputEventType::TouchUp
                                                       : InputEventType::TouchMove;
        out.push_back(InputEvent::Touch(type, id, p));
        // The mapping goes after the event is queued, and its id is parked in m_freed with this
        // pump's number.
        if (type == InputEventType::TouchUp) {
            std::erase_if(m_fingers, [&](const Finger& f) { return f.id == id; });
            m_freed.emplace_back(id, m_pumps);
        }
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is dropped, so a held key gives one KeyDown. Text from a repeating key still
        // arrives through SDL_TEXTINPUT.
        if (!player || e.key.repeat) return false;
        Key key = FromScancode(e.key.keysym.scancode);
        if (key == Key::Unknown) return false;
        out.push_back(
                InputEvent::KeyEvent(e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp, key));
        return true;
    }
    case SDL_TEXTINPUT: {
        if (!player) return false;
        InputEvent t;
        t.type = InputEventType::Text;
        t.text = e.text.text;
        out.push_back(t);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace engine
