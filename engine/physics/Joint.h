#pragma once
// Joints: constraints between the rigid body on the joint's object and
// another body (or the world, when `otherBody` is none), for ragdolls.
//
// The joint's frame sits at `anchor` on the joint's object, its main axis
// along `axis` (both in the object's local space). The pose the two bodies
// have when the joint first connects them is its rest pose; limits are
// measured from there. A joint waits until both bodies are in the world, and
// lets go while either is out (deactivated, disabled); it comes back with the
// same rest pose.
//
// Fields are read before every step: limits change in place, a new anchor,
// axis or other body reconnects the joint from the current poses. A
// non-finite anchor, axis or limit is refused with one warning: the joint
// keeps the ones it had (or waits, if it never had finite ones).

#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"

class btTypedConstraint;
class btRigidBody;

namespace engine {

class PhysicsWorld;
class RigidBody;

class Joint : public Component {
    TOLM_CLASS(Joint, Component)
public:
    Ref<RigidBody> otherBody;    // none: the joint holds its body to the world
    Vector3 anchor;              // local space of the joint's object
    Vector3 axis{1, 0, 0};       // local space; the twist axis or the hinge axis
    bool bodiesCollide = false;  // whether the two bodies still collide with each other

    ~Joint() override;

    // True while the constraint acts (both bodies are in the world).
    bool Connected() const { return m_constraint != nullptr; }

protected:
    Joint() = default;
    void OnEnable() override;
    void OnDisable() override;

    struct Frame {
        Vector3 position;
        Quaternion rotation;
    };
    // The joint's frame in its own object's local space, from the fields.
    virtual Quaternion FrameRotation() const;
    // A second axis the frame depends on (the swing axis), if any.
    virtual Vector3 SecondAxis() const { return {}; }
    virtual std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const Frame& inA,
                                                    const Frame& inB) const = 0;
    // Pushes the limits to the live constraint.
    virtual void ApplyLimits(btTypedConstraint& constraint) const = 0;
    // Every limit value, to notice changes.
    using Key = std::array<float, 4>;
    virtual Key LimitKey() const = 0;

private:
    friend class PhysicsWorld;

    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<btTypedConstraint> m_constraint;
    RigidBody* m_a = nullptr;  // the bodies m_constraint holds
    RigidBody* m_b = nullptr;
    Frame m_inA, m_inB;  // the rest frames in each body's object's space
    bool m_framesValid = false;
    // The fields the frames were made from.
    Vector3 m_appliedAnchor, m_appliedAxis, m_appliedSecond;
    std::uint64_t m_appliedOther = 0;
    bool m_appliedCollide = false;
    Key m_appliedLimits{};
    bool m_warned = false;
};

// A ball-and-socket joint with a cone limit on the swing of `axis` and a
// limit on the twist about it. Angles in degrees.
class CharacterJoint : public Joint {
    TOLM_CLASS(CharacterJoint, Joint)
public:
    Vector3 swingAxis{0, 1, 0};  // local space, perpendicular to axis
    float twistLimit = 20;       // twist about axis, ± this
    float swingLimit1 = 40;      // swing of axis towards swingAxis, ± this
    float swingLimit2 = 40;      // swing of axis towards axis × swingAxis, ± this

protected:
    Quaternion FrameRotation() const override;
    Vector3 SecondAxis() const override { return swingAxis; }
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const Frame& inA,
                                            const Frame& inB) const override;
    void ApplyLimits(btTypedConstraint& constraint) const override;
    Key LimitKey() const override { return {twistLimit, swingLimit1, swingLimit2, 0}; }
};

// Turns about `axis` only. Angles in degrees, from the rest pose.
class HingeJoint : public Joint {
    TOLM_CLASS(HingeJoint, Joint)
public:
    bool useLimits = false;
    float lowerLimit = -45;
    float upperLimit = 45;

protected:
    Quaternion FrameRotation() const override;
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const Frame& inA,
                                            const Frame& inB) const override;
    void ApplyLimits(btTypedConstraint& constraint) const override;
    Key LimitKey() const override { return {useLimits ? 1.0f : 0.0f, lowerLimit, upperLimit, 0}; }
};

// Holds the two bodies in their rest pose.
class FixedJoint : public Joint {
    TOLM_CLASS(FixedJoint, Joint)
protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const Frame& inA,
                                            const Frame& inB) const override;
    void ApplyLimits(btTypedConstraint&) const override {}
    Key LimitKey() const override { return {}; }
};

}  // namespace engine
