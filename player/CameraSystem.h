#pragma once
// CameraSystem: the camera rig. Every physics step it moves a fraction of
// the way to its goal, so the view trails the climbing player smoothly;
// Init() snaps it there (after a level load, so a level never opens with a
// sweep). Only the rig's position moves, never its rotation; the camera
// itself may sit below the rig with an offset.
//
// The goal is the target's world position plus `offset`, plus a lead of
// lookAheadSeconds × the target's upward speed (at most maxLookAhead, never
// downwards) so the view looks ahead of a climb. After each step the rig is
// held so that the target's height above it stays within `targetBand` (when
// useTargetBand) and its x within `xRange` (when clampX), and again after
// every frame, so the view keeps the shaft in frame whatever the player
// does. Hold() swaps the target for
// a fixed point (the player's body where it died) until the next Init().
//
// Shake() moves `shakeTarget` (the camera under the rig) about its authored
// local position, on unscaled time, for a given span and size; the rig's
// own follow is never disturbed by it.
//
// A singleton with the default settings (kept alive across scene loads,
// made on demand).

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "tools/core/Singleton.h"

class CameraSystem : public PellkinTools::Core::DesignPatterns::Singleton<CameraSystem> {
    TOLM_CLASS(CameraSystem, PellkinTools::Core::DesignPatterns::Singleton<CameraSystem>)
public:
    // What the rig follows; none: the rig stays where it is.
    engine::Ref<engine::Transform> target;
    // Follow rate per second: each step covers lerpValue × the step's
    // length (clamped to 0..1) of the remaining distance.
    float lerpValue = 0.2f;
    // Added to the target's position to make the goal (world units).
    engine::Vector3 offset;
    // Seconds of the target's upward speed the goal leads by, and the most
    // it leads (world units); 0: no lead.
    float lookAheadSeconds = 0;
    float maxLookAhead = 0;
    // Whether, and within which range, the target's height above the rig
    // (target y − rig y, world units: x the lowest, y the highest) is held.
    bool useTargetBand = false;
    engine::Vector2 targetBand;
    // Whether, and within which range (x the lowest, y the highest), the
    // rig's world x is held.
    bool clampX = false;
    engine::Vector2 xRange;
    // The transform the shake moves (the camera under the rig); none: no shake.
    engine::Ref<engine::Transform> shakeTarget;

    // Puts the rig exactly on its goal (no lead, ranges applied), ends any
    // hold and shake. Constant time.
    void Init();
    // Follows the fixed world point `point` instead of the target until the
    // next Init().
    void Hold(const engine::Vector3& point);
    // Shakes the camera by up to `amplitude` world units, fading out over
    // `unscaledSeconds`. A shake under way keeps the larger of the two.
    void Shake(float amplitude, float unscaledSeconds);

    bool Holding() const { return holding; }
    // The shake's current size (world units, 0 when still).
    float ShakeAmplitude() const;

protected:
    void OnCreate() override;
    void PhysicsStep() override;
    void Update() override;
    void LateFrame() override;

private:
    bool holding = false;
    engine::Vector3 holdPoint;
    // The goal's lead above the target and the target's y at the last step.
    float lead = 0;
    float lastTargetY = 0;
    bool hasLastTargetY = false;
    // The shake: its size, its span and the unscaled seconds it has run.
    float shakeAmplitude = 0;
    float shakeSeconds = 0;
    float shakeAge = 0;
    engine::Vector3 shakeRest;
    bool hasShakeRest = false;

    engine::Vector3 Followed() const;
    engine::Vector3 Held(engine::Vector3 p, const engine::Vector3& followed) const;
    void PlaceShakeTarget(const engine::Vector3& displacement);
};
