#pragma once
// UIAlphaBlocksRaycast: a UI group stops catching pointers while it is fully
// transparent, and catches them again as soon as it shows at all. Checked
// every frame; the group's flag is written only when its alpha changed
// (and always on the first frame).

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UiGroup;
}

class UIAlphaBlocksRaycast : public engine::Component {
    TOLM_CLASS(UIAlphaBlocksRaycast, engine::Component)
public:
    // The UiGroup on this object, looked up on first use and cached;
    // nullptr (logged once) when the object has none.
    engine::UiGroup* UiGroup();

    // The last alpha seen; −1 so that the first frame always applies.
    float alpha = -1;

protected:
    void Update() override;

private:
    engine::Ref<engine::UiGroup> m_uiGroup;
    bool m_reportedMissing = false;
};
