#pragma once
// ObjectPooler: recycles copies of object templates instead of creating and
// destroying them.
//
//     Bullet* b = ObjectPooler::TakeFromPool(bulletTemplate, muzzle, rotation);
//     ...
//     ObjectPooler::ReturnToPool(b, 2.0f);  // back to the pool in 2 s
//
// Per template the pooler keeps a queue of idle instances and a list of
// instances in use. An idle instance is inactive and sits under the
// template's holder object (a child of the pooler's object, named
// "[n] <template name>" where n counts the template's instances); an
// instance in use has been handed out by TakeFromPool and not returned yet.
//
// All state is static and shared by the whole process; the pooler component
// is only the host of the holder objects and of the delayed returns. Its
// object survives scene loads, and so do the holders with their idle
// instances. Maps are keyed by object identity and walked in insertion order.
//
// Instances destroyed by someone else (a scene unload, a destroyed parent)
// are dropped from the collections as they are met, so a pool never hands
// out a dead instance; a holder destroyed the same way is made again.
//
// Failures log and return none; nothing throws. Main thread only.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace PellkinTools::Core::DesignPatterns {

class ObjectPooler : public engine::Component {
    TOLM_CLASS(ObjectPooler, engine::Component)
public:
    // The name of the object Instance() makes when no pooler exists.
    static constexpr const char* kObjectName = "RoroRoduz (Singleton)";

    // The pooler component: the stored one while it lives, otherwise the
    // first ObjectPooler in the loaded scenes, otherwise a new one on a new
    // object named kObjectName. Its object is kept alive across scene loads
    // (when it is a root). Never nullptr while a World exists.
    static ObjectPooler* Instance();

    // Makes an empty pool for tmpl, with its holder object. A template that
    // already has a pool keeps it (an error is logged); a missing template
    // logs an error.
    static void CreatePool(const engine::SceneObject* tmpl);

    // Only when tmpl has no pool yet: creates it with `size` idle instances.
    // When the pool exists nothing happens: this never grows or shrinks a
    // pool. A negative size counts as 0 (with a warning). The component
    // overload uses the object it sits on. Cost: `size` spawns.
    static void SetPoolSize(const engine::SceneObject* tmpl, int size);
    static void SetPoolSize(const engine::Component* component, int size);

    // A new inactive copy of tmpl under its holder object, which is renamed
    // "[n] <template name>" (n: every instance of the template, this one
    // included). The copy is in neither collection: the caller files it.
    // nullptr (and an error) when tmpl is missing or has no pool.
    static engine::SceneObject* CreatePooledObject(const engine::SceneObject* tmpl);

    // Hands out an instance of the template `original` sits on (original may
    // also be the template object itself, T = SceneObject): the oldest idle
    // instance, or a new one when none is idle; the pool is created on first
    // use. The instance is recorded as in use, placed, and then activated,
    // so its enable callbacks see the final pose. Returns the instance's
    // counterpart of `original` (same component slot), or nullptr with an
    // error when original is missing or no instance could be made.
    //
    // Placement, as for a fresh copy of the template:
    //   (original)                      a root of the pooler's scene (kept
    //                                   alive), with the template's local pose
    //   (original, parent)              under parent, the template's local pose
    //   (original, position, rotation)  a root with that world pose
    //   (original, position, rotation, parent)  under parent, that world pose
    // The local scale is always the template's. Other state of a recycled
    // instance is as it was left: reset it in the instance's OnEnable.
    template <class T>
    static T* TakeFromPool(const T* original);
    template <class T>
    static T* TakeFromPool(const T* original, engine::Transform* parent);
    template <class T>
    static T* TakeFromPool(const T* original, const engine::Vector3& position, const engine::Quaternion& rotation);
    template <class T>
    static T* TakeFromPool(const T* original, const engine::Vector3& position, const engine::Quaternion& rotation,
                           engine::Transform* parent);

