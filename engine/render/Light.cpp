/*
 * Reflects a light's kind, colour and intensity by name, and enters the light in the current
 * world's RenderSystem on enable and takes it out again on disable.
 */
#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

TOLM_REFLECT_ENUM(LightKind, "LightKind") {
    e.Value("Directional", LightKind::Directional).Value("Ambient", LightKind::Ambient);
}

TOLM_REFLECT(Light, "Light") {
    t.Field<&Light::kind>("kind");
    t.Field<&Light::color>("color");
    t.Field<&Light::intensity>("intensity");
}

void Light::OnEnable() { RenderSystem::Of(World::Current()).Add(*this); }
void Light::OnDisable() { RenderSystem::Of(World::Current()).Remove(*this); }

}  // namespace engine
