#pragma once
// VirtualJoystick: turns the touch manager's finger events into an analogue
// stick value. The input has length 1 when the finger is `movementRadius`
// centimetres from the base, whatever the screen's pixel density (the
// screen's dots per inch, 160 when the platform cannot tell).
//
// Everything is in screen pixels (origin bottom-left, y up), the touch
// manager's coordinates: the base (startPosition), the stick
// (currentPosition) and the rest position, which is the screen position of
// a scene node (the skin's InitialPosition, or the joystick's own object):
// a node with a UiRect gives its pivot's screen position, any other node its
// transform's x and y.
//
// Lifecycle:
//   OnCreate      the first Skin on this object or below it becomes
//                 virtualJoystickSkin and is initialised with this joystick
//   OnFirstFrame  Activate(true) when activeAtStart
//   Update        every frame, activated or not (see Update below); runs
//                 after the touch handler (execution order −500), so the
//                 input of a frame follows that frame's touches
//   OnDestroy     takes its handlers off the touch manager
//
// While activated, four handlers sit on the touch manager's lists. They do
// not look at finger ids: every finger drives the same joystick and any
// finger's touch up releases it.
//
// Reflected as "PellkinTools.VirtualJoysticks.VirtualJoystick", with every
// field below under its own name in declaration order (the two events
// excepted: code subscribes to them).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"
#include "tools/input/FingerTouch.h"

namespace engine {
class SceneObject;
}

namespace PellkinTools::VirtualJoysticks {

class Skin;

// How the base behaves.
//   Default  moves to the finger at touch down; the stick is held on the
//            circle; the base stays where it is at touch up
//   Follow   as Default, but a finger beyond the radius drags the base after
//            it (smoothed by followSmoothTime)
//   Fixed    the base stays on the rest position; a touch down farther than
//            movementRadius + fixedExtraRadius centimetres from it is refused
//   Reset    as Default, and the base goes back to the rest position at
//            touch up
enum class JoystickTypes : std::int32_t { Default = 0, Follow = 1, Fixed = 2, Reset = 3 };
TOLM_ENUM(JoystickTypes)

// How the dead zone gates OnInput.
//   None   valid from the first frame the input is not zero
//   First  valid once the input has passed deadZoneRadius
//   Every  valid only while the input is beyond deadZoneRadius
// With None and First validity lasts until the finger leaves.
enum class DeadZoneTypes : std::int32_t { None = 0, First = 1, Every = 2 };
TOLM_ENUM(DeadZoneTypes)

// What OnInput carries.
struct JoystickInput {
    engine::Vector2 Value;       // the input, length at most 1
    engine::Vector2 Normalized;  // its direction, length 1 or zero
    float Magnitude = 0;         // its length, 0..1
};

// What OnTap carries.
struct JoystickTap {
    engine::Vector2 Position;  // screen pixels
};

class VirtualJoystick : public engine::Component {
    TOLM_CLASS(VirtualJoystick, engine::Component)
public:
    // Shared by every joystick.
    static constexpr float fallbackDpi = 160;
    static constexpr float inchToCm = 2.54f;
    // The screen's dots per inch as of the last activation (fallbackDpi
    // before the first one or when the platform reports 0).
    static inline float dpi = fallbackDpi;
    // Pixels per centimetre, dpi / inchToCm.
    static inline float pxPerCm = fallbackDpi / inchToCm;

    // --- authored ---
    // The visual; found in OnCreate (an authored value is replaced then).
    engine::Ref<Skin> virtualJoystickSkin;
    bool activeAtStart = true;
    bool isActivated = false;
    // Centimetres of finger travel that give an input of length 1 (> 0).
    float movementRadius = 1;
    JoystickTypes joystickType = JoystickTypes::Default;
    // Seconds; Follow only.
    float followSmoothTime = 0.1f;
    // Pixels per second; the state of the Follow smoothing.
    engine::Vector2 followVelocity;
    // Centimetres accepted around the rest position beyond movementRadius;
    // Fixed only.
    float fixedExtraRadius = 0;
    DeadZoneTypes deadZoneType = DeadZoneTypes::None;
    // In input-length units (a fraction of movementRadius).
    float deadZoneRadius = 0.1f;

    // --- state (pixels unless said otherwise) ---
    engine::Vector2 startPosition;        // the base
    engine::Vector2 currentPosition;      // the stick
    engine::Vector2 deltaFingerPosition;  // the finger's movement in its last held frame
    bool isFingerOnScreen = false;
    engine::Vector2 input;            // length at most 1
    engine::Vector2 inputDelta;       // deltaFingerPosition in input units
    engine::Vector2 inputNormalized;  // length 1 or zero
    engine::Vector2 inputRaw;         // input before its length is limited
    float inputMagnitude = 0;         // length of input, 0..1
    bool inputIsMinValid = false;     // the input has passed the dead zone

