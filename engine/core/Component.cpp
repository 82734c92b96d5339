/*
 * Keeps a component's enabled state and passes its routines and physics messages to the current
 * World. Flag bits record both what was asked for and which callbacks have been delivered, and
 * Enabled compares the two to decide what to send.
 */
#include "engine/core/Component.h"

#include "engine/core/World.h"

namespace engine {

TOLM_REFLECT(Component, "engine.Component") {
    t.Method("Enabled", static_cast<void (Component::*)(bool)>(&Component::Enabled), {"enabled"});
}

Component::Component() { m_flags |= kEnabled; }

// Needs a host, unlike Name, which copes with none.
Transform& Component::HostTransform() const { return m_host->GetTransform(); }

std::string_view Component::Name() const { return m_host ? m_host->Name() : std::string_view(); }

void Component::Name(std::string_view name) {
    if (m_host) m_host->Name(name);
}

// Puts execution order in the high 32 bits and the instance id in the low 32. Adding 0x80000000
// makes negative orders sort first as unsigned numbers: -1000 becomes 0x7FFFFC18, below 0x80000000
// for order 0.
std::uint64_t Component::SortKey() const {
    auto order = static_cast<std::uint32_t>(static_cast<std::int64_t>(GetType().ExecutionOrder()) + 0x80000000LL);
    return (std::uint64_t(order) << 32) | static_cast<std::uint32_t>(InstanceId());
}

void Component::Enabled(bool enabled) {
    if (enabled == Enabled()) return;
    if (enabled)
        m_flags |= kEnabled;
    else
        m_flags &= ~kEnabled;
    SceneObject::StructureChanged();
    // On an inactive object, or before OnCreate, only the flag changes and no callback is sent
    // from here.
    if (!m_host || !m_host->ActiveInHierarchy() || !(m_flags & kCreated)) return;
    World& world = World::Current();
    // Testing what was delivered keeps the callbacks paired: no second OnEnable without an
    // OnDisable between, and no OnDisable without an OnEnable.
    if (enabled && !(m_flags & kEnableDelivered))
        world.DeliverEnable(*this);
    else if (!enabled && (m_flags & kEnableDelivered))
        world.DeliverDisable(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return World::Current().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(const RoutineHandle& handle) { World::Current().StopRoutine(handle); }
void Component::StopAllRoutines() { World::Current().StopRoutines(*this); }

// Physics messages go through the same guard as every callback, so the world
// is locked while they run.
template <class F>
void ComponentMessages::Deliver(Component& c, const char* what, F&& f) {
    World::Current().Guard(c, what, std::forward<F>(f));
}

// Requires kCreated, so that no physics message arrives before OnCreate.
bool ComponentMessages::Listens(const Component& c) {
    return (c.m_flags & Component::kCreated) && c.m_host && c.m_host->ActiveInHierarchy();
}

// The senders do not test Listens themselves; that is left to the caller. The lambda is written
// here because the On... callbacks are protected and this struct is a friend.
void ComponentMessages::CollisionBegin(Component& c, const Collision& collision) {
    Deliver(c, "OnCollisionBegin", [&] { c.OnCollisionBegin(collision); });
}
void ComponentMessages::CollisionStay(Component& c, const Collision& collision) {
    Deliver(c, "OnCollisionStay", [&] { c.OnCollisionStay(collision); });
}
void ComponentMessages::CollisionEnd(Component& c, const Collision& collision) {
    Deliver(c, "OnCollisionEnd", [&] { c.OnCollisionEnd(collision); });
}
void ComponentMessages::TriggerBegin(Component& c, Collider& other) {
    Deliver(c, "OnTriggerBegin", [&] { c.OnTriggerBegin(other); });
}
void ComponentMessages::TriggerStay(Component& c, Collider& other) {
    Deliver(c, "OnTriggerStay", [&] { c.OnTriggerStay(other); });
}
void ComponentMessages::TriggerEnd(Component& c, Collider& other) {
    Deliver(c, "OnTriggerEnd", [&] { c.OnTriggerEnd(other); });
}

}  // namespace engine
