/*
 * Turns finger events into a limited analogue stick value, in two stages. The touch handlers only
 * record positions and whether a finger is down; Update later derives the input from them, applies
 * the dead zone, raises OnInput and lets the skin draw the result. Both stages share
 * startPosition, the base, and currentPosition, the stick, whose difference divided by the radius
 * in pixels is the input. Activation refreshes the pixel density, wakes the skin and subscribes,
 * and the tick after it places the base. Subscriptions are counted, so that destruction can take
 * off as many handler sets as were added.
 */
#include "tools/input/VirtualJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiRect.h"
#include "tools/input/Skin.h"
#include "tools/input/TouchInputHandler.h"
#include "tools/input/TouchManager.h"

namespace PellkinTools::VirtualJoysticks {

using engine::Vector2;
using TouchInput::FingerTouch;
using TouchInput::TouchInputHandler;
using TouchInput::TouchManager;

TOLM_REFLECT_ENUM(JoystickTypes, "PellkinTools.VirtualJoysticks.JoystickTypes") {
    e.Value("Default", JoystickTypes::Default)
            .Value("Follow", JoystickTypes::Follow)
            .Value("Fixed", JoystickTypes::Fixed)
            .Value("Reset", JoystickTypes::Reset);
}

TOLM_REFLECT_ENUM(DeadZoneTypes, "PellkinTools.VirtualJoysticks.DeadZoneTypes") {
    e.Value("None", DeadZoneTypes::None).Value("First", DeadZoneTypes::First).Value("Every", DeadZoneTypes::Every);
}

TOLM_REFLECT(VirtualJoystick, "PellkinTools.VirtualJoysticks.VirtualJoystick") {
    using J = VirtualJoystick;
    t.Field<&J::virtualJoystickSkin>("virtualJoystickSkin");
    t.Field<&J::activeAtStart>("activeAtStart");
    t.Field<&J::isActivated>("isActivated");
    // Update divides by this radius, so content has to keep it above zero.
    t.Field<&J::movementRadius>("movementRadius").Tag(engine::MustBePositive());
    t.Field<&J::joystickType>("joystickType");
    t.Field<&J::followSmoothTime>("followSmoothTime").Tag(engine::MustBeNonNegative());
    t.Field<&J::followVelocity>("followVelocity");
    t.Field<&J::fixedExtraRadius>("fixedExtraRadius").Tag(engine::MustBeNonNegative());
    t.Field<&J::deadZoneType>("deadZoneType");
    t.Field<&J::deadZoneRadius>("deadZoneRadius").Tag(engine::MustBeNonNegative());
    t.Field<&J::startPosition>("startPosition");
    t.Field<&J::currentPosition>("currentPosition");
    t.Field<&J::deltaFingerPosition>("deltaFingerPosition");
    t.Field<&J::isFingerOnScreen>("isFingerOnScreen");
    t.Field<&J::input>("input");
    t.Field<&J::inputDelta>("inputDelta");
    t.Field<&J::inputNormalized>("inputNormalized");
    t.Field<&J::inputRaw>("inputRaw");
    t.Field<&J::inputMagnitude>("inputMagnitude");
    t.Field<&J::inputIsMinValid>("inputIsMinValid");
    t.Field<&J::isInitiated>("isInitiated");
    t.Field<&J::initialPositionAnchor>("initialPositionAnchor");
    t.Method("SetJoystickType", &J::SetJoystickType, {"type"});
    t.Method("SetDeadZoneType", &J::SetDeadZoneType, {"type"});
    t.Method("Activate", &J::Activate, {"force"}, {false});
    t.Method("Deactivate", &J::Deactivate, {"force"}, {false});
}

void VirtualJoystick::OnCreate() {
    // Inactive children count: a skin hides through its group's alpha, but an
    // authored skin object switched off must still be driven.
    Skin* skin = Host().GetInChildren<Skin>(true);
    // Assigned even when no skin was found: the reference is then null, and the joystick runs
    // without a visual.
    virtualJoystickSkin = skin;
    if (skin) skin->Initialize(*this);
}

void VirtualJoystick::OnFirstFrame() {
    // Forced because isActivated is itself a content field: if it were authored true, an unforced
    // call would return before subscribing.
    if (activeAtStart) Activate(true);
}

void VirtualJoystick::OnDestroy() {
    // Each Unsubscribe takes off one set, and forced activations may have added several. A handler
    // left behind would be called on a destroyed joystick. A pass that leaves the count unchanged
    // would repeat forever, hence the break.
    while (m_subscriptions > 0) {
        int before = m_subscriptions;
        Unsubscribe();
        if (m_subscriptions == before) break;  // the manager is gone
    }
}

void VirtualJoystick::Activate(bool force) {
    if (isActivated && !force) return;
    isActivated = true;
    isInitiated = false;
    float screenDpi = engine::Screen::Dpi();
    // Rejects zero, negative, infinite and NaN readings, since the density later divides and
    // scales distances. The fallback of 160 gives 160 / 2.54, about 63 pixels per centimetre.
    dpi = (std::isfinite(screenDpi) && screenDpi > 0) ? screenDpi : fallbackDpi;
    pxPerCm = dpi / inchToCm;
    // Called after the density is set, so that a skin sizing itself here works with the new value.
    if (Skin* skin = virtualJoystickSkin.Get()) skin->OnActivate();
    Subscribe();
}

void VirtualJoystick::Deactivate(bool force) {
    if (!isActivated && !force) return;
    isActivated = false;
    isFingerOnScreen = false;
    startPosition = currentPosition = RestPosition();
    if (Skin* skin = virtualJoystickSkin.Get()) skin->OnDeactivate();
    Unsubscribe();
}

void VirtualJoystick::Subscribe() {
    TouchManager* manager = TouchInputHandler::TOUCH_MANAGER();  // logs when there is none
    // Returning before the increment keeps the count equal to the sets really added. isActivated
    // stays true, so a later attempt needs force or a Deactivate first.
    if (!manager) return;
    manager->OnTap.Add(this, &VirtualJoystick::TouchManagerOnTap);
    manager->OnTouchDown.Add(this, &VirtualJoystick::OnTouchDown);
    manager->OnTouchHeld.Add(this, &VirtualJoystick::OnTouchHeld);
    manager->OnTouchUp.Add(this, &VirtualJoystick::OnTouchUp);
    ++m_subscriptions;
}

void VirtualJoystick::Unsubscribe() {
    TouchManager* manager = TouchInputHandler::ExistingTouchManager();
    if (!manager || m_subscriptions == 0) return;
    manager->OnTap.Remove(this, &VirtualJoystick::TouchManagerOnTap);
    manager->OnTouchDown.Remove(this, &VirtualJoystick::OnTouchDown);
    manager->OnTouchHeld.Remove(this, &VirtualJoystick::OnTouchHeld);
    manager->OnTouchUp.Remove(this, &VirtualJoystick::OnTouchUp);
    --m_subscriptions;
}

void VirtualJoystick::OnTouchDown(const FingerTouch& finger) {
    if (joystickType == JoystickTypes::Fixed) {
        float distanceCm = (finger.current - RestPosition()).Magnitude() / pxPerCm;
        // The limit itself is accepted. With movementRadius 1, fixedExtraRadius 0.5 and 63 pixels
        // per centimetre, a touch up to 94.5 pixels away is taken.
        if (distanceCm > movementRadius + fixedExtraRadius) return;
        isFingerOnScreen = true;
    } else {
        isFingerOnScreen = true;
        startPosition = finger.current;
    }
    currentPosition = finger.current;
    deltaFingerPosition = Vector2::zero;
    if (Skin* skin = virtualJoystickSkin.Get()) skin->OnDown();
}

void VirtualJoystick::OnTouchHeld(const FingerTouch& finger) {
    // Keeps a finger that Fixed refused at touch down from moving the stick.
    if (!isFingerOnScreen) return;
    currentPosition = finger.current;
    deltaFingerPosition = finger.delta();
}

void VirtualJoystick::OnTouchUp(const FingerTouch&) {
    isFingerOnScreen = false;
    if (joystickType == JoystickTypes::Reset)
        startPosition = currentPosition = RestPosition();
    else
        currentPosition = startPosition;
    if (Skin* skin = virtualJoystickSkin.Get()) skin->OnUp();
}

// Looks at neither isFingerOnScreen nor the Fixed range, so a tap that the joystick refused as a
// touch is still reported.
void VirtualJoystick::TouchManagerOnTap(const FingerTouch& finger) { OnTap.Raise(JoystickTap{finger.current}); }

Vector2 VirtualJoystick::NodeScreenPosition(const engine::SceneObject& node) {
    if (const auto* rect = node.Get<engine::UiRect>()) return rect->ScreenPosition();
    engine::Vector3 p = node.GetTransform().Position();
    return {p.x, p.y};
}

Vector2 VirtualJoystick::RestPosition() const {
    const engine::SceneObject* anchor = initialPositionAnchor.Get();
    return NodeScreenPosition(anchor ? *anchor : Host());
}

// k approximates exp(-x) without calling it. With smoothTime 0.1 and dt 0.02, omega is 20, x is
// 0.4 and k about 0.670; from rest at 0 towards 100 the step lands near 6.2 with a velocity near
// 536. A dt of 0 changes nothing, and the floor on T lets smoothTime be 0.
Vector2 VirtualJoystick::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float dt) {
    float T = std::max(0.0001f, smoothTime);
    float omega = 2.0f / T;
    float x = omega * dt;
    float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector2 c = current - target;
    Vector2 t = (velocity + c * omega) * dt;
    velocity = (velocity - t * omega) * k;
    Vector2 result = target + (c + t) * k;
    // Positive only when the result lies beyond the target, seen from the starting point.
    if (Vector2::Dot(target - current, result - target) > 0) {
        result = target;
        velocity = Vector2::zero;
    }
    return result;
}

