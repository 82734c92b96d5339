/*
 * Eases the rig towards its goal in PhysicsStep, re-applies the limits in LateFrame and moves the
 * shake target in Update. Followed() supplies the point to work from, and Held() has the last word
 * on where the rig goes. Init() drops the hold, lead and shake left from before, so it belongs
 * after the target has been placed.
 */
#include "player/CameraSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

void CameraSystem::OnCreate() {
    Singleton::OnCreate();
    if (engine::Transform* s = shakeTarget.Get()) {
        shakeRest = s->LocalPosition();
        hasShakeRest = true;
    }
}

engine::Vector3 CameraSystem::Followed() const {
    if (holding) return holdPoint;
    engine::Transform* t = target.Get();
    return t ? t->Position() : HostTransform().Position();
}

// The band limits target height above the rig, so its ends swap when turned into rig heights: with
// a band of -2 to 5 and the followed y at 10, the rig's y is clamped to 5..12. Either range may be
// given in reverse order, since std::clamp needs low before high.
engine::Vector3 CameraSystem::Held(engine::Vector3 p, const engine::Vector3& followed) const {
    if (useTargetBand) {
        const float low = std::min(targetBand.x, targetBand.y);
        const float high = std::max(targetBand.x, targetBand.y);
        p.y = std::clamp(p.y, followed.y - high, followed.y - low);
    }
    if (clampX) p.x = std::clamp(p.x, std::min(xRange.x, xRange.y), std::max(xRange.x, xRange.y));
    return p;
}

void CameraSystem::Init() {
    // Cleared before Followed() is called below, which would otherwise still return the held
    // point.
    holding = false;
    lead = 0;
    hasLastTargetY = false;
    shakeAmplitude = 0;
    PlaceShakeTarget({});
    if (!target.Get()) return;
    const engine::Vector3 followed = Followed();
    HostTransform().Position(Held(followed + offset, followed));
}

void CameraSystem::Hold(const engine::Vector3& point) {
    holding = true;
    holdPoint = point;
}

void CameraSystem::Shake(float amplitude, float unscaledSeconds) {
    if (!(amplitude > 0) || !(unscaledSeconds > 0)) return;
    // Compared with what is left of the running shake, not its starting size: 0.4 over 1 s has
    // faded to 0.2 after half a second, so 0.1 is dropped then and 0.3 takes over with its own
    // span.
    if (amplitude < ShakeAmplitude()) return;
    shakeAmplitude = amplitude;
    shakeSeconds = unscaledSeconds;
    shakeAge = 0;
}

float CameraSystem::ShakeAmplitude() const {
    if (shakeAmplitude <= 0 || shakeAge >= shakeSeconds) return 0;
    return shakeAmplitude * (1 - shakeAge / shakeSeconds);
}

void CameraSystem::PhysicsStep() {
    if (!target.Get() && !holding) return;
    engine::Transform& rig = HostTransform();
    const engine::Vector3 p = rig.Position();
    const float dt = engine::Time::FixedDeltaTime();
    // The clamp to 1 keeps a high rate or a long step from overshooting the goal.
    const float k = std::clamp(lerpValue * dt, 0.0f, 1.0f);
    const engine::Vector3 followed = Followed();

    engine::Vector3 goal = followed + offset;
    if (lookAheadSeconds > 0 && maxLookAhead > 0) {
        // The lead comes from the target's own climb; a held point leads nowhere.
        const float climb = hasLastTargetY && !holding && dt > 0 ? (followed.y - lastTargetY) / dt : 0;
        const float wanted = std::clamp(climb * lookAheadSeconds, 0.0f, maxLookAhead);
        // The lead is eased at the same rate as the rig, so a sudden climb does not jerk the view.
        lead += (wanted - lead) * k;
        goal.y += lead;
    }
    // Recorded even with no look-ahead. Init() clears the flag, so the jump to a new start is not
    // read as a climb.
    lastTargetY = followed.y;
    hasLastTargetY = true;
    rig.Position(Held(p + (goal - p) * k, followed));
}

void CameraSystem::LateFrame() {
    // The target may have moved since the last step (by a frame's own
    // update); the view drawn this frame keeps the ranges all the same.
    if (!target.Get() && !holding) return;
    if (!useTargetBand && !clampX) return;
    engine::Transform& rig = HostTransform();
    const engine::Vector3 p = rig.Position();
    const engine::Vector3 held = Held(p, Followed());
    if (held != p) rig.Position(held);
}

void CameraSystem::Update() {
    if (!shakeTarget.Get()) return;
    // A finished shake ends exactly on the rest position, not on its last wobble.
    if (ShakeAmplitude() <= 0) {
        PlaceShakeTarget({});
        return;
    }
    shakeAge += engine::Time::UnscaledDeltaTime();
    // Two incommensurate wobbles on unscaled time: the same run shakes the
    // same way, and the engine's random stream is left alone.
    const float a = ShakeAmplitude();
    const float t = engine::Time::UnscaledTime();
    PlaceShakeTarget({a * std::sin(t * 71.0f), a * std::cos(t * 53.0f), 0});
}

void CameraSystem::PlaceShakeTarget(const engine::Vector3& displacement) {
    engine::Transform* s = shakeTarget.Get();
    if (!s) return;
    // Covers a shake target assigned after OnCreate: its rest position is taken before the first
    // displacement reaches it.
    if (!hasShakeRest) {
        shakeRest = s->LocalPosition();
        hasShakeRest = true;
    }
    const engine::Vector3 at = shakeRest + displacement;
    if (s->LocalPosition() != at) s->LocalPosition(at);
}

TOLM_REFLECT(CameraSystem, "CameraSystem") {
    t.Field<&CameraSystem::target>("target");
    t.Field<&CameraSystem::lerpValue>("lerpValue");
    t.Field<&CameraSystem::offset>("offset");
    t.Field<&CameraSystem::lookAheadSeconds>("lookAheadSeconds");
    t.Field<&CameraSystem::maxLookAhead>("maxLookAhead");
    t.Field<&CameraSystem::useTargetBand>("useTargetBand");
    t.Field<&CameraSystem::targetBand>("targetBand");
    t.Field<&CameraSystem::clampX>("clampX");
    t.Field<&CameraSystem::xRange>("xRange");
    t.Field<&CameraSystem::shakeTarget>("shakeTarget");
    t.Method("Init", &CameraSystem::Init);
}
