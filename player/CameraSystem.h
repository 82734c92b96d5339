#pragma once
// CameraSystem: the camera rig. Every physics step it moves a fraction of
// the way to its target, so the view trails the climbing player smoothly;
// Init() snaps it there (after a level load, so a level never opens with a
// sweep). Only the rig's position moves, never its rotation; the camera
// itself may sit below the rig with an offset.
//
// A singleton with the default settings (kept alive across scene loads,
// made on demand).

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "tools/core/Singleton.h"

class CameraSystem : public PellkinTools::Core::DesignPatterns::Singleton<CameraSystem> {
    TOLM_CLASS(CameraSystem, PellkinTools::Core::DesignPatterns::Singleton<CameraSystem>)
public:
    // What the rig follows; none: the rig stays where it is.
    engine::Ref<engine::Transform> target;
    // Follow rate per second: each step covers lerpValue × the step's
    // length (clamped to 0..1) of the remaining distance.
    float lerpValue = 0.2f;

    // Puts the rig exactly on the target's world position. Constant time.
    void Init();

protected:
    void PhysicsStep() override;
};
