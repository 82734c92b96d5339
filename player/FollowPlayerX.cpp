/*
 * Copies the target's world x straight into this object's position, with no smoothing and no
 * offset between them.
 */
#include "player/FollowPlayerX.h"

void FollowPlayerX::Update() {
    engine::Transform* t = target.Get();
    if (!t) return;
    engine::Transform& self = HostTransform();
    engine::Vector3 p = self.Position();
    p.x = t->Position().x;
    self.Position(p);
}

TOLM_REFLECT(FollowPlayerX, "FollowPlayerX") { t.Field<&FollowPlayerX::target>("target"); }
