/*
 * Reflects the body's tunable fields and carries out its runtime calls, acting on the Bullet body
 * held in m_body and on the object's transform. Enabling registers the component with the current
 * World's PhysicsWorld; disabling or destruction takes it out again. Calls that take a velocity,
 * force or pose first pass Refuse, then change Bullet at once or go through PushPose. Before there
 * is a Bullet body, velocities read as zero and forces are dropped, while poses still reach the
 * transform.
 */
#include "engine/physics/RigidBody.h"

#include "engine/content/FieldCheck.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

TOLM_REFLECT_RECORD(AxisLock, "engine.AxisLock") {
    r.Field<&AxisLock::x>("x");
    r.Field<&AxisLock::y>("y");
    r.Field<&AxisLock::z>("z");
}

TOLM_REFLECT(RigidBody, "engine.RigidBody") {
    t.Field<&RigidBody::mass>("mass").Tag(MustBePositive());
    t.Field<&RigidBody::drag>("drag").Tag(MustBeNonNegative());
    t.Field<&RigidBody::angularDrag>("angularDrag").Tag(MustBeNonNegative());
    t.Field<&RigidBody::maxAngularVelocity>("maxAngularVelocity").Tag(MustBeNonNegative());
    t.Field<&RigidBody::useGravity>("useGravity");
    t.Field<&RigidBody::isKinematic>("isKinematic");
    t.Field<&RigidBody::lockPosition>("lockPosition");
    t.Field<&RigidBody::lockRotation>("lockRotation");
}

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    // PhysicsWorld lists bodies by raw pointer, so a body still registered must leave before its
    // memory goes.
    if (m_world) m_world->RemoveBody(*this);
}

void RigidBody::OnEnable() { PhysicsWorld::Of(World::Current()).AddBody(*this); }

void RigidBody::OnDisable() {
    if (m_world) m_world->RemoveBody(*this);
}

// Returns true when the caller must stop. A finite call clears the bit and so re-arms the warning:
// NaN, NaN, finite, NaN logs twice. Linear and angular velocity share one bit.
bool RigidBody::Refuse(bool finite, WarnBit bit, const char* what) {
    if (finite) {
        m_warned &= static_cast<std::uint8_t>(~bit);
        return false;
    }
    if (!(m_warned & bit)) {
        m_warned |= bit;
        Log::Warning("RigidBody on '" + std::string(Name()) + "': refused a non-finite " + what +
                     "; the body keeps its last finite state");
    }
    return true;
}

Vector3 RigidBody::Velocity() const { return m_body ? FromBt(m_body->getLinearVelocity()) : Vector3(); }

void RigidBody::Velocity(const Vector3& v) {
    // Refuse runs before the null check, so the warning state is kept up to date even without a
    // Bullet body.
    if (Refuse(IsFinite(v), kWarnVelocity, "velocity") || !m_body) return;
    m_body->setLinearVelocity(ToBt(v));
    m_body->activate();
}

Vector3 RigidBody::AngularVelocity() const { return m_body ? FromBt(m_body->getAngularVelocity()) : Vector3(); }

void RigidBody::AngularVelocity(const Vector3& w) {
    if (Refuse(IsFinite(w), kWarnVelocity, "angular velocity") || !m_body) return;
    m_body->setAngularVelocity(ToBt(w));
    m_body->activate();
}

void RigidBody::AddForce(const Vector3& force, ForceKind kind) {
    if (Refuse(IsFinite(force), kWarnForce, "force")) return;
    ApplyImpulseOrForce(force, nullptr, kind);
}

void RigidBody::AddForceAtPoint(const Vector3& force, const Vector3& point, ForceKind kind) {
    if (Refuse(IsFinite(force) && IsFinite(point), kWarnForce, "force")) return;
    ApplyImpulseOrForce(force, &point, kind);
}

void RigidBody::ApplyImpulseOrForce(const Vector3& force, const Vector3* point, ForceKind kind) {
    if (!m_body || isKinematic) return;
    // The mass and inertia a just-added body will have must be in place first.
    if (m_world) m_world->FlushStructure();
    // isKinematic is only the requested mode; this asks what Bullet holds after the flush.
    if (m_body->isStaticOrKinematicObject()) return;
    btVector3 f = ToBt(force);
    // The offset is relative to the centre of mass; zero gives no torque.
    btVector3 at = point ? ToBt(*point) - m_body->getCenterOfMassPosition() : btVector3(0, 0, 0);
    // Recovers the mass from its inverse. With an inverse of 0.5, m is 2, so an Acceleration of 3
    // is applied as a force of 6. A zero inverse gives 0 rather than a division by zero.
    btScalar m = m_body->getInvMass() > 0 ? 1 / m_body->getInvMass() : 0;
    // Bullet accumulates forces for the next step, whereas impulses change the velocity
    // immediately.
    switch (kind) {
    case ForceKind::Force:
        m_body->applyForce(f, at);
        break;
    case ForceKind::Acceleration:
        m_body->applyForce(f * m, at);
        break;
    case ForceKind::Impulse:
        m_body->applyImpulse(f, at);
        break;
    case ForceKind::VelocityChange:
        m_body->applyImpulse(f * m, at);
        break;
    }
    m_body->activate();
}

Vector3 RigidBody::Position() const {
    // In the world the simulated pose wins, so a transform written by code shows here only once it
    // has been pushed to the body.
    if (m_body && m_inWorld) return FromBt(m_world->ObjectPose(*this).getOrigin());
    return HostTransform().Position();
}

Quaternion RigidBody::Rotation() const {
    if (m_body && m_inWorld) return FromBt(m_world->ObjectPose(*this).getRotation());
    return HostTransform().Rotation();
}

void RigidBody::Position(const Vector3& p) {
    if (Refuse(IsFinite(p), kWarnPose, "position")) return;
    HostTransform().Position(p);
    // The transform is written first because the pushed matrix is read back from it.
    if (m_world && m_inWorld) m_world->PushPose(*this, HostTransform().LocalToWorld(), true);
}

void RigidBody::Rotation(const Quaternion& q) {
    if (Refuse(IsFinite(q), kWarnPose, "rotation")) return;
    HostTransform().Rotation(q);
    if (m_world && m_inWorld) m_world->PushPose(*this, HostTransform().LocalToWorld(), true);
}

void RigidBody::Move(const Vector3& position, const Quaternion& rotation) {
    if (Refuse(IsFinite(position) && IsFinite(rotation), kWarnPose, "pose")) return;
    // Written to the transform, a kinematic body reaches it in the next step;
    // a dynamic one is teleported there.
    HostTransform().SetPositionAndRotation(position, rotation);
    if (!isKinematic && m_world && m_inWorld) m_world->PushPose(*this, HostTransform().LocalToWorld(), true);
}

bool RigidBody::Sleeping() const { return m_body && m_body->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::Sleep() {
    if (!m_body || m_body->isStaticOrKinematicObject()) return;
    // Bullet keeps a sleeping body's velocity, so without zeroing it the old motion would resume
    // on waking.
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::Wake() {
    // The forced activate skips Bullet's own static and kinematic test, hence the check here.
    if (m_body && !m_body->isStaticOrKinematicObject()) m_body->activate(true);
}

}  // namespace engine
