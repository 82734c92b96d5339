#pragma once
// ScrollMaterial: scrolls the base texture of its renderer's material: the
// offset is scrollSpeed × the game time since start, so it grows without
// bound and the repeating texture wraps. It writes the renderer's own copy
// of the material (Renderer::OwnMaterial), never the shared one, so other
// renderers using that material stay still.

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class Renderer;
}

class ScrollMaterial : public engine::Component {
    TOLM_CLASS(ScrollMaterial, engine::Component)
public:
    // Texture offset per second of game time (texture units).
    engine::Vector2 scrollSpeed{0, -1};

    // The renderer on this object, looked up on first use and cached;
    // nullptr (logged once) when the object has none.
    engine::Renderer* Renderer();

protected:
    void Update() override;

private:
    engine::Ref<engine::Renderer> m_renderer;
    bool m_reportedMissing = false;
};
