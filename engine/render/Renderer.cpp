/*
 * Resolves which material a renderer draws with, a private clone made on demand or the shared one,
 * and keeps the renderer registered with the current World's RenderSystem from enable to disable.
 */
#include "engine/render/Renderer.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

TOLM_REFLECT(Renderer, "Renderer") {
    t.Field<&Renderer::mesh>("mesh");
    t.Field<&Renderer::material>("material");
}

void Renderer::SetMaterial(Material* given) {
    material = given;
    // DrawnMaterial prefers the copy, so one left here would hide the new material.
    DropOwn();
}

Material& Renderer::OwnMaterial() {
    if (Material* own = m_own.Get()) return *own;
    World& world = World::Current();
    Material* copy = nullptr;
    if (Material* shared = material.Get()) copy = world.Clone(*shared);
    // With no material given, or no clone made, a new default one is used.
    if (!copy) copy = &world.CreateAsset<Material>();
    copy->Name(std::string(Host().Name()) + " (own material)");
    m_own = copy;
    return *copy;
}

Material* Renderer::DrawnMaterial() const {
    if (Material* own = m_own.Get()) return own;
    return material.Get();
}

void Renderer::DropOwn() {
    if (Material* own = m_own.Get()) World::Current().Destroy(own);
    m_own = nullptr;
}

void Renderer::OnEnable() { RenderSystem::Of(World::Current()).Add(*this); }
void Renderer::OnDisable() { RenderSystem::Of(World::Current()).Remove(*this); }
void Renderer::OnDestroy() { DropOwn(); }

}  // namespace engine
