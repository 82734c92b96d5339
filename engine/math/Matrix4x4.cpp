/*
 * Builds, combines, inverts and applies 4x4 transforms. Determinants, inverses and projections are
 * delegated to GLM through a pair of copying converters, while products, point transforms and TRS
 * are written out directly on the column-major array. Translate, Rotate and Scale all go through
 * TRS with neutral values for the other parts, so the element layout of a transform is decided in
 * one place.
 */
#include "engine/math/Matrix4x4.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <ostream>

namespace engine {

namespace {

// Both types are column-major 4x4 floats, so conversion is a plain copy.
glm::mat4 ToGlm(const Matrix4x4& a) {
    glm::mat4 g;
    static_assert(sizeof(g) == sizeof(a.m));
    // Copying from the first element works because GLM keeps its four columns contiguous; the size
    // check guards against a padded or differently sized type.
    std::memcpy(&g[0][0], a.m, sizeof(a.m));
    return g;
}

Matrix4x4 FromGlm(const glm::mat4& g) {
    Matrix4x4 a;
    std::memcpy(a.m, &g[0][0], sizeof(a.m));
    return a;
}

}  // namespace

Vector4 Matrix4x4::GetColumn(int col) const {
    assert(col >= 0 && col < 4);
    const float* c = m + col * 4;
    return {c[0], c[1], c[2], c[3]};
}

void Matrix4x4::SetColumn(int col, const Vector4& v) {
    assert(col >= 0 && col < 4);
    float* c = m + col * 4;
    c[0] = v.x;
    c[1] = v.y;
    c[2] = v.z;
    c[3] = v.w;
}

Vector4 Matrix4x4::GetRow(int row) const {
    assert(row >= 0 && row < 4);
    return {m[row], m[4 + row], m[8 + row], m[12 + row]};
}

void Matrix4x4::SetRow(int row, const Vector4& v) {
    assert(row >= 0 && row < 4);
    m[row] = v.x;
    m[4 + row] = v.y;
    m[8 + row] = v.z;
    m[12 + row] = v.w;
}

Vector3 Matrix4x4::GetPosition() const { return {m[12], m[13], m[14]}; }

// Normalizing the first three columns divides out the scale, leaving the unit axes that FromAxes
// needs.
Quaternion Matrix4x4::GetRotation() const {
    const Vector3 r = Vector3(GetColumn(0)).Normalized();
    const Vector3 u = Vector3(GetColumn(1)).Normalized();
    const Vector3 f = Vector3(GetColumn(2)).Normalized();
    return Quaternion::FromAxes(r, u, f);
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale) {
    // The products below give a pure rotation only for a unit quaternion. Normalized also turns a
    // near-zero one into identity.
    const Quaternion q = rot.Normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Each column is a rotated axis times its scale. A 90 degree turn about z has zz = wz = 0.5,
    // so with scale.x = 2 this column is (0, 2, 0).
    const Vector4 c0{(1.0f - 2.0f * (yy + zz)) * scale.x, 2.0f * (xy + wz) * scale.x, 2.0f * (xz - wy) * scale.x, 0.0f};
    const Vector4 c1{2.0f * (xy - wz) * scale.y, (1.0f - 2.0f * (xx + zz)) * scale.y, 2.0f * (yz + wx) * scale.y, 0.0f};
    const Vector4 c2{2.0f * (xz + wy) * scale.z, 2.0f * (yz - wx) * scale.z, (1.0f - 2.0f * (xx + yy)) * scale.z, 0.0f};
    return {c0, c1, c2, Vector4(pos, 1.0f)};
}

Matrix4x4 Matrix4x4::Translate(const Vector3& offset) { return TRS(offset, Quaternion::identity, Vector3::one); }

Matrix4x4 Matrix4x4::Rotate(const Quaternion& rot) { return TRS(Vector3::zero, rot, Vector3::one); }

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) { return TRS(Vector3::zero, Quaternion::identity, scale); }

Matrix4x4 Matrix4x4::Inverse() const {
    const glm::mat4 g = ToGlm(*this);
    const float det = glm::determinant(g);
    // A tiny scale can land here too: 1e-16 on each axis gives a determinant of 1e-48, which is 0
    // in float.
    if (det == 0.0f || !std::isfinite(det)) return zero;
    const Matrix4x4 inv = FromGlm(glm::inverse(g));
    // A nonzero determinant can still be so small that its reciprocal overflows, so the result is
    // checked as well.
    return IsFinite(inv) ? inv : zero;
}

Matrix4x4 Matrix4x4::Transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) t(r, c) = (*this)(c, r);
    }
    return t;
}

float Matrix4x4::Determinant() const { return glm::determinant(ToGlm(*this)); }

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector4 h = *this * Vector4(p, 1.0f);
    // Needs a nonzero w. Under a Perspective matrix w is the view-space z, so points at z = 0 have
    // no image.
    return Vector3(h.x, h.y, h.z) / h.w;
}

// Takes w as 1 and ignores the bottom row, so a perspective matrix needs MultiplyPoint instead.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Scale still applies, so a unit direction may come back with another length.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    assert(aspect != 0.0f && zNear != zFar);
    // Depth is not linear in z: with zNear 1 and zFar 3, z = 1 maps to -1, z = 2 to 0.5 and z = 3
    // to 1.
    return FromGlm(glm::perspectiveLH_NO(fovYDegrees * kDeg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    assert(left != right && bottom != top && zNear != zFar);
    return FromGlm(glm::orthoLH_NO(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // Must start from zero, since a default matrix is identity and would be added into the sums.
    Matrix4x4 r = Matrix4x4::zero;
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) {
            const float bkc = b(k, c);
            for (int row = 0; row < 4; ++row) r(row, c) += a(row, k) * bkc;
        }
    }
    return r;
}

Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    const float* m = a.m;
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

bool Approximately(const Matrix4x4& a, const Matrix4x4& b, float eps) {
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= so that a NaN difference counts as a mismatch; a plain > test
        // would let it pass.
        if (!(std::fabs(a.m[i] - b.m[i]) <= eps)) return false;
    }
    return true;
}

bool IsFinite(const Matrix4x4& a) {
    for (float v : a.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& a) {
    for (int r = 0; r < 4; ++r) {
        os << (r == 0 ? "[" : " ") << a(r, 0) << ", " << a(r, 1) << ", " << a(r, 2) << ", " << a(r, 3)
           << (r == 3 ? "]" : "\n");
    }
    return os;
}

}  // namespace engine
