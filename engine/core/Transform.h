#pragma once
// Transform: where a scene object is, and its place in the hierarchy.
//
// Space is left-handed: +x right, +y up, +z forward. Euler angles are in
// degrees and apply z, then x, then y. Local values are relative to the
// parent; world values are derived through the parent chain and the world
// matrix is cached until something above or at this transform changes.
//
// Every scene object has exactly one Transform, made with the object; it
// cannot be added or destroyed on its own. UI rectangles derive from it.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

class Transform : public Component {
    TOLM_CLASS(Transform, Component)
public:
    // --- local pose ---
    Vector3 LocalPosition() const { return m_localPosition; }
    void LocalPosition(const Vector3& p);
    Quaternion LocalRotation() const { return m_localRotation; }
    void LocalRotation(const Quaternion& q);
    Vector3 LocalScale() const { return m_localScale; }
    void LocalScale(const Vector3& s);
    Vector3 LocalEulerAngles() const;
    void LocalEulerAngles(const Vector3& degrees);
    // Local position, rotation and scale at once (one invalidation).
    void SetLocalPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    // --- world pose ---
    Vector3 Position() const;
    void Position(const Vector3& p);
    Quaternion Rotation() const;
    void Rotation(const Quaternion& q);
    Vector3 EulerAngles() const;
    void EulerAngles(const Vector3& degrees);
    // World scale (approximate under rotated, non-uniformly scaled parents).
    Vector3 WorldScale() const;
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    // World axes. Up(v) and Right(v) rotate by the shortest rotation from the
    // current axis to v; Forward(v) looks along v keeping world up.
    Vector3 Up() const;
    void Up(const Vector3& v);
    Vector3 Right() const;
    void Right(const Vector3& v);
    Vector3 Forward() const;
    void Forward(const Vector3& v);

    // Moves by a world-space offset; rotates by Euler degrees about the local axes.
    void Translate(const Vector3& worldDelta);
    void Rotate(const Vector3& eulerDegrees);

    // --- matrices and conversions ---
    Matrix4x4 LocalToWorld() const;
    Matrix4x4 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Directions: rotation only, length kept.
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;
    // Vectors: rotation and scale.
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;

    // --- hierarchy ---
    Transform* Parent() const { return m_parent; }
    // Moves under parent (nullptr: a root of this object's scene). With
    // keepWorldPose the world pose stays, otherwise the local values do.
    // Refused (with an error) when parent is this transform or below it.
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return m_children; }
    // Position among the siblings (or among the scene's roots).
    int SiblingIndex() const;
    void SiblingIndex(int index);
    void MoveToLast();
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;
    // A descendant by a path of names ("Chunk1/Door"), or nullptr.
    Transform* Find(std::string_view path) const;

    void AfterFieldsWritten() override { Invalidate(); }

protected:
    Transform();

private:
    friend class World;
    friend class SceneObject;
    static constexpr std::uint32_t kWorldDirty = 1u << 16;

    void Invalidate();
    void SetLocalPoseUnchecked(const Vector3& p, const Quaternion& q, const Vector3& s);

    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale{1, 1, 1};
    // The cached world matrix, affine, so its bottom row (0 0 0 1) is not
    // kept: columns 0..3, rows 0..2. Ten thousand objects are a few hundred
    // kilobytes less for it.
    mutable float m_world[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

}  // namespace engine