    // Raised in every tick in which the input is valid (after the dead zone).
    engine::Event<JoystickInput> OnInput;
    // Raised for every tap the touch manager reports while activated.
    engine::Event<JoystickTap> OnTap;

    // The rest position has been resolved since the last activation.
    bool isInitiated = false;
    // The node whose screen position is the rest position (set by the first
    // tick after each activation).
    engine::Ref<engine::SceneObject> initialPositionAnchor;

    // --- read-only properties ---
    bool IsActivated() const { return isActivated; }
    float MovementRadius() const { return movementRadius; }
    JoystickTypes JoystickType() const { return joystickType; }
    engine::Vector2 StartPosition() const { return startPosition; }
    engine::Vector2 CurrentPosition() const { return currentPosition; }
    engine::Vector2 DeltaFingerPosition() const { return deltaFingerPosition; }
    bool IsFingerOnScreen() const { return isFingerOnScreen; }
    engine::Vector2 Input() const { return input; }
    engine::Vector2 InputDelta() const { return inputDelta; }
    engine::Vector2 InputNormalized() const { return inputNormalized; }
    engine::Vector2 InputRaw() const { return inputRaw; }
    float InputMagnitude() const { return inputMagnitude; }
    bool InputIsMinValid() const { return inputIsMinValid; }
    static float PxPerCm() { return pxPerCm; }

    // Set the field; the new value applies from the next touch and tick.
    // Skins size themselves at activation, so a skin shows a type change
    // only from the next activation on.
    void SetJoystickType(JoystickTypes type) { joystickType = type; }
    void SetDeadZoneType(DeadZoneTypes type) { deadZoneType = type; }

    // Starts listening to the touch manager (nothing when already activated,
    // unless `force`): reads the screen's dpi into dpi and pxPerCm, calls the
    // skin's OnActivate and adds the four handlers (tap, down, held, up). A
    // forced activation of an active joystick adds them a second time. The
    // next tick resolves the rest position again and puts the base and the
    // stick on it. Without a touch handler in the scene the manager cannot be
    // reached: an error is logged and the joystick gets no touches.
    void Activate(bool force = false);
    // Stops listening (nothing when not activated, unless `force`): releases
    // the finger, puts the base and the stick on the rest position, calls the
    // skin's OnDeactivate and removes the four handlers.
    void Deactivate(bool force = false);

    // The touch manager's handlers (public so that tests and tools can feed
    // the joystick directly).
    // Touch down: Fixed refuses a touch too far from the rest position;
    // other types move the base to the finger. Calls the skin's OnDown when
    // taken.
    void OnTouchDown(const TouchInput::FingerTouch& finger);
    // While a finger drives the joystick: the stick follows it.
    void OnTouchHeld(const TouchInput::FingerTouch& finger);
    // Releases the joystick when a finger is lifted or cancelled (even after
    // a refused touch down); Reset puts the base back on the rest position,
    // the others put the stick on the base. Calls the skin's OnUp.
    void OnTouchUp(const TouchInput::FingerTouch& finger);
    // Raises OnTap at the finger's position.
    void TouchManagerOnTap(const TouchInput::FingerTouch& finger);

    // The rest position in screen pixels: the anchor's position, or the
    // joystick's own object's before the first tick resolved the anchor.
    engine::Vector2 RestPosition() const;

    // Screen position (pixels) of a scene node: its UiRect's pivot, or its
    // transform's x and y.
    static engine::Vector2 NodeScreenPosition(const engine::SceneObject& node);

    // One step of a critically damped spring from `current` towards
    // `target` over `dt` seconds, with no speed limit; `velocity` (units per
    // second) is the spring's state. Never overshoots: a step that would
    // pass the target lands on it and zeroes the velocity.
    static engine::Vector2 SmoothDamp(engine::Vector2 current, engine::Vector2 target, engine::Vector2& velocity,
                                      float smoothTime, float dt);

    // Inspector predicates: which settings apply to the current types.
    bool UsesFollowSmoothTime() const { return joystickType == JoystickTypes::Follow; }
    bool UsesFixedExtraRadius() const { return joystickType == JoystickTypes::Fixed; }
    bool UsesDeadZoneRadius() const { return deadZoneType != DeadZoneTypes::None; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    // The per-frame tick: resolves the rest position after an activation;
    // while a finger is down computes the input (limited to length 1, the
    // stick held on the circle or, for Follow, the base gliding after the
    // finger), applies the dead zone and raises OnInput; otherwise zeroes
    // the input. Then the skin's OnUpdate.
    void Update() override;
    void OnDestroy() override;

private:
    void Subscribe();
    // Takes one set of handlers off the manager, if one is on it.
    void Unsubscribe();

    // Sets of handlers on the manager (a forced activation adds another).
    int m_subscriptions = 0;
};

}  // namespace PellkinTools::VirtualJoysticks
