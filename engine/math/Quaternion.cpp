#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

namespace {

constexpr Quaternion Scaled(const Quaternion& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

constexpr Quaternion Sum(const Quaternion& a, const Quaternion& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

constexpr Quaternion Conjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

float Norm(const Quaternion& q) { return std::sqrt(Quaternion::Dot(q, q)); }

// Degrees in [0, 360); -0 and values that round up to 360 become 0.
float WrapDegrees(double radians) {
    double d = std::fmod(radians * (180.0 / 3.14159265358979323846), 360.0);
    if (d < 0.0) d += 360.0;
    float f = static_cast<float>(d);
    if (f >= 360.0f) f = 0.0f;
    return f + 0.0f;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    const float hx = x * kDeg2Rad * 0.5f;
    const float hy = y * kDeg2Rad * 0.5f;
    const float hz = z * kDeg2Rad * 0.5f;
    const Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    const Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    const Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Quaternion Quaternion::Euler(const Vector3& eulerDegrees) {
    return Euler(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z);
}

Vector3 Quaternion::EulerAngles() const {
    // Decompose R = Ry * Rx * Rz in double: near the poles yaw and roll come
    // from ratios of tiny matrix entries, and float rounding there would show
    // up as visible jitter.
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n < 1e-12) return Vector3::zero;
    qx /= n;
    qy /= n;
    qz /= n;
    qw /= n;

    const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double r01 = 2.0 * (qx * qy - qw * qz);
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);

    // R12 = -sin(pitch); R10 and R11 are cos(pitch) times sin and cos of roll.
    const double cosPitch = std::hypot(r10, r11);
    const double pitch = std::atan2(-r12, cosPitch);
    double yaw;
    double roll;
    if (cosPitch > 1e-6) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // Looking straight up or down, yaw and roll turn about the same axis and
        // only their difference (or sum) is defined; give it all to yaw.
        roll = 0.0;
        yaw = -r12 > 0.0 ? std::atan2(r01, r00) : std::atan2(-r01, r00);
    }
    return {WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll)};
}

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
    const Vector3 n = axis.Normalized();
    if (n == Vector3::zero) return identity;
    const float half = angleDegrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    const Quaternion q = Normalized();
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-7f) {
        angleDegrees = 0.0f;
        axis = Vector3::right;
        return;
    }
    angleDegrees = 2.0f * std::atan2(s, q.w) * kRad2Deg;
    axis = Vector3(q.x / s, q.y / s, q.z / s);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    if (from.Normalized() == Vector3::zero || to.Normalized() == Vector3::zero) return identity;
    // Double precision: for nearly opposite vectors the axis comes from a tiny
    // cross product and w from 1 + dot, a difference of nearly equal numbers,
    // which in float would leave the result visibly off target.
    const double fl = std::sqrt(double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z);
    const double tl = std::sqrt(double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z);
    const double fx = from.x / fl, fy = from.y / fl, fz = from.z / fl;
    const double tx = to.x / tl, ty = to.y / tl, tz = to.z / tl;
    const double w = 1.0 + (fx * tx + fy * ty + fz * tz);
    if (w < 1e-12) {
        // Opposite: every perpendicular axis works. Prefer the one nearest up so
        // that a horizontal about-turn is a yaw rather than a roll over.
        const Vector3 f{float(fx), float(fy), float(fz)};
        Vector3 axis = Vector3::ProjectOnPlane(Vector3::up, f);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::ProjectOnPlane(Vector3::right, f);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // (sin(a) n, 1 + cos(a)) is proportional to (sin(a/2) n, cos(a/2)), so
    // normalizing gives the rotation by a about n without any trigonometry.
    const double cx = fy * tz - fz * ty;
    const double cy = fz * tx - fx * tz;
    const double cz = fx * ty - fy * tx;
    const double n = std::sqrt(cx * cx + cy * cy + cz * cz + w * w);
    return {float(cx / n), float(cy / n), float(cz / n), float(w / n)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::zero) return identity;
    const Vector3 right = Vector3::Cross(up.Normalized(), f);
    if (right.SqrMagnitude() < 1e-10f) return FromToRotation(Vector3::forward, f);
    const Vector3 r = right.Normalized();
    return FromAxes(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromAxes(const Vector3& r, const Vector3& u, const Vector3& f) {
    // Matrix-to-quaternion conversion, branching on the largest diagonal term
    // so the square root never sees a small or negative argument.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation; flipping b keeps us on the shorter arc.
    const Quaternion end = Dot(a, b) < 0.0f ? Scaled(b, -1.0f) : b;
    // The 4D angle from chord lengths stays accurate when a and end are close,
    // unlike acos of their dot product.
    const Quaternion diff = Sum(a, Scaled(end, -1.0f));
    const Quaternion mid = Sum(a, end);
    const float theta = 2.0f * std::atan2(Norm(diff), Norm(mid));
    const float sinTheta = std::sin(theta);
    if (sinTheta < 1e-5f) return Sum(Scaled(a, 1.0f - t), Scaled(end, t)).Normalized();
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Sum(Scaled(a, wa), Scaled(end, wb)).Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion end = Dot(a, b) < 0.0f ? Scaled(b, -1.0f) : b;
    return Sum(Scaled(a, 1.0f - t), Scaled(end, t)).Normalized();
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n2 = Dot(q, q);
    if (n2 < 1e-12f) return identity;
    return Scaled(Conjugate(q), 1.0f / n2);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const Quaternion d = Conjugate(a.Normalized()) * b.Normalized();
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(s, std::fabs(d.w)) * kRad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    const float t = std::min(1.0f, maxDegreesDelta / angle);
    if (t == 1.0f) return to;
    return SlerpUnclamped(from, to, t);
}

Quaternion Quaternion::Normalized() const {
    const float n = Norm(*this);
    if (n < kNormalizeEpsilon) return identity;
    return Scaled(*this, 1.0f / n);
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // q v q* expanded: v + w t + u x t with t = 2 (u x v), u the vector part.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

bool Approximately(const Quaternion& a, const Quaternion& b, float eps) {
    const bool same = std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
                      std::fabs(a.w - b.w) <= eps;
    const bool negated = std::fabs(a.x + b.x) <= eps && std::fabs(a.y + b.y) <= eps && std::fabs(a.z + b.z) <= eps &&
                         std::fabs(a.w + b.w) <= eps;
    return same || negated;
}

bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
