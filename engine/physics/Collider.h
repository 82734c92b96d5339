#pragma once
// Colliders: the shapes physics sees. Box, sphere and capsule, each placed at
// `center` in its object's local space and scaled by the object's world
// scale.
//
// A collider belongs to the nearest rigid body on its object or above it;
// without one it is static (it moves only when code moves its transform).
// A trigger collider has no contact response: bodies pass through it and
// both sides get OnTriggerBegin / Stay / End instead of collision messages.
//
// Fields are read before every step (a change rebuilds the shape then).

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/physics/PhysicsTag.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class PhysicsWorld;
class RigidBody;
class Transform;

class Collider : public Component {
    TOLM_CLASS(Collider, Component)
public:
    bool isTrigger = false;
    Vector3 center;  // local space

    ~Collider() override;

    // The rigid body this collider moves with, or nullptr when it is static
    // (as of the last step, or of the last query).
    RigidBody* AttachedBody() const { return m_owner; }

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;

    // The shape for the given world scale (absolute values).
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const = 0;
    // Every field value the shape depends on, to notice changes.
    using Key = std::array<float, 8>;
    virtual Key ShapeKey() const = 0;

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    bool BuildShape(const Vector3& scale);
    // Compared bit for bit, so a refused NaN field counts as seen and is not
    // rebuilt (and refused) again at every step.
    bool KeyChanged() const {
        Key key = ShapeKey();
        return std::memcmp(key.data(), m_appliedKey.data(), sizeof key) != 0;
    }

    PhysicsWorld* m_world = nullptr;
    RigidBody* m_owner = nullptr;
    std::unique_ptr<btCollisionShape> m_shape;
    std::unique_ptr<btCollisionObject> m_object;  // its own object: a static collider or a trigger
    PhysicsTag m_tag;

    // The ancestors up to the owner's object (or to the root), to notice re-parenting.
    std::vector<Transform*> m_chain;
    Matrix4x4 m_seen;
    Vector3 m_scale{1, 1, 1};
    Key m_appliedKey{};
    Vector3 m_center;         // the centre in use: the last finite one given
    Vector3 m_childPosition;  // pose in the owner's compound shape
    Quaternion m_childRotation;
    bool m_appliedTrigger = false;
    bool m_ownerDirty = true;
    bool m_rebuildObject = false;
    bool m_inWorld = false;  // its own object is in the Bullet world
    bool m_warned = false;
    // Whether a component on its object or its body's would hear its
    // contacts, as of step m_receiversStep.
    bool m_hasReceivers = false;
    std::int64_t m_receiversStep = -1;
};

class BoxCollider : public Collider {
    TOLM_CLASS(BoxCollider, Collider)
public:
    Vector3 size{1, 1, 1};  // edge lengths, local space

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
    Key ShapeKey() const override { return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0}; }
};

class SphereCollider : public Collider {
    TOLM_CLASS(SphereCollider, Collider)
public:
    float radius = 0.5f;  // scaled by the largest axis of the world scale

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
    Key ShapeKey() const override { return {center.x, center.y, center.z, radius, 0, 0, 0, 0}; }
};

enum class CapsuleAxis : std::uint8_t { X, Y, Z };
TOLM_ENUM(CapsuleAxis)

class CapsuleCollider : public Collider {
    TOLM_CLASS(CapsuleCollider, Collider)
public:
    float radius = 0.5f;
    float height = 2;  // end to end, caps included; at least 2 × radius
    CapsuleAxis direction = CapsuleAxis::Y;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
    Key ShapeKey() const override {
        return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0};
    }
};

}  // namespace engine
