/*
 * Supplies the vector operations that the header only declares. Bodies common to several sizes are
 * written once as templates and the member functions forward to them, so a change in a template
 * reaches each vector type that uses it. Angles are worked out per type, since the 2D cross
 * product is a signed number and the 3D one a vector whose length carries no sign.
 */
#include "engine/math/Vector.h"

#include <cmath>
#include <ostream>

namespace engine {

namespace {

// The three vector types share these bodies; V supplies Dot, zero and the
// arithmetic operators.

template <typename V>
V NormalizedImpl(const V& v) {
    const float mag = v.Magnitude();
    // A NaN magnitude fails the comparison too and gives zero.
    return mag > kNormalizeEpsilon ? v / mag : V::zero;
}

template <typename V>
V MoveTowardsImpl(const V& current, const V& target, float maxDistanceDelta) {
    const V diff = target - current;
    const float sqr = V::Dot(diff, diff);
    // Squaring hides the sign, so a negative step is tested apart; it moves current away from
    // target. The zero test keeps the division below from dividing by zero.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    // From (0, 0) towards (3, 4) by 2.5 the factor is 2.5 / 5, giving (1.5, 2).
    return current + diff * (maxDistanceDelta / std::sqrt(sqr));
}

template <typename V>
V ClampMagnitudeImpl(const V& v, float maxLength) {
    // Negated so that a NaN limit gives zero, as zero and negative limits do.
    if (!(maxLength > 0.0f)) return V::zero;
    const float sqr = V::Dot(v, v);
    if (sqr <= maxLength * maxLength) return v;
    // (6, 8) limited to 5 is scaled by 5 / 10 to (3, 4).
    return v * (maxLength / std::sqrt(sqr));
}

template <typename V>
V ReflectImpl(const V& inDirection, const V& normal) {
    // (1, -1) off the normal (0, 1) has dot product -1 and becomes (1, 1). The normal enters
    // twice, so flipping it changes nothing, but its length must be 1 or the correction is scaled
    // by the length squared.
    return inDirection - normal * (2.0f * V::Dot(normal, inDirection));
}

template <typename V>
bool ApproximatelyImpl(const V& a, const V& b, float eps) {
    const V d = a - b;
    return V::Dot(d, d) <= eps * eps;
}

}  // namespace

Vector2 Vector2::Normalized() const { return NormalizedImpl(*this); }
float Vector2::Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
float Vector2::Angle(const Vector2& from, const Vector2& to) { return std::fabs(SignedAngle(from, to)); }
// Neither input needs unit length: cross and dot both carry the factor |from| |to|, which cancels
// in atan2. From (1, 0) to (0, 1) they are 1 and 0, giving 90.
float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    // atan2 of (cross, dot) stays accurate for nearly parallel vectors, where
    // acos of the normalized dot product loses most of its digits.
    const float cross = from.x * to.y - from.y * to.x;
    return std::atan2(cross, Dot(from, to)) * kRad2Deg;
}
Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& normal) { return ReflectImpl(inDirection, normal); }
Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) { return ClampMagnitudeImpl(v, maxLength); }
Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

Vector3 Vector3::Normalized() const { return NormalizedImpl(*this); }
float Vector3::Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
float Vector3::Angle(const Vector3& from, const Vector3& to) {
    return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * kRad2Deg;
}
float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float angle = Angle(from, to);
    // The axis only picks the sign, so its length does not matter; the size is the full angle
    // between the vectors, not one measured around the axis.
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}
Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = Dot(onNormal, onNormal);
    if (sqr < kNormalizeEpsilon * kNormalizeEpsilon) return zero;
    // Dividing by the squared length normalizes onNormal without a square root: (3, 4, 0) onto (0,
    // 2, 0) gives 8 / 4 = 2 and so (0, 4, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}
// A planeNormal too short for Project leaves v unchanged.
Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }
Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& normal) { return ReflectImpl(inDirection, normal); }
Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) { return ClampMagnitudeImpl(v, maxLength); }
Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

Vector4 Vector4::Normalized() const { return NormalizedImpl(*this); }
float Vector4::Distance(const Vector4& a, const Vector4& b) { return (a - b).Magnitude(); }
Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

bool Approximately(const Vector2& a, const Vector2& b, float eps) { return ApproximatelyImpl(a, b, eps); }
bool Approximately(const Vector3& a, const Vector3& b, float eps) { return ApproximatelyImpl(a, b, eps); }
bool Approximately(const Vector4& a, const Vector4& b, float eps) { return ApproximatelyImpl(a, b, eps); }

bool IsFinite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Numbers use the stream's current precision, six significant digits by default, so unequal
// vectors can print alike.
std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << '(' << v.x << ", " << v.y << ')'; }
std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
std::ostream& operator<<(std::ostream& os, const Vector4& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine
