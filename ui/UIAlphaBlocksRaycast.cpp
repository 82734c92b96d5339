/*
 * Each frame the group on the same object is polled, and a change in its alpha decides whether it
 * blocks raycasts.
 */
#include "ui/UIAlphaBlocksRaycast.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiGroup.h"

engine::UiGroup* UIAlphaBlocksRaycast::UiGroup() {
    // A failed lookup is tried again on the next call, so a group added later is still found.
    if (m_uiGroup == nullptr) {
        m_uiGroup = Host().Get<engine::UiGroup>();
        if (m_uiGroup == nullptr && !m_reportedMissing) {
            m_reportedMissing = true;
            engine::Log::Error("UIAlphaBlocksRaycast on '" + std::string(Host().Name()) +
                               "' has no UiGroup on its object: nothing to unblock");
        }
    }
    return m_uiGroup.Get();
}

void UIAlphaBlocksRaycast::Update() {
    engine::UiGroup* group = UiGroup();
    // Exact comparison works because alpha is a plain copy of the group's value.
    if (!group || group->alpha == alpha) return;
    alpha = group->alpha;
    group->blocksRaycasts = alpha > 0;
}

TOLM_REFLECT(UIAlphaBlocksRaycast, "UIAlphaBlocksRaycast") {
    t.Field<&UIAlphaBlocksRaycast::alpha>("alpha", engine::kSerializedField);
}
