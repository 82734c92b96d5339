#pragma once
// RigidBody: makes its object move under physics.
//
// Its shape is every collider on its object and on descendants that have no
// rigid body of their own (a trigger collider moves with it but does not
// take part in its shape). A dynamic body drives its transform: after each
// step the world writes the body's pose back, parents before children. A
// kinematic body follows its transform: what code writes there is reached
// during the next step, pushing dynamic bodies on the way.
//
// Fields are read before every step, so content, code and the console can
// change them at any time; the change takes effect at the next step.
// Velocities, forces and poses act on the Bullet body at once.
//
// Non-finite values (NaN, infinity) are refused: the call does nothing, the
// body keeps its last finite state, and one warning names the object (one
// per run of refused calls of the same kind). Content must give a mass > 0
// and drags >= 0; the loader refuses others with the file and the place.
//
// A dynamic body that moves further than its smallest extent in one step is
// swept along its motion (continuous collision), so a small fast body stops
// at a thin wall instead of passing through it between two steps.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/physics/PhysicsTag.h"
#include "engine/physics/PhysicsTypes.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class PhysicsWorld;
class Collider;
class Joint;

// A choice of world axes, for the axes a body may not move along or turn
// about (RigidBody::lockPosition, lockRotation).
struct AxisLock {
    TOLM_RECORD(AxisLock)

    bool x = false;
    bool y = false;
    bool z = false;
};

class RigidBody : public Component {
    TOLM_CLASS(RigidBody, Component)
public:
    float mass = 1;             // kilograms, > 0
    float drag = 0;             // ≥ 0: each step divides the velocity by (1 + drag × step)
    float angularDrag = 0.05f;  // ≥ 0: the same for the angular velocity
    // ≥ 0, radians a second: before every step a faster spin is scaled down
    // to this (velocities set by code included).
    float maxAngularVelocity = 7;
    bool useGravity = true;
    bool isKinematic = false;
    // World axes a dynamic body does not move along (lockPosition) or turn
    // about (lockRotation): gravity, forces, contacts and joints leave them
    // alone, and before every step its velocity along them is set to zero
    // (a velocity code set included). A teleport (Position, Rotation) still
    // puts the body anywhere. A body held in a plane this way pushes what it
    // meets out of the plane instead of being pushed.
    AxisLock lockPosition;
    AxisLock lockRotation;

    RigidBody();
    ~RigidBody() override;

    // World-space velocity of the centre of mass, metres per second.
    Vector3 Velocity() const;
    void Velocity(const Vector3& v);
    // World-space angular velocity: its direction is the axis (turning as
    // Quaternion::AngleAxis does), its length radians per second.
    Vector3 AngularVelocity() const;
    void AngularVelocity(const Vector3& w);

    // A force through the centre of mass (the centre of the collider when the
    // body has one, otherwise the object's origin). Ignored by kinematic
    // bodies.
    void AddForce(const Vector3& force, ForceKind kind = ForceKind::Force);
    // A force at a world point: off the centre it also turns the body.
    void AddForceAtPoint(const Vector3& force, const Vector3& point, ForceKind kind = ForceKind::Force);

    // The body's pose (its object's world pose after the last step).
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Teleports body and transform at once; velocities are kept.
    void Position(const Vector3& p);
    void Rotation(const Quaternion& q);
    // Kinematic bodies: reach this pose during the next step, with the
    // velocity that takes, pushing what is in the way. Dynamic bodies: a
    // teleport.
    void Move(const Vector3& position, const Quaternion& rotation);

    // Bullet puts bodies that stay slow for 2 s to sleep; a touch, a force, a
    // velocity or a pose change wakes them.
    bool Sleeping() const;
    void Sleep();
    void Wake();

    // True while the body takes part in the simulation.
    bool InWorld() const { return m_inWorld; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Joint;

    enum WarnBit : std::uint8_t { kWarnVelocity = 1, kWarnForce = 2, kWarnPose = 4, kWarnMass = 8, kWarnBounds = 16 };
    bool Refuse(bool finite, WarnBit bit, const char* what);
    void ApplyImpulseOrForce(const Vector3& force, const Vector3* point, ForceKind kind);

    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<btRigidBody> m_body;
    std::unique_ptr<btCompoundShape> m_compound;
    std::vector<Collider*> m_shapes;  // the shape's colliders, in compound child order
    // Where the Bullet body sits in its object's frame: a body of one
    // collider is given that collider's shape directly, so it sits at the
    // collider's centre and turn; a compound (or no shape) at the origin.
    Vector3 m_shapePosition;
    Quaternion m_shapeRotation;
    bool m_shapeOffset = false;  // the two above are not the identity
    PhysicsTag m_tag;

    // What the Bullet body was last given, to notice changes.
    Matrix4x4 m_seen;
    Vector3 m_scale{1, 1, 1};
    float m_appliedMass = 0, m_appliedDrag = -1, m_appliedAngularDrag = -1, m_appliedStep = 0;
    bool m_appliedGravity = true, m_appliedKinematic = false;
    std::uint8_t m_appliedLocks = 0;  // the lock bits the Bullet body's factors hold

    Vector3 m_stepVelocity;  // at the start of the step in progress
    bool m_inWorld = false;
    bool m_rebuild = true;
    bool m_wasActive = false;
    std::uint8_t m_warned = 0;
};

}  // namespace engine
