#pragma once
// SceneObject: a named node of a scene, with a Transform and components.
//
// Activation: an object is active in the hierarchy when it and all its
// ancestors are active and it belongs to a loaded scene. Objects outside any
// scene (templates waiting to be spawned) are never active and get no
// callbacks. SetActive propagates in hierarchy order: depth first, parents
// before children, siblings in order; for each object, its components in the
// order they were added.
//
// Lookups follow the same order. Get<T> and friends match T and subclasses
// of T, and include the Transform (always the first component).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Scene;
class Transform;
class World;

class SceneObject : public Object {
    TOLM_CLASS(SceneObject, Object)
public:
    // Made by the World (CreateObject, Spawn), never through reflection.
    static constexpr bool kNoFactory = true;
    ~SceneObject() override;

    std::string_view Name() const override { return m_name; }
    void Name(std::string_view name) override { m_name = name; }

    // Physics layer, 0..31. Out-of-range values are refused with a warning.
    int Layer() const { return m_layer; }
    void Layer(int layer);

    bool ActiveSelf() const { return (m_flags & kActiveSelf) != 0; }
    bool ActiveInHierarchy() const { return (m_flags & kActiveInHierarchy) != 0; }
    void SetActive(bool active);

    Transform& GetTransform() const { return *m_transform; }
    SceneObject* Parent() const;
    // The scene this object belongs to, or nullptr for a template.
    Scene* GetScene() const;

    // Adds a new component of type T (a reflected, non-Transform class).
    template <class T>
    T* Add();
    // Adds a component by class; nullptr (and an error) for an abstract or
    // non-component class.
    Component* Add(const TypeInfo& type);

    template <class T>
    T* Get() const;
    template <class T>
    std::vector<T*> GetAll() const;
    // This object, then its ancestors.
    template <class T>
    T* GetInParents() const;
    // This object, then its descendants depth first; inactive objects are
    // skipped unless includeInactive.
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetAllInChildren(bool includeInactive = false) const;

    // Components in the order added (the Transform not included).
    const std::vector<Component*>& Components() const { return m_components; }

    // Grows whenever the shape of any hierarchy changes: an object made,
    // attached, moved to another parent or sibling place, activated or
    // deactivated (itself or through an ancestor), or destroyed; a component
    // added, removed, enabled or disabled. Process-wide, main thread. Caches
    // of a walk over a hierarchy keep the value they were built at and are
    // rebuilt when it moved on; field values (poses, sizes) do not move it.
    // Cost: a load.
    static std::uint64_t StructureGeneration() { return s_structureGeneration; }

protected:
    SceneObject() = default;

private:
    friend class World;
    friend class Transform;
    friend class Component;

    static void StructureChanged() { ++s_structureGeneration; }
    inline static std::uint64_t s_structureGeneration = 1;

    static constexpr std::uint32_t kActiveSelf = 1u << 8;
    static constexpr std::uint32_t kActiveInHierarchy = 1u << 9;

    template <class T>
    static T* Match(Component* c) {
        return dynamic_cast<T*>(c);
    }
    template <class T>
    T* FindOwn() const;
    template <class T>
    void CollectOwn(std::vector<T*>& out) const;
    template <class T>
    T* FindInChildren(bool includeInactive) const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    std::uint8_t m_layer = 0;
    std::uint16_t m_sceneId = 0;  // 0: no scene (a template)
    std::string m_name;
    std::vector<Component*> m_components;
    Transform* m_transform = nullptr;
};

}  // namespace engine
