#pragma once
// Internal to engine/physics: conversions between our math types and
// Bullet's. Both use the same quaternion convention (Hamilton, x y z w) and
// column vectors, so components map one to one.

#include <btBulletDynamicsCommon.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

inline bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
inline bool Finite(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    return Finite(t.getOrigin()) && Finite(b[0]) && Finite(b[1]) && Finite(b[2]);
}

}  // namespace engine::physics_detail
