/*
 * Converts event types to and from their timeline names and fills in events for mouse, touch and
 * key input. One table, indexed by the enum's numeric value, serves both directions.
 */
#include "engine/input/InputEvent.h"

#include <array>

namespace engine {
namespace {
// The order must match InputEventType: entry 3, "wheel", names value 3, Wheel.
constexpr std::array<std::string_view, 15> kTypeNames = {
        "mouseDown", "mouseUp", "mouseMove", "wheel",  "touchDown", "touchMove", "touchUp",     "touchCancel",
        "keyDown",   "keyUp",   "text",      "resize", "quit",      "focusLost", "focusGained",
};
// Catches a missing or extra name, but not two swapped ones.
static_assert(kTypeNames.size() == static_cast<std::size_t>(InputEventType::FocusGained) + 1);
}  // namespace

std::string_view InputEventTypeName(InputEventType type) {
    auto i = static_cast<std::size_t>(type);
    return i < kTypeNames.size() ? kTypeNames[i] : std::string_view("?");
}

// The match is exact and case-sensitive; "?" is not in the table, so it does not convert back.
std::optional<InputEventType> InputEventTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name) return static_cast<InputEventType>(i);
    return std::nullopt;
}

// The type is not checked; fields not set here keep their defaults.
InputEvent InputEvent::Mouse(InputEventType type, Vector2 position, int button) {
    InputEvent e;
    e.type = type;
    e.position = position;
    e.button = button;
    return e;
}

InputEvent InputEvent::Touch(InputEventType type, int finger, Vector2 position) {
    InputEvent e;
    e.type = type;
    e.finger = finger;
    e.position = position;
    return e;
}

InputEvent InputEvent::KeyEvent(InputEventType type, Key key) {
    InputEvent e;
    e.type = type;
    e.key = key;
    return e;
}

}  // namespace engine
