/*
 * Adds up the heights of active child rects each frame and writes the sum to one rect.
 */
#include "ui/Fitter.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/UiRect.h"

void Fitter::Update() {
    engine::UiRect* rect = self.Get();
    if (!rect) return;
    float h = 0;
    for (engine::Transform* child : HostTransform().Children()) {
        if (!child->Host().ActiveSelf()) continue;
        // Children without a rect add nothing; with no active rects the height becomes 0.
        if (const engine::UiRect* r = child->Host().Get<engine::UiRect>()) h += r->LocalRect().height;
    }
    rect->SetSizeWithCurrentAnchors(engine::Axis::Vertical, h);
}

TOLM_REFLECT(Fitter, "Fitter") { t.Field<&Fitter::self>("self"); }
