/*
 * Finds components by type in the object tree, makes assets and per-World services, and runs
 * component callbacks so that one that throws does not stop the rest. A lookup on one object goes
 * through FindOwn or CollectOwn; the parent and child searches repeat these along the tree, and
 * World's finds call them from the ForEachObject walk. Guard and Run hold m_lock up while
 * component code runs, and Run also marks its list as iterating until the outermost pass ends.
 */
#pragma once
// Template definitions behind World.h and SceneObject.h. Included at the end
// of World.h.

#include <exception>
#include <string>

namespace engine {

// --- SceneObject lookups ------------------------------------------------------

template <class T>
T* SceneObject::Add() {
    static_assert(std::is_base_of_v<Component, T>, "only components can be added");
    static_assert(!std::is_base_of_v<Transform, T>, "a scene object has exactly one transform");
    // A class without its own macros would inherit its base's ReflectedClass and StaticType. The
    // comparison stops that at compile time, since the base's type would be added and then cast to
    // T.
    static_assert(std::is_same_v<typename T::ReflectedClass, T>, "the class needs TOLM_CLASS and TOLM_REFLECT");
    return static_cast<T*>(Add(T::StaticType()));
}

// The transform is held apart from m_components and is tried first, so when it matches T it wins
// over the rest. Null when nothing matches.
template <class T>
T* SceneObject::FindOwn() const {
    if (auto* t = Match<T>(m_transform)) return t;
    for (Component* c : m_components)
        if (auto* t = Match<T>(c)) return t;
    return nullptr;
}

// Appends without clearing, so a walk over many objects can gather into one vector. The order is
// the same as in FindOwn.
template <class T>
void SceneObject::CollectOwn(std::vector<T*>& out) const {
    if (auto* t = Match<T>(m_transform)) out.push_back(t);
    for (Component* c : m_components)
        if (auto* t = Match<T>(c)) out.push_back(t);
}

template <class T>
T* SceneObject::Get() const {
    return FindOwn<T>();
}

template <class T>
std::vector<T*> SceneObject::GetAll() const {
    std::vector<T*> out;
    CollectOwn(out);
    return out;
}

template <class T>
T* SceneObject::GetInParents() const {
    // The walk starts at this object, so its own component wins over a parent's. Active state is
    // not looked at.
    for (const SceneObject* o = this; o; o = o->Parent())
        if (T* t = o->FindOwn<T>()) return t;
    return nullptr;
}

template <class T>
T* SceneObject::FindInChildren(bool includeInactive) const {
    // Tested again at each level, so an inactive object hides everything below it. The search is
    // depth first: all of the first child's subtree comes before the second child.
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = FindOwn<T>()) return t;
    for (Transform* child : m_transform->Children())
        if (T* t = child->Host().FindInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetInChildren(bool includeInactive) const {
    return FindInChildren<T>(includeInactive);
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    CollectOwn(out);
    for (Transform* child : m_transform->Children()) child->Host().CollectInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::GetAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T>
T* Component::Get() const {
    return m_host->Get<T>();
}

// --- World --------------------------------------------------------------------

template <class T>
T& World::CreateAsset(std::string_view name) {
    static_assert(!std::is_base_of_v<SceneObject, T> && !std::is_base_of_v<Component, T>,
                  "scene objects and components are made with CreateObject and Add");
    T* asset = new T();
    // An empty name leaves whatever name the constructor gave.
    if (!name.empty()) asset->Name(name);
    return *asset;
}

template <class T>
T* World::Spawn(const T& component, SceneObject* parent, std::optional<Vector3> position,
                std::optional<Quaternion> rotation, bool keepWorldPose) {
    // The component's object is copied (with what is below it), not the
    // whole hierarchy above it; the copy's component at the same index is it.
    const SceneObject& host = component.Host();
    SceneObject* copy = Spawn(host, parent, position, rotation, keepWorldPose);
    if (!copy) return nullptr;
    // The transform is not among Components(), so the index search below would miss it.
    if constexpr (std::is_base_of_v<Transform, T>) {
        return static_cast<T*>(&copy->GetTransform());
    } else {
        const auto& own = host.Components();
        // Compared by address, not by type, so with two components of one type the right copy
        // comes back: the one at index 2 of the host gives index 2 of the copy.
        for (std::size_t i = 0; i < own.size(); ++i)
            if (own[i] == &component) return static_cast<T*>(copy->Components()[i]);
        return nullptr;
    }
}

// Only looks: null when the service has not been made yet, where Service would make it.
template <class T>
T* World::FindService() const {
    for (const auto& [key, service] : m_services)
        if (key == ServiceKey<T>()) return static_cast<T*>(service.get());
    return nullptr;
}

template <class T>
T& World::Service() {
    static_assert(std::is_base_of_v<WorldService, T>, "a service derives from WorldService");
    if (T* found = FindService<T>()) return *found;
    World* previous = s_current;
    MakeCurrent();  // whatever the service makes belongs to this World
    // The service is listed only after its constructor returns, so that constructor must not ask
    // for its own type: FindService would not see it yet.
    auto made = std::unique_ptr<WorldService>(new T(*this));
    T& service = static_cast<T&>(*made);
    m_services.emplace_back(ServiceKey<T>(), std::move(made));
    // The caller's World is put back. If none was current before, this one stays current.
    if (previous && previous != this) previous->MakeCurrent();
    return service;
}

// Calls fn on each object reached until fn returns false, which ends the walk over all scenes. The
// stack holds plain pointers, so fn must not free an object still waiting on it.
template <class F>
void World::ForEachObject(F&& fn, bool includeInactive) const {
    // Depth first with an explicit stack; children are visited in order.
    std::vector<SceneObject*> stack;
    for (Scene* scene : LoadedScenes()) {
        const auto& roots = scene->Roots();
        // Pushed last to first because the stack pops from the back: roots A, B go in as B, A, and
        // A is visited first.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            // Skipping before the children are pushed leaves out the whole subtree.
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            if (!fn(*o)) return;
            // Read after fn has run, so children it attaches to this object are visited too.
            const auto& children = o->GetTransform().Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->Host());
        }
    }
}

template <class T>
T* World::FindFirst() const {
    T* found = nullptr;
    // The walk goes on while found is null, so found holds either the first match or null from the
    // last object.
    ForEachObject([&](SceneObject& o) {
        found = o.Get<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> World::FindAll() const {
    std::vector<T*> out;
    ForEachObject([&](SceneObject& o) {
        o.CollectOwn(out);
        return true;
    });
    return out;
}

// Whatever f throws is logged and swallowed, so m_lock comes back down and the caller carries on.
template <class F>
void World::Guard(Component& c, const char* what, F&& f) {
    ++m_lock;
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(e, std::string(what) + " of " + std::string(c.GetType().Name()) + " on '" +
                                  std::string(c.Name()) + "'");
    } catch (...) {
        Log::Exception(std::string(what) + " of " + std::string(c.GetType().Name()) + " on '" + std::string(c.Name()) +
                       "': unknown exception");
    }
    --m_lock;
}

template <void (Component::*Fn)()>
void World::Run(CallbackList& list, const char* what) {
    ++list.iterating;
    ++m_lock;
    // Entries added meanwhile wait in `pending`, so the vector stays put.
    const std::size_t n = list.items.size();
    // The try sits inside the loop so that one failing component does not keep the later ones from
    // their call.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list.items[i].component;
        // A slot may hold no component; it is passed over, not erased, so the indices of the
        // others hold during the pass.
        if (!c) continue;
        try {
            (c->*Fn)();
        } catch (const std::exception& e) {
            Log::Exception(e, std::string(what) + " of " + std::string(c->GetType().Name()) + " on '" +
                                      std::string(c->Name()) + "'");
        } catch (...) {
            Log::Exception(std::string(what) + " of " + std::string(c->GetType().Name()) + " on '" +
                           std::string(c->Name()) + "': unknown exception");
        }
    }
    --m_lock;
    // A callback can run the same list again. The inner pass takes iterating from 2 to 1 and
    // leaves the list alone; only the outer one, going from 1 to 0, settles it.
    if (--list.iterating == 0) list.Settle();
}

}  // namespace engine
