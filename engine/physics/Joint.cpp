/*
 * Builds the Bullet constraint behind each kind of joint and the frame it acts in. FrameRotation
 * turns the axis fields into a rotation in the object's local space; the rest frames, one in each
 * body's space, then reach Make, which creates the constraint and, for joints with limits, sets
 * them through ApplyLimits. ApplyLimits stands apart from Make so that limits can also change on a
 * live constraint. OnEnable registers the joint with the physics world, and OnDisable or the
 * destructor takes it out again.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

TOLM_REFLECT(Joint, "engine.Joint") {
    t.Field<&Joint::otherBody>("otherBody");
    t.Field<&Joint::anchor>("anchor");
    t.Field<&Joint::axis>("axis");
    t.Field<&Joint::bodiesCollide>("bodiesCollide");
}
TOLM_REFLECT(CharacterJoint, "engine.CharacterJoint") {
    t.Field<&CharacterJoint::swingAxis>("swingAxis");
    t.Field<&CharacterJoint::twistLimit>("twistLimit");
    t.Field<&CharacterJoint::swingLimit1>("swingLimit1");
    t.Field<&CharacterJoint::swingLimit2>("swingLimit2");
}
TOLM_REFLECT(HingeJoint, "engine.HingeJoint") {
    t.Field<&HingeJoint::useLimits>("useLimits");
    t.Field<&HingeJoint::lowerLimit>("lowerLimit");
    t.Field<&HingeJoint::upperLimit>("upperLimit");
}
TOLM_REFLECT(FixedJoint, "engine.FixedJoint") {}

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

// Relies on Normalized giving zero for a vector without direction, so a zero axis yields the
// fallback instead of a degenerate frame.
Vector3 UnitOr(const Vector3& v, const Vector3& fallback) {
    Vector3 n = v.Normalized();
    return n == Vector3::zero ? fallback : n;
}

// Some unit vector perpendicular to the unit vector n.
Vector3 Perpendicular(const Vector3& n) {
    // Crosses n with an axis well away from it: with x below 0.6, n is over 53° from right;
    // otherwise its y is at most 0.8, over 36° from up. So the product is never near zero.
    Vector3 other = std::fabs(n.x) < 0.6f ? Vector3::right : Vector3::up;
    return Vector3::Cross(n, other).Normalized();
}

// The rotation whose x axis is `x` and whose y axis is `y` made perpendicular to it.
Quaternion Basis(const Vector3& xAxis, const Vector3& yHint) {
    Vector3 x = UnitOr(xAxis, Vector3::right);
    // Removes the part of the hint along x: x (1, 0, 0) with hint (1, 1, 0) leaves (0, 1, 0). A
    // hint parallel to x leaves nothing, so a perpendicular is picked instead.
    Vector3 y = yHint - x * Vector3::Dot(yHint, x);
    y = y.SqrMagnitude() < 1e-8f ? Perpendicular(x) : y.Normalized();
    return Quaternion::FromAxes(x, y, Vector3::Cross(x, y));
}

}  // namespace

Joint::~Joint() {
    if (m_world) m_world->RemoveJoint(*this);
}

void Joint::OnEnable() { PhysicsWorld::Of(World::Current()).AddJoint(*this); }

void Joint::OnDisable() {
    if (m_world) m_world->RemoveJoint(*this);
}

Quaternion Joint::FrameRotation() const { return Basis(axis, Perpendicular(UnitOr(axis, Vector3::right))); }

Quaternion CharacterJoint::FrameRotation() const { return Basis(axis, swingAxis); }

std::unique_ptr<btTypedConstraint> CharacterJoint::Make(btRigidBody& a, btRigidBody& b, const Frame& inA,
                                                        const Frame& inB) const {
    auto c = std::make_unique<btConeTwistConstraint>(a, b, physics_detail::ToBt(inA.position, inA.rotation),
                                                     physics_detail::ToBt(inB.position, inB.rotation));
    ApplyLimits(*c);
    return c;
}

void CharacterJoint::ApplyLimits(btTypedConstraint& constraint) const {
    // Bullet's first swing span bounds the turn about the frame's z axis,
    // which tilts the twist axis (x) towards y, the swing axis here.
    static_cast<btConeTwistConstraint&>(constraint)
            .setLimit(std::fabs(swingLimit1) * kDeg, std::fabs(swingLimit2) * kDeg, std::fabs(twistLimit) * kDeg);
}

Quaternion HingeJoint::FrameRotation() const {
    // Bullet turns a hinge about its frame's z axis.
    Vector3 z = UnitOr(axis, Vector3::right);
    // Which perpendicular is picked does not matter, since limits count from the rest pose. Taking
    // y as z × x keeps the axes right-handed.
    Vector3 x = Perpendicular(z);
    return Quaternion::FromAxes(x, Vector3::Cross(z, x), z);
}

std::unique_ptr<btTypedConstraint> HingeJoint::Make(btRigidBody& a, btRigidBody& b, const Frame& inA,
                                                    const Frame& inB) const {
    auto c = std::make_unique<btHingeConstraint>(a, b, physics_detail::ToBt(inA.position, inA.rotation),
                                                 physics_detail::ToBt(inB.position, inB.rotation), false);
    ApplyLimits(*c);
    return c;
}

void HingeJoint::ApplyLimits(btTypedConstraint& constraint) const {
    auto& hinge = static_cast<btHingeConstraint&>(constraint);
    // Equal limits pass and hold the hinge at that one angle. The defaults -45 and 45 become about
    // ±0.785 rad.
    if (useLimits && lowerLimit <= upperLimit)
        hinge.setLimit(lowerLimit * kDeg, upperLimit * kDeg);
    else
        hinge.setLimit(1, -1);  // a lower limit above the upper one: free
}

std::unique_ptr<btTypedConstraint> FixedJoint::Make(btRigidBody& a, btRigidBody& b, const Frame& inA,
                                                    const Frame& inB) const {
    // Holds the two frames together; they coincide in the rest pose, so the bodies stay in it.
    return std::make_unique<btFixedConstraint>(a, b, physics_detail::ToBt(inA.position, inA.rotation),
                                               physics_detail::ToBt(inB.position, inB.rotation));
}

}  // namespace engine