void VirtualJoystick::Update() {
    Skin* skin = virtualJoystickSkin.Get();
    // The anchor must be set before RestPosition is called, because that reads it. Without a skin,
    // or when the skin names no node, the joystick's own object serves.
    if (!isInitiated) {
        isInitiated = true;
        engine::SceneObject* anchor = skin ? skin->InitialPosition() : nullptr;
        initialPositionAnchor = anchor ? anchor : &Host();
        startPosition = currentPosition = RestPosition();
    }

    if (isFingerOnScreen) {
        // Code (not content, which is checked) may set a radius of 0: keep
        // the arithmetic finite rather than spreading infinities.
        const float r = std::max(pxPerCm * movementRadius, 1e-6f);
        Vector2 o = currentPosition - startPosition;
        if (o.x * o.x + o.y * o.y >= 1e-10f) input = o / r;
        inputRaw = input;
        inputDelta = deltaFingerPosition / r;
        inputMagnitude = input.Magnitude();
        inputNormalized = inputMagnitude > 0 ? input / inputMagnitude : Vector2::zero;
        // With r at 63 and the finger 126 pixels right of the base, inputRaw stays (2, 0) while
        // input becomes (1, 0). Follow then glides the base towards a point 63 pixels behind the
        // finger; the other types pull the stick back to 63 pixels from the base.
        if (inputMagnitude > 1) {
            input = inputNormalized;
            inputMagnitude = 1;
            if (joystickType == JoystickTypes::Follow)
                startPosition = SmoothDamp(startPosition, currentPosition - inputNormalized * r, followVelocity,
                                           followSmoothTime, engine::Time::DeltaTime());
            else
                currentPosition = startPosition + inputNormalized * r;
        } else {
            // Back within the radius the glide ends, so the next drag starts without leftover
            // speed.
            followVelocity = Vector2::zero;
        }

        // The magnitude is already limited to 1 here, so with First or Every a deadZoneRadius of 1
        // or more is never passed.
        switch (deadZoneType) {
        case DeadZoneTypes::Every:
            inputIsMinValid = inputMagnitude > deadZoneRadius;
            break;
        case DeadZoneTypes::First:
            if (inputMagnitude > deadZoneRadius) inputIsMinValid = true;
            break;
        case DeadZoneTypes::None:
            if (inputMagnitude > 0) inputIsMinValid = true;
            break;
        }
        if (inputIsMinValid) OnInput.Raise(JoystickInput{input, inputNormalized, inputMagnitude});
    } else {
        // Release raises no OnInput: listeners just stop being called, and code that polls reads
        // zeros. Clearing inputIsMinValid makes the next touch pass the dead zone anew. A touch
        // that begins and ends between two ticks arrives here too and gives no input.
        input = inputRaw = inputDelta = inputNormalized = Vector2::zero;
        inputMagnitude = 0;
        inputIsMinValid = false;
    }

    if (skin) skin->OnUpdate();
}

}  // namespace PellkinTools::VirtualJoysticks
