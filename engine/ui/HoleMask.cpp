/*
 * Builds the hole's quad in screen pixels and tests points against the same rect. Both look up the
 * UiRect on each call; without one, no triangles are added and no point is covered.
 */
#include "engine/ui/HoleMask.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiRect.h"

namespace engine {

TOLM_REFLECT(HoleMask, "HoleMask") {
    t.Field<&HoleMask::sprite>("sprite");
    t.Field<&HoleMask::passPointers>("passPointers");
}

void HoleMask::Populate(UiMesh& screenMesh) const {
    UiRect* rect = Host().Get<UiRect>();
    if (!rect) return;
    UiAffine m = rect->ToScreen();
    Rect l = rect->LocalRect();
    const Sprite* s = sprite.Get();
    Rect uv = s ? s->UvRect() : Rect{0, 0, 1, 1};
    // Each corner is transformed by itself, so a rotated rect stays rotated; the uvs below follow
    // the same corner order.
    const Vector2 p[4] = {m.Apply({l.xMin(), l.yMin()}), m.Apply({l.xMax(), l.yMin()}), m.Apply({l.xMax(), l.yMax()}),
                          m.Apply({l.xMin(), l.yMax()})};
    const Vector2 t[4] = {
            {uv.xMin(), uv.yMin()}, {uv.xMax(), uv.yMin()}, {uv.xMax(), uv.yMax()}, {uv.xMin(), uv.yMax()}};
    screenMesh.AddQuad(p, t, Color::white);
}

bool HoleMask::Covers(Vector2 screenPoint) const {
    UiRect* rect = Host().Get<UiRect>();
    return rect && rect->Contains(screenPoint);
}

}  // namespace engine
