#pragma once

// Unit quaternions for orientations and rotations.
//
// Rotations follow the left-handed world of Vector.h: a positive angle about
// an axis turns right towards up about forward, forward towards right about
// up, and up towards forward about right. Euler angles are degrees and apply
// z first, then x, then y (roll, then pitch, then yaw), so
// Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).

#include <iosfwd>

#include "engine/math/Scalar.h"
#include "engine/math/Vector.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // No rotation.
    static const Quaternion identity;

    // Rotation from Euler angles in degrees: z about forward, then x about
    // right, then y about up.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& eulerDegrees);

    // Euler angles in degrees, each in [0, 360), such that
    // Euler(EulerAngles()) is this rotation. Pitch is reported in [0, 90] or
    // [270, 360); at straight up or down, where yaw and roll act about the same
    // axis, all of the turn is reported as yaw and roll is 0.
    Vector3 EulerAngles() const;

    // Rotation of angleDegrees about axis (need not be unit length). A zero
    // axis gives identity.
    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);

    // Angle in degrees in [0, 360] and unit axis of this rotation. For
    // identity the angle is 0 and the axis is right.
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;

    // Shortest rotation taking the direction of from onto the direction of to.
    // For opposite vectors it turns 180 degrees about the perpendicular axis
    // closest to up (or to right when from is vertical). Zero input gives
    // identity.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    // Orientation whose forward (+z) points along forward and whose up (+y) is
    // as close to up as possible. Zero forward gives identity; when forward is
    // parallel to up (or up is zero), the result is the shortest rotation from
    // world forward onto forward, so looking straight up tips the camera's up
    // towards back, as pitching up would.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);

    // Rotation whose columns are the given orthonormal axes: it takes world
    // right, up and forward onto them. Handy for building an orientation from a
    // basis computed elsewhere.
    static Quaternion FromAxes(const Vector3& right, const Vector3& up, const Vector3& forward);

    // Spherical interpolation along the shorter arc at constant angular speed;
    // t limited to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    // Slerp with t taken as given, so it extrapolates outside [0, 1].
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalized linear interpolation along the shorter arc; cheaper than
    // Slerp, with uneven speed for wide angles. t limited to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    // Lerp with t taken as given.
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);

    // The opposite rotation (conjugate over squared norm). A zero quaternion
    // gives identity.
    static Quaternion Inverse(const Quaternion& q);

    // 4D dot product: ±1 for the same rotation, 0 for rotations 180 degrees
    // apart.
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Angle in degrees in [0, 180] of the rotation taking a to b.
    static float Angle(const Quaternion& a, const Quaternion& b);

    // Turns from towards to by at most maxDegreesDelta degrees, stopping on to.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    // Unit-length copy; identity when the norm is too small to carry a
    // rotation.
    Quaternion Normalized() const;
    // Normalizes in place, with the same rule as Normalized().
    void Normalize() { *this = Normalized(); }

    // Exact componentwise comparison; q and -q compare unequal here although
    // they are the same rotation (see Approximately).
    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Composition: a * b applies b first, then a, so (a * b) * v == a * (b * v).
Quaternion operator*(const Quaternion& a, const Quaternion& b);

// v rotated by q (q assumed unit length).
Vector3 operator*(const Quaternion& q, const Vector3& v);

// True when every component matches within eps, treating q and -q (the same
// rotation) as equal.
bool Approximately(const Quaternion& a, const Quaternion& b, float eps = kEpsilon);

// False if any component is infinite or NaN.
bool IsFinite(const Quaternion& q);

// Text form "(x, y, z, w)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Quaternion& q);

}  // namespace engine