    // Returns an instance in use to its template's idle queue: it is
    // deactivated and put back under the holder. A pending delayed return of
    // it is cancelled. A missing object logs "The object you want to destroy
    // is null"; an object already idle in its pool (returned twice, or from
    // its own disable callback) stays there with a warning; an object no
    // pool handed out is destroyed with an error.
    // The component overload returns the object the component sits on.
    // Cost: a walk over the in-use lists.
    static void ReturnToPool(engine::SceneObject* object);
    static void ReturnToPool(engine::Component* component);
    static void ReturnToPool(std::nullptr_t) { ReturnToPool(static_cast<engine::SceneObject*>(nullptr)); }
    template <class T>
    static void ReturnToPool(const engine::Ref<T>& object) {
        ReturnToPool(object.Get());
    }

    // Returns the object after t seconds of game time (slowed and paused by
    // the time scale), through a routine of the pooler component; a t that
    // is not positive (or not a number) means the next frame. A later
    // immediate return cancels it; a second delayed return of the same
    // object replaces the first, so the object goes back t seconds after
    // the latest call. A missing object logs the null error at once, and so
    // does the return of an object destroyed while it waited.
    static void ReturnToPool(engine::SceneObject* object, float t);
    static void ReturnToPool(engine::Component* component, float t);

    // Returns every in-use instance of tmpl, the last listed first. A
    // template without a pool logs a warning.
    static void ReleasePoolObjects(const engine::SceneObject* tmpl);
    static void ReleasePoolObjects(const engine::Component* component);
    // ReleasePoolObjects for every pool, in the order the pools were made.
    static void ReleaseAllPoolsObjects();
    // Forgets every pool and the pooler, without touching their objects:
    // done when the last World ends, so the next World starts with none.
    static void ForgetAll();

    // --- inspection (tests, tools) ---
    // Whether tmpl has a pool.
    static bool HasPool(const engine::SceneObject* tmpl);
    // Live idle instances of tmpl, oldest first (the next handed out first).
    static std::vector<engine::SceneObject*> IdleInstances(const engine::SceneObject* tmpl);
    // Live instances of tmpl in use, in the order handed out.
    static std::vector<engine::SceneObject*> InUseInstances(const engine::SceneObject* tmpl);
    // The holder object of tmpl's pool, or nullptr.
    static engine::SceneObject* Holder(const engine::SceneObject* tmpl);
    // Whether a delayed return of object is waiting.
    static bool ReturnPending(const engine::SceneObject* object);

protected:
    void OnDestroy() override;

private:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    // A map keyed by object identity (the handle, alive or not) that walks
    // in insertion order.
    template <class V>
    struct IdentityMap {
        std::vector<std::pair<ObjectRef, V>> entries;
        std::unordered_map<std::uint64_t, std::size_t> index;

