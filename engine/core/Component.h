#pragma once
// Component: a behaviour attached to a scene object.
//
// Callbacks, and when the World calls them:
//   OnCreate        once: when the component is added to an active object,
//                   or at the first activation of its object; also inside
//                   Spawn for the copies that are active
//   OnEnable        each time it becomes enabled on an active object (right
//                   after OnCreate the first time)
//   OnFirstFrame    once, at the start of the first frame it is enabled in,
//                   before its first PhysicsStep and Update
//   PhysicsStep     every fixed physics step (0.02 s of game time)
//   Update          every frame
//   LateFrame       every frame, after every Update
//   OnDisable       each time it stops being enabled on an active object,
//                   and before OnDestroy
//   OnDestroy       once, when the destruction takes effect (only if
//                   OnCreate ran)
//   OnCollision* / OnTrigger*   from the physics world, after each step,
//                   to every component of an active object, enabled or not
//                   (a switched-off component still hears what touches it;
//                   only its per-frame and per-step callbacks stop)
//   OnQuit          once, when the application quits, before teardown
//   OnImmediateGui  every drawn frame, for immediate-mode drawing
//
// Within each step, components run by execution order (the class's
// executionOrder: −1100 for library singletons created at start-up, −1000
// for singletons, 0 otherwise), then by creation order. A callback that
// throws is logged and the others still run.

#include <cstdint>

#include "engine/core/ContentProblem.h"
#include "engine/core/Reflection.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;
class Routine;
class RoutineHandle;

class Component : public Object {
    TOLM_CLASS(Component, Object)
public:
    static constexpr bool kIsComponent = true;
    static constexpr int executionOrder = 0;

    Component();

    SceneObject& Host() const { return *m_host; }
    Transform& HostTransform() const;

    std::string_view Name() const override;
    void Name(std::string_view name) override;

    bool Enabled() const { return (m_flags & kEnabled) != 0; }
    void Enabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy.
    bool ActiveAndEnabled() const { return (m_flags & kEnableDelivered) != 0; }

    // Same as Host().Get<T>() and friends (SceneObject.h).
    template <class T>
    T* Get() const;

    // Checks content makes of its components beyond each field's own bounds
    // (a list that must not be empty, a place the object must have in the
    // hierarchy). Called for every component of a content file once the file
    // is built and its references resolved, before any callback; a problem
    // fails the file like a value of the wrong type, reported with the file
    // and the JSON path. `templateRoot`: the component's object is the root
    // of a template file (it gets its place when it is instanced).
    virtual void CheckAuthored(bool templateRoot, std::vector<ContentProblem>& problems) const {
        (void)templateRoot;
        (void)problems;
    }

    // Starts a routine hosted by this component: it runs at once up to its
    // first wait, then resumes each frame after Update until it ends, is
    // stopped, or this component is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void PhysicsStep() {}
    virtual void Update() {}
    virtual void LateFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionBegin(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionEnd(const Collision&) {}
    virtual void OnTriggerBegin(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerEnd(Collider&) {}
    virtual void OnQuit() {}
    virtual void OnImmediateGui() {}

private:
    friend class World;
    friend class SceneObject;
    friend struct ComponentMessages;

    // State bits in Object::m_flags above the base's byte.
    static constexpr std::uint32_t kEnabled = 1u << 8;
    static constexpr std::uint32_t kCreated = 1u << 9;           // OnCreate ran
    static constexpr std::uint32_t kEnableDelivered = 1u << 10;  // OnEnable ran, OnDisable not yet
    static constexpr std::uint32_t kFirstFrameDone = 1u << 11;
    static constexpr std::uint32_t kFirstFramePending = 1u << 12;
    static constexpr std::uint32_t kInLists = 1u << 13;  // in the World's per-frame lists

    SceneObject* m_host = nullptr;

    // Execution order, then creation order (generations only ever grow).
    std::uint64_t SortKey() const;
};

// Delivers physics messages to a component (used by the physics world), with
// the same exception guard as every other callback.
struct ComponentMessages {
    // Whether c hears physics messages now: its object is active in the
    // hierarchy, whether or not c itself is enabled.
    static bool Listens(const Component& c);
    static void CollisionBegin(Component& c, const Collision& collision);
    static void CollisionStay(Component& c, const Collision& collision);
    static void CollisionEnd(Component& c, const Collision& collision);
    static void TriggerBegin(Component& c, Collider& other);
    static void TriggerStay(Component& c, Collider& other);
    static void TriggerEnd(Component& c, Collider& other);

private:
    template <class F>
    static void Deliver(Component& c, const char* what, F&& f);
};

template <class T>
void ClassAccess::FillComponent(TypeInfo& info) {
    using Base = Component;
    std::uint32_t bits = 0;
    if (!std::is_same_v<decltype(&T::OnFirstFrame), void (Base::*)()>) bits |= kHasFirstFrame;
    if (!std::is_same_v<decltype(&T::PhysicsStep), void (Base::*)()>) bits |= kHasPhysicsStep;
    if (!std::is_same_v<decltype(&T::Update), void (Base::*)()>) bits |= kHasUpdate;
    if (!std::is_same_v<decltype(&T::LateFrame), void (Base::*)()>) bits |= kHasLateFrame;
    if (!std::is_same_v<decltype(&T::OnImmediateGui), void (Base::*)()>) bits |= kHasImmediateGui;
    SetComponentInfo(info, T::executionOrder, bits);
}

}  // namespace engine
