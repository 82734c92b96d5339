/*
 * Compares the world scale with the wanted one and, when they differ, lets a temporary object work
 * out the local scale.
 */
#include "player/SetLossyScale.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "tools/core/ObjectX.h"

namespace {
// Below this squared distance the world scale counts as already right.
constexpr float kScaleTolerance = 1e-10f;
}  // namespace

void SetLossyScale::Update() {
    engine::Transform& self = HostTransform();
    const engine::Vector3 world = self.WorldScale();
    // A free axis asks for its current value, so it adds nothing to the difference.
    const engine::Vector3 wanted{scaleX ? targetX : world.x, scaleY ? targetY : world.y, scaleZ ? targetZ : world.z};
    if ((world - wanted).SqrMagnitude() < kScaleTolerance) return;

    engine::SceneObject& helper = engine::World::Current().CreateObject("helper");
    engine::Transform& h = helper.GetTransform();
    h.LocalScale(wanted);
    // The helper starts without a parent, so its local scale is its world scale. Keeping the world
    // pose makes the engine divide: a wanted scale of 1 under a parent of scale 2 gives 0.5.
    h.SetParent(self.Parent(), true);
    self.LocalScale(h.LocalScale());
    PellkinTools::Core::Extensions::ObjectX::SafeDestroy(&helper, false);
}

TOLM_REFLECT(SetLossyScale, "SetLossyScale") {
    t.Field<&SetLossyScale::scaleX>("scaleX");
    t.Field<&SetLossyScale::targetX>("targetX");
    t.Field<&SetLossyScale::scaleY>("scaleY");
    t.Field<&SetLossyScale::targetY>("targetY");
    t.Field<&SetLossyScale::scaleZ>("scaleZ");
    t.Field<&SetLossyScale::targetZ>("targetZ");
}
