#pragma once
// The UI event system: routes the mouse and each touch to UI elements.
//
// Each frame, after input is polled (and after a layout pass), every pointer
// — the mouse (pointer id −1) and each finger (its finger id) — is cast
// against the canvases: the hit is the topmost graphic under it, canvases in
// decreasing sortingOrder (later-created first on ties), within a canvas the
// last drawn first (later siblings and children on top). A graphic counts
// when its object is active, the graphic enabled with `raycastTarget`, its
// HitTest true, every clip rect above it containing the point, and its
// groups' effective blocksRaycasts true.
//
// The handler of a hit is the first component implementing PointerHandler
// on the hit object, else on its nearest ancestor that has one; a handler
// whose object's groups are not interactable, or which is disabled, gets
// nothing (the hit still blocks what is below). Events, per pointer:
//   Enter / Exit      when the handler under the pointer changes: Exit on
//                     the old one, then Enter on the new one (a finger
//                     hovers only while it is down)
//   Down              on the handler under the pointer when it is pressed
//   Up                on the pressed handler when released (wherever)
//   Click             on release, when the handler under the pointer is the
//                     pressed one; clickCount counts clicks within 0.3 s
//   BeginDrag / Drag / EndDrag   on the pressed handler once the pointer
//                     moved kDragThreshold pixels from where it was pressed
//                     (then no click); Drag every frame it moves
//   Scroll            mouse wheel, on the handler under the mouse, then on
//                     its ancestors' handlers until one sets `used`
// A press clears the keyboard focus unless it lands on the focused object or
// below it (the handler's OnPointerDown may focus again).
// A mouse reported also as a touch is routed once, as the mouse.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/math/Vector.h"

namespace engine {

class SceneObject;
class Graphic;

struct PointerEvent {
    int pointerId = -1;              // −1 the mouse, a finger id otherwise
    Vector2 position;                // screen pixels
    Vector2 delta;                   // since the last frame
    Vector2 pressPosition;           // where it went down
    int button = 0;                  // mouse button (0 for touches)
    int clickCount = 0;              // on clicks
    Vector2 scrollDelta;             // on scrolls (the wheel)
    SceneObject* pressed = nullptr;  // the object of the pressed handler
    SceneObject* hovered = nullptr;  // the object hit now
    bool dragging = false;
    // Set by a scroll handler that took the scroll; otherwise it goes on to
    // the ancestors' handlers.
    bool used = false;
};

// Mixed into components that react to pointers; every method does nothing
// by default.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(PointerEvent&) {}
    virtual void OnPointerUp(PointerEvent&) {}
    virtual void OnPointerClick(PointerEvent&) {}
    virtual void OnPointerEnter(PointerEvent&) {}
    virtual void OnPointerExit(PointerEvent&) {}
    virtual void OnBeginDrag(PointerEvent&) {}
    virtual void OnDrag(PointerEvent&) {}
    virtual void OnEndDrag(PointerEvent&) {}
    virtual void OnScroll(PointerEvent&) {}
    // Whether this handler takes drags (false: a drag is offered to its
    // nearest ancestor handler that does, a scroll view under a button).
    virtual bool WantsDrag() const { return true; }
};

class UiEventSystem final : public Object, public WorldSystem {
public:
    static constexpr float kDragThreshold = 10;  // pixels
    static constexpr double kMultiClickSeconds = 0.3;

    // The world's event system, made (and added to the frame) on first use.
    static UiEventSystem& Of(World& world);
    static UiEventSystem* Find(const World& world);
    static UiEventSystem* Current();

    ~UiEventSystem() override;

    // Whether a pointer is over a UI graphic that blocks it: the mouse
    // (−1) or a finger by id. False for a finger that is not down, and
    // without a World or event system.
    static bool IsPointerOverUi(int pointerId = -1);

    // The object of the topmost pointer-target graphic at a screen point,
    // or nullptr (lays out first).
    SceneObject* Raycast(Vector2 screenPoint);
    // Every pointer-target graphic at a screen point, topmost first.
    std::vector<Graphic*> RaycastAll(Vector2 screenPoint);

    // --- keyboard focus (text inputs) ---
    // The object that gets typed text; nullptr for none. Focusing another
    // object (or nullptr) unfocuses the previous one.
    void Focus(SceneObject* object);
    SceneObject* Focused() const { return m_focus.Get(); }

    // The object the pointer is over (last routed frame), or nullptr.
    SceneObject* Hovered(int pointerId = -1) const;

    void PollInput() override;

private:
    struct PointerState {
        int id = -1;
        bool seen = false;
        bool down = false;
        bool dragging = false;
        bool overUi = false;
        bool positionKnown = false;
        Vector2 position, pressPosition;
        int button = 0;
        Ref<Object> hovered;     // the hit object
        Ref<Component> enter;    // the handler under the pointer (entered)
        Ref<Component> pressed;  // handler pressed
        Ref<Component> dragTarget;
        Ref<Component> lastClick;
        double lastClickTime = -1;
        int clickCount = 0;
    };

    explicit UiEventSystem(World& world);
    PointerState& State(int id);
    void Route(PointerState& s, Vector2 position, bool wentDown, bool wentUp, bool held, Vector2 wheel);
    void Cleanup();

    World* m_owner;
    std::vector<PointerState> m_pointers;
    Ref<SceneObject> m_focus;
};

}  // namespace engine
