/*
 * Closes a fixed share of the gap to the target per physics step, so the rig slows down as it gets
 * nearer.
 */
#include "player/CameraSystem.h"

#include <algorithm>

#include "engine/core/Time.h"

void CameraSystem::Init() {
    if (engine::Transform* t = target.Get()) HostTransform().Position(t->Position());
}

void CameraSystem::PhysicsStep() {
    engine::Transform* t = target.Get();
    if (!t) return;
    engine::Transform& rig = HostTransform();
    const engine::Vector3 p = rig.Position();
    // A rate of 0.2 with a 0.02 s step gives 0.004; the cap at 1 keeps a large rate from
    // overshooting the target.
    const float k = std::clamp(lerpValue * engine::Time::FixedDeltaTime(), 0.0f, 1.0f);
    rig.Position(p + (t->Position() - p) * k);
}

TOLM_REFLECT(CameraSystem, "CameraSystem") {
    t.Field<&CameraSystem::target>("target");
    t.Field<&CameraSystem::lerpValue>("lerpValue");
    t.Method("Init", &CameraSystem::Init);
}
