#pragma once

// 4x4 float matrices for transforms and camera projections.
//
// Matrices act on column vectors (M * v), so in A * B the B transform happens
// first. Storage is column-major, m[col * 4 + row], which is the layout the
// GPU side expects, so m can be uploaded as is.
//
// Projections are for a left-handed camera looking along +z and produce
// OpenGL clip space: after the divide by w (= view-space z for
// perspective), x, y and z all lie in [-1, 1], with z = -1 at the near plane
// and +1 at the far plane.

#include <iosfwd>

#include "engine/math/Quaternion.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vector.h"

namespace engine {

struct Matrix4x4 {
    // Column-major: element (row, col) is m[col * 4 + row]. Defaults to
    // identity, like Quaternion, so an untouched transform is a no-op.
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    // Element at (row, col), both 0..3.
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }

    // Columns and rows by index 0..3. For a TRS matrix, columns 0..2 are the
    // scaled local axes and column 3 is the position.
    Vector4 GetColumn(int col) const;
    void SetColumn(int col, const Vector4& v);
    Vector4 GetRow(int row) const;
    void SetRow(int row, const Vector4& v);

    // Translation part (column 3).
    Vector3 GetPosition() const;

    // Rotation part of a matrix built from rotation and positive scale (no
    // shear, no mirroring).
    Quaternion GetRotation() const;

    // Scale, then rotate, then translate: the local-to-parent matrix of a
    // transform. rot is normalized first.
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& offset);
    static Matrix4x4 Rotate(const Quaternion& rot);
    static Matrix4x4 Scale(const Vector3& scale);

    // General inverse; a singular (or non-finite) matrix yields the zero
    // matrix instead of infinities, so a transform scaled to nothing stays
    // harmless downstream.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;

    // Transforms a point including the perspective divide by the resulting w;
    // use it to take view-space points to normalized device coordinates.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Transforms a point by the top three rows only (affine, no divide);
    // faster and exact for TRS matrices.
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    // Transforms a direction by the upper 3x3 only, ignoring translation.
    Vector3 MultiplyVector(const Vector3& v) const;

    // Perspective projection. fovYDegrees is the full vertical field of view,
    // aspect is width / height, zNear and zFar are positive distances along +z
    // with zNear < zFar.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);

    // Orthographic projection of the view-space box [left, right] x
    // [bottom, top] x [zNear, zFar] onto the clip cube.
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

    // Exact elementwise comparison.
    friend constexpr bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
};

inline constexpr Matrix4x4 Matrix4x4::identity{};
inline constexpr Matrix4x4 Matrix4x4::zero{Vector4::zero, Vector4::zero, Vector4::zero, Vector4::zero};

// a * b: the transform that applies b, then a.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);

// Matrix times column vector.
Vector4 operator*(const Matrix4x4& a, const Vector4& v);

// True when every element matches within eps.
bool Approximately(const Matrix4x4& a, const Matrix4x4& b, float eps = kEpsilon);

// False if any element is infinite or NaN.
bool IsFinite(const Matrix4x4& a);

// Text form, one row per line, for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Matrix4x4& a);

}  // namespace engine
