/*
 * Keeps a graphic's triangles between draws and answers whether a screen point hits it. Mesh()
 * compares what the mesh was built with against the present state and lets the subclass's Populate
 * refill it only on a difference. Both paths go through HostRect, which adds a missing UiRect.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/UiRect.h"

namespace engine {

TOLM_REFLECT(Graphic, "Graphic") {
    t.Field<&Graphic::color>("color");
    t.Field<&Graphic::raycastTarget>("raycastTarget");
}

UiRect* Graphic::HostRect() const {
    UiRect* r = Host().Get<UiRect>();
    if (!r) r = Host().Add<UiRect>();
    return r;
}

Canvas* Graphic::GetCanvas() const { return HostRect()->GetCanvas(); }

void Graphic::OnCreate() { (void)HostRect(); }
void Graphic::OnEnable() { SetVerticesDirty(); }

bool Graphic::HitTest(Vector2 screenPoint) const {
    if (!HostRect()->Contains(screenPoint)) return false;
    for (Transform* child : HostTransform().Children()) {
        SceneObject& c = child->Host();
        if (!c.ActiveInHierarchy()) continue;
        // A hole counts only on a direct child, and one with passPointers off still catches the
        // pointer.
        if (auto* hole = c.Get<HoleMask>(); hole && hole->Enabled() && hole->passPointers && hole->Covers(screenPoint))
            return false;
    }
    return true;
}

const UiMesh& Graphic::Mesh() {
    UiRect* rect = HostRect();
    std::uint64_t stamp = rect->LocalStamp();
    // Called outside the condition so it always runs: an override may record the inputs it
    // compares, and short-circuiting would postpone that to a second rebuild.
    bool changed = InputsChanged();
    if (changed || m_meshDirty || stamp != m_builtStamp || !(color == m_builtColor)) {
        m_mesh.Clear();
        Populate(m_mesh);
        m_meshDirty = false;
        m_builtStamp = stamp;
        m_builtColor = color;
        ++m_rebuilds;
    }
    return m_mesh;
}

}  // namespace engine
