#pragma once
// InputEvent: one thing the platform reported, in the runtime's terms. Every
// backend (SDL, scripted timelines) turns what it sees into these, and
// InputSystem folds them into the per-frame state Input reads, so all
// backends agree on what a frame looks like and a recording of the events is
// a complete replay.
//
// Positions are screen pixels, origin bottom-left, y up (docs/architecture.md, Coordinates).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/Keys.h"
#include "engine/math/Vector.h"

namespace engine {

enum class InputEventType : std::uint8_t {
    MouseDown,    // button, position
    MouseUp,      // button, position
    MouseMove,    // position
    Wheel,        // amount (x right, y away from the user)
    TouchDown,    // finger, position
    TouchMove,    // finger, position
    TouchUp,      // finger, position
    TouchCancel,  // finger (the platform took the touch away: focus lost, gesture)
    KeyDown,      // key (repeats are not events)
    KeyUp,        // key
    Text,         // text (UTF-8, as typed)
    Resize,       // width, height (drawable pixels)
    Quit,         // the user closed the window
    FocusLost,    // the window stopped getting input (another window, the phone's home button)
    FocusGained,  // the window gets input again
};

// "mouseDown", "touchMove", ...: the names input timelines use.
std::string_view InputEventTypeName(InputEventType type);
std::optional<InputEventType> InputEventTypeFromName(std::string_view name);

struct InputEvent {
    InputEventType type = InputEventType::MouseMove;
    int button = 0;  // 0 left (the primary pointer), 1 right, 2 middle
    int finger = 0;  // small ids: 0 for the first finger down, then the lowest free one
    Vector2 position;
    Vector2 amount;
    Key key = Key::Unknown;
    std::string text;
    int width = 0, height = 0;

    static InputEvent Mouse(InputEventType type, Vector2 position, int button = 0);
    static InputEvent Touch(InputEventType type, int finger, Vector2 position);
    static InputEvent KeyEvent(InputEventType type, Key key);
};

}  // namespace engine
