#pragma once

// Small float vectors for positions, directions and sizes.
//
// World space is left-handed: +x right, +y up, +z forward (away from the
// viewer). Angles are in degrees. All vectors default to zero, compare
// exactly with == (use Approximately() for tolerance), and are plain values
// that are cheap to copy.

#include <cassert>
#include <cmath>
#include <iosfwd>

#include "engine/math/Scalar.h"

namespace engine {

struct Vector3;
struct Vector4;

// Below this magnitude a vector has no usable direction; Normalized() then
// returns zero rather than amplifying noise.
inline constexpr float kNormalizeEpsilon = 1e-5f;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z.
    constexpr explicit Vector2(const Vector3& v);

    // Named directions and fills.
    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;

    // Component by index: 0 is x, 1 is y.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    // Length; SqrMagnitude() avoids the square root when only comparing.
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // Unit-length copy, or zero when the magnitude is below kNormalizeEpsilon.
    Vector2 Normalized() const;
    // Normalizes in place, with the same rule as Normalized().
    void Normalize() { *this = Normalized(); }

    // Sum of componentwise products: |a| |b| cos(angle).
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // Componentwise product.
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Euclidean distance between two points.
    static float Distance(const Vector2& a, const Vector2& b);
    // Interpolation with t limited to [0, 1].
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    // Interpolation that extrapolates for t outside [0, 1].
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Unsigned angle between the directions in degrees, in [0, 180]; 0 if
    // either is zero.
    static float Angle(const Vector2& from, const Vector2& to);
    // Angle in degrees in [-180, 180], positive when turning counter-clockwise
    // (from +x towards +y).
    static float SignedAngle(const Vector2& from, const Vector2& to);
    // Mirror of inDirection off a surface with the given unit normal.
    static Vector2 Reflect(const Vector2& inDirection, const Vector2& normal);
    // Componentwise minimum and maximum.
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }
    // v shortened to maxLength if it is longer; direction kept.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    // Steps current towards target by at most maxDistanceDelta without passing.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);

    // In-place counterparts of the free operators defined below.
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Lifts a 2D vector into the z = 0 plane (or the given z).
    constexpr explicit Vector3(const Vector2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}
    // Drops w.
    constexpr explicit Vector3(const Vector4& v);

    // Named directions and fills.
    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 left;
    static const Vector3 right;
    static const Vector3 forward;
    static const Vector3 back;

    // Component by index: 0 is x, 1 is y, 2 is z.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    // Length; SqrMagnitude() avoids the square root when only comparing.
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit-length copy, or zero when the magnitude is below kNormalizeEpsilon.
    Vector3 Normalized() const;
    // Normalizes in place, with the same rule as Normalized().
    void Normalize() { *this = Normalized(); }

    // Sum of componentwise products: |a| |b| cos(angle).
    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Perpendicular to a and b; in our left-handed space Cross(right, up) is
    // forward.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Componentwise product.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Euclidean distance between two points.
    static float Distance(const Vector3& a, const Vector3& b);
    // Interpolation with t limited to [0, 1].
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    // Interpolation that extrapolates for t outside [0, 1].
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Unsigned angle between the directions in degrees, in [0, 180]; 0 if
    // either is zero.
    static float Angle(const Vector3& from, const Vector3& to);
    // Angle(from, to) in degrees, negative when the shortest turn from `from`
    // to `to` is a negative rotation about axis (the sense Quaternion::AngleAxis
    // uses), i.e. when Dot(axis, Cross(from, to)) < 0.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    // The part of v along onNormal (which need not be unit length); zero if
    // onNormal is zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    // v with its component along planeNormal removed.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    // Mirror of inDirection off a surface with the given unit normal.
    static Vector3 Reflect(const Vector3& inDirection, const Vector3& normal);
    // Componentwise minimum and maximum.
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    // v shortened to maxLength if it is longer; direction kept.
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    // Steps current towards target by at most maxDistanceDelta without passing.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

    // In-place counterparts of the free operators defined below.
    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // A 3D vector with an explicit w: 1 for points, 0 for directions.
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // Named directions and fills.
    static const Vector4 zero;
    static const Vector4 one;

    // Component by index: 0 is x through 3 is w.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    // Length; SqrMagnitude() avoids the square root when only comparing.
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // Unit-length copy, or zero when the magnitude is below kNormalizeEpsilon.
    Vector4 Normalized() const;
    // Normalizes in place, with the same rule as Normalized().
    void Normalize() { *this = Normalized(); }

    // Sum of componentwise products: |a| |b| cos(angle).
    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Componentwise product.
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Euclidean distance between two points.
    static float Distance(const Vector4& a, const Vector4& b);
    // Interpolation with t limited to [0, 1].
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
    // Interpolation that extrapolates for t outside [0, 1].
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    // Componentwise minimum and maximum.
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
    }
    // Steps current towards target by at most maxDistanceDelta without passing.
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);

    // In-place counterparts of the free operators defined below.
    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    friend constexpr bool operator==(const Vector4&, const Vector4&) = default;
};

constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

constexpr Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

// Arithmetic: componentwise + and -, negation, and scaling by a scalar on
// either side. Division by zero follows IEEE rules (inf/NaN), unchecked.
constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(const Vector2& v) { return {-v.x, -v.y}; }
constexpr Vector2 operator*(const Vector2& v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, const Vector2& v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(const Vector2& v, float s) { return {v.x / s, v.y / s}; }

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(const Vector3& v) { return {-v.x, -v.y, -v.z}; }
constexpr Vector3 operator*(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator*(float s, const Vector3& v) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator/(const Vector3& v, float s) { return {v.x / s, v.y / s, v.z / s}; }

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(const Vector4& v) { return {-v.x, -v.y, -v.z, -v.w}; }
constexpr Vector4 operator*(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator*(float s, const Vector4& v) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator/(const Vector4& v, float s) { return {v.x / s, v.y / s, v.z / s, v.w / s}; }

// True when the vectors are within eps of each other (Euclidean distance).
// The tolerance is absolute, so widen it for coordinates far from the origin.
bool Approximately(const Vector2& a, const Vector2& b, float eps = kEpsilon);
bool Approximately(const Vector3& a, const Vector3& b, float eps = kEpsilon);
bool Approximately(const Vector4& a, const Vector4& b, float eps = kEpsilon);

// False if any component is infinite or NaN.
bool IsFinite(const Vector2& v);
bool IsFinite(const Vector3& v);
bool IsFinite(const Vector4& v);

// Text form "(x, y, z)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Vector2& v);
std::ostream& operator<<(std::ostream& os, const Vector3& v);
std::ostream& operator<<(std::ostream& os, const Vector4& v);

}  // namespace engine