        V* Find(std::uint64_t id) {
            auto it = index.find(id);
            return it == index.end() ? nullptr : &entries[it->second].second;
        }
        V* Find(const engine::SceneObject* key) { return key ? Find(KeyOf(key).Id()) : nullptr; }
        V& Add(const ObjectRef& ref, V value) {
            index.emplace(ref.Id(), entries.size());
            entries.emplace_back(ref, std::move(value));
            return entries.back().second;
        }
        // Drops the entries whose keys are in `ids`, keeping the order.
        void Erase(const std::vector<std::uint64_t>& ids) {
            std::erase_if(entries,
                          [&](const auto& e) { return std::find(ids.begin(), ids.end(), e.first.Id()) != ids.end(); });
            index.clear();
            for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].first.Id(), i);
        }
    };
    static ObjectRef KeyOf(const engine::SceneObject* o) { return ObjectRef(const_cast<engine::SceneObject*>(o)); }

    struct PendingReturn {
        engine::RoutineHandle routine;
        std::uint64_t token = 0;
    };

    // Idle instances of each template.
    static inline IdentityMap<std::deque<ObjectRef>> pools;
    // Instances handed out and not yet returned.
    static inline IdentityMap<std::vector<ObjectRef>> inUse;
    // The holder object of each template's idle instances.
    static inline IdentityMap<engine::Ref<engine::Transform>> poolsParent;
    // Delayed returns not yet performed, at most one per object (by handle).
    static inline std::unordered_map<std::uint64_t, PendingReturn> pendingReturnByObject;
    static inline std::uint64_t s_lastToken = 0;
    // The pooler component.
    static inline engine::Ref<ObjectPooler> instance;

    static engine::Routine DelayedReturn(ObjectRef object, float t, std::uint64_t token);
    // The holder of tmpl's pool, made again when it was destroyed.
    static engine::Transform* HolderOf(const ObjectRef& tmpl);
    // Releases the pool under the template handle `tmpl`.
    static void Release(const ObjectRef& tmpl);
    // Whether object waits idle in some pool.
    static bool IsIdle(const engine::SceneObject& object);
    static void PruneIdle(std::deque<ObjectRef>& queue);
    static void PruneInUse(std::vector<ObjectRef>& list);
    // Forgets pools whose template and instances are all gone (a previous
    // World's) and the routines of a pooler that is gone.
    static void ForgetDead();

    // The non-template part of TakeFromPool: an active, placed instance of
    // tmpl recorded as in use, or nullptr.
    static engine::SceneObject* Take(const engine::SceneObject& tmpl, engine::Transform* parent,
                                     const std::optional<engine::Vector3>& position,
                                     const std::optional<engine::Quaternion>& rotation);
    static void Unnamed(const char* operation);

    template <class T>
    static const engine::SceneObject* TemplateOf(const T* original) {
        if constexpr (std::is_base_of_v<engine::SceneObject, T>)
            return original;
        else
            return original ? &original->Host() : nullptr;
    }
    template <class T>
    static T* Counterpart(const T* original, engine::SceneObject* instance);
    template <class T>
    static T* TakeAs(const T* original, engine::Transform* parent, const std::optional<engine::Vector3>& position,
                     const std::optional<engine::Quaternion>& rotation);
};

// --- template definitions -----------------------------------------------------

template <class T>
T* ObjectPooler::Counterpart(const T* original, engine::SceneObject* instance) {
    if (!instance) return nullptr;
    if constexpr (std::is_base_of_v<engine::SceneObject, T>) {
        return instance;
    } else if constexpr (std::is_base_of_v<engine::Transform, T>) {
        return dynamic_cast<T*>(&instance->GetTransform());
    } else {
        // The instance's component in the same slot, unless components were
        // added or removed since: then the first of the type.
        const auto& own = original->Host().Components();
        const auto& theirs = instance->Components();
        for (std::size_t i = 0; i < own.size() && i < theirs.size(); ++i)
            if (own[i] == original)
                if (T* t = dynamic_cast<T*>(theirs[i])) return t;
        return instance->template Get<T>();
    }
}

template <class T>
T* ObjectPooler::TakeAs(const T* original, engine::Transform* parent, const std::optional<engine::Vector3>& position,
                        const std::optional<engine::Quaternion>& rotation) {
    const engine::SceneObject* tmpl = TemplateOf(original);
    if (!tmpl) {
        Unnamed("TakeFromPool");
        return nullptr;
    }
    return Counterpart(original, Take(*tmpl, parent, position, rotation));
}

template <class T>
T* ObjectPooler::TakeFromPool(const T* original) {
    return TakeAs(original, nullptr, std::nullopt, std::nullopt);
}
template <class T>
T* ObjectPooler::TakeFromPool(const T* original, engine::Transform* parent) {
    return TakeAs(original, parent, std::nullopt, std::nullopt);
}
template <class T>
T* ObjectPooler::TakeFromPool(const T* original, const engine::Vector3& position, const engine::Quaternion& rotation) {
    return TakeAs(original, nullptr, position, rotation);
}
template <class T>
T* ObjectPooler::TakeFromPool(const T* original, const engine::Vector3& position, const engine::Quaternion& rotation,
                              engine::Transform* parent) {
    return TakeAs(original, parent, position, rotation);
}

}  // namespace PellkinTools::Core::DesignPatterns
