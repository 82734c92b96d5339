/*
 * Answers input queries by forwarding them to the current World's InputSystem. The system is
 * looked up again on every call and nothing is cached, so a change of current World shows in the
 * next query. Queries never create a system; without one they return a fixed fallback, mostly
 * false, a zero vector or an empty list. Locking the cursor is the one call that can create it.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace engine {
namespace {
// TextTyped() returns a reference, so its empty fallback needs storage that outlives the call.
const std::string kNoText;
}  // namespace

bool Input::PointerWentDown() {
    const InputSystem* s = InputSystem::Current();
    return s && s->PointerWentDown();
}
bool Input::PointerHeld() {
    const InputSystem* s = InputSystem::Current();
    return s && s->PointerHeld();
}
bool Input::PointerWentUp() {
    const InputSystem* s = InputSystem::Current();
    return s && s->PointerWentUp();
}
Vector2 Input::PointerPosition() {
    const InputSystem* s = InputSystem::Current();
    return s ? s->PointerPosition() : Vector2();
}
bool Input::MouseButtonHeld(int button) {
    const InputSystem* s = InputSystem::Current();
    return s && s->MouseButtonHeld(button);
}
bool Input::MouseButtonWentDown(int button) {
    const InputSystem* s = InputSystem::Current();
    return s && s->MouseButtonWentDown(button);
}
bool Input::MouseButtonWentUp(int button) {
    const InputSystem* s = InputSystem::Current();
    return s && s->MouseButtonWentUp(button);
}
Vector2 Input::MousePosition() {
    const InputSystem* s = InputSystem::Current();
    return s ? s->MousePosition() : Vector2();
}
Vector2 Input::WheelDelta() {
    const InputSystem* s = InputSystem::Current();
    return s ? s->WheelDelta() : Vector2();
}
// The sign is tested before the cast to an unsigned index. With two touches, 0 and 1 return
// entries, while -1 and 2 return a default Touch with finger id 0 and phase Began, so its fields
// alone do not show that nothing was there.
Touch Input::TouchAt(int index) {
    std::span<const Touch> all = Touches();
    return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(index)] : Touch();
}
std::span<const Touch> Input::Touches() {
    const InputSystem* s = InputSystem::Current();
    return s ? s->Touches() : std::span<const Touch>();
}
// Without a system this answers true, unlike the other yes/no queries.
bool Input::MouseReportedAsTouch() {
    const InputSystem* s = InputSystem::Current();
    return !s || s->MouseAsTouch();
}
bool Input::KeyHeld(Key key) {
    const InputSystem* s = InputSystem::Current();
    return s && s->KeyHeld(key);
}
bool Input::KeyPressed(Key key) {
    const InputSystem* s = InputSystem::Current();
    return s && s->KeyPressed(key);
}
bool Input::KeyReleased(Key key) {
    const InputSystem* s = InputSystem::Current();
    return s && s->KeyReleased(key);
}
const std::string& Input::TextTyped() {
    const InputSystem* s = InputSystem::Current();
    return s ? s->TextTyped() : kNoText;
}
bool Input::FocusLost() {
    const InputSystem* s = InputSystem::Current();
    return s && s->FocusLost();
}

bool Input::FocusGained() {
    const InputSystem* s = InputSystem::Current();
    return s && s->FocusGained();
}

bool Input::QuitRequested() {
    const InputSystem* s = InputSystem::Current();
    return s && s->QuitRequested();
}

bool Input::CursorLocked() {
    const InputSystem* s = InputSystem::Current();
    return s && s->CursorLocked();
}
void Input::CursorLocked(bool locked) {
    // Of() makes the system if the World has none yet, so the request is kept; with no World it is
    // dropped.
    if (World* world = World::CurrentOrNull()) InputSystem::Of(*world).CursorLocked(locked);
}

}  // namespace engine
