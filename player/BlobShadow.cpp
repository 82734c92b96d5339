/*
 * Places the blob at creation, so its first frame is already right, and again in each late frame.
 */
#include "player/BlobShadow.h"

TOLM_REFLECT(BlobShadow, "BlobShadow") {
    t.Field<&BlobShadow::target>("target");
    t.Field<&BlobShadow::offset>("offset");
    t.Field<&BlobShadow::wallZ>("wallZ");
}

void BlobShadow::Follow() {
    const engine::Transform* t = target.Get();
    if (!t) return;
    const engine::Vector3 at = t->Position();
    HostTransform().Position({at.x + offset.x, at.y + offset.y, wallZ});
}
