/*
 * Sets the texture offset each frame from the total game time instead of adding small steps, so no
 * error builds up.
 */
#include "player/ScrollMaterial.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

// A failed lookup is retried on the next call, so a renderer added later is picked up; only the
// error is limited to one.
engine::Renderer* ScrollMaterial::Renderer() {
    if (m_renderer == nullptr) {
        m_renderer = Host().Get<engine::Renderer>();
        if (m_renderer == nullptr && !m_reportedMissing) {
            m_reportedMissing = true;
            engine::Log::Error("ScrollMaterial on '" + std::string(Host().Name()) +
                               "' has no Renderer on its object: nothing scrolls");
        }
    }
    return m_renderer.Get();
}

void ScrollMaterial::Update() {
    if (engine::Renderer* r = Renderer())
        r->OwnMaterial().TextureOffset(engine::Material::kBaseMap, scrollSpeed * engine::Time::GameTime());
}

TOLM_REFLECT(ScrollMaterial, "ScrollMaterial") { t.Field<&ScrollMaterial::scrollSpeed>("scrollSpeed"); }
