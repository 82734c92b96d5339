#pragma once
// Skin: the visual of a VirtualJoystick, a UI group holding a base ring and
// a stick. The joystick calls the hooks below at fixed moments; the skin
// places, sizes, shows and hides its UI elements.
//
// The skin places its rects at the joystick's screen pixel positions, so
// they belong under a screen-overlay canvas; sizes are in the canvas's own
// units (the ring diameter accounts for the canvas scale).
//
// Hook order for one joystick: Initialize (when the joystick is created),
// then per activation InitialPosition (first tick), OnActivate, and between
// OnActivate and OnDeactivate any number of OnDown / OnUp, with OnUpdate at
// the end of every tick (also while not activated).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tweens.h"

namespace engine {
class SceneObject;
class UiGroup;
class UiRect;
}  // namespace engine

namespace PellkinTools::VirtualJoysticks {

class VirtualJoystick;

class Skin : public engine::Component {
    TOLM_CLASS(Skin, engine::Component)
public:
    // The owning joystick (set by Initialize).
    engine::Ref<VirtualJoystick> virtualJoystick;

    // Stores the joystick, then OnInitialize.
    virtual void Initialize(VirtualJoystick& joystick);
    // At each activation, after the joystick read the screen's dpi.
    virtual void OnActivate() = 0;
    // At each accepted touch down.
    virtual void OnDown() = 0;
    // At the end of every joystick tick.
    virtual void OnUpdate() = 0;
    // At every touch up.
    virtual void OnUp() = 0;
    // At deactivation.
    virtual void OnDeactivate() = 0;
    // The node whose screen position is the rest position (nullptr: the
    // joystick's own object), asked on the first tick after an activation.
    virtual engine::SceneObject* InitialPosition() = 0;

    // Nearest integer, halves to the even one (2.5 → 2, 3.5 → 4).
    static float RoundHalfToEven(float v);
    // The movement circle's diameter in `rect`'s own units, rounded half to
    // even: movementRadius × 2 × pxPerCm over the rect's screen scale on x
    // (canvas scale and every transform scale above and on it). A rect with
    // no scale gives 0 with an error.
    static float RingDiameter(const VirtualJoystick& joystick, const engine::UiRect& rect);
    // Moves a rect (through its anchored position) so that its pivot lands on
    // a screen point (pixels), whatever its anchors and its parents' layout.
    // False, and nothing moves, when the parent rect cannot be inverted.
    static bool PlaceAt(engine::UiRect& rect, engine::Vector2 screen);
    // Turns a rect about the screen's normal so that its local `axis` (a unit
    // vector of the rect, e.g. up or down) points along `direction` on
    // screen; the shortest turn that does it.
    static void PointAxisAlong(engine::UiRect& rect, engine::Vector2 axis, engine::Vector2 direction);

protected:
    // From Initialize, once the joystick is stored.
    virtual void OnInitialize() = 0;

    // The display fade of both skins: kills `sequence` where it is (no
    // completion), then starts a new sequence holding one tween of `group`'s
    // alpha to `target` over `duration` seconds with the default ease, and
    // stores it in `sequence`. Nothing without a group.
    static void Fade(engine::SequenceHandle& sequence, engine::UiGroup* group, float target, float duration);
};

}  // namespace PellkinTools::VirtualJoysticks
