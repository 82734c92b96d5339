#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

namespace engine {

TOLM_REFLECT(SceneObject, "engine.SceneObject") {
    // What authored calls (PersistentCalls) may do to an object.
    t.Method("SetActive", &SceneObject::SetActive, {"active"});
}

SceneObject::~SceneObject() {
    // Owns its children, its components and its transform. By now the World
    // has run the destruction callbacks and unlinked this object.
    if (m_transform) {
        for (Transform* child : m_transform->m_children) {
            child->m_parent = nullptr;
            delete &child->Host();
        }
        m_transform->m_children.clear();
    }
    for (Component* c : m_components) delete c;
    m_components.clear();
    delete m_transform;
}

void SceneObject::Layer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("SceneObject '" + m_name + "': layer must be 0..31, got " + std::to_string(layer));
        return;
    }
    m_layer = static_cast<std::uint8_t>(layer);
}

SceneObject* SceneObject::Parent() const {
    Transform* p = m_transform->Parent();
    return p ? &p->Host() : nullptr;
}

Scene* SceneObject::GetScene() const { return World::Current().SceneById(m_sceneId); }

void SceneObject::SetActive(bool active) {
    if (active == ActiveSelf()) return;
    if (active)
        m_flags |= kActiveSelf;
    else
        m_flags &= ~kActiveSelf;
    StructureChanged();
    SceneObject* parent = Parent();
    bool above = parent ? parent->ActiveInHierarchy() : m_sceneId != 0;
    World::Current().PropagateActive(*this, active && above);
}

Component* SceneObject::Add(const TypeInfo& type) { return World::Current().AddComponent(*this, type); }

}  // namespace engine
