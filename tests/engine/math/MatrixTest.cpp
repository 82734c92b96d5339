/*
 * Checks 4x4 matrices from storage up to projection. Element layout comes first, since the later
 * tests rely on columns holding the basis and the translation. Transforms are then compared with
 * the same work done by quaternion and vector operations, and inverses by multiplying back to
 * identity. The projection tests send view-space points through ToNdc, which checks clip w before
 * returning the point after the divide.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "engine/math/Matrix4x4.h"
#include "tests/support/Near.h"

namespace engine {
namespace {

using test::Near;

TEST(Matrix4x4, LayoutIsColumnMajor) {
    Matrix4x4 a;
    EXPECT_EQ(a, Matrix4x4::identity);
    a(1, 3) = 7.0f;
    // Storage runs down each column, so row 1 of column 3 sits at index 3 * 4 + 1 = 13.
    EXPECT_EQ(a.m[3 * 4 + 1], 7.0f);
    EXPECT_EQ(a.GetColumn(3), Vector4(0.0f, 7.0f, 0.0f, 1.0f));
    EXPECT_EQ(a.GetRow(1), Vector4(0.0f, 1.0f, 0.0f, 7.0f));
    a.SetRow(2, {1, 2, 3, 4});
    // The row's second value belongs to column 1, and row 2 is that column's z.
    EXPECT_EQ(a.GetColumn(1).z, 2.0f);
    EXPECT_EQ(a.Transpose().GetColumn(2), Vector4(1, 2, 3, 4));
    EXPECT_EQ(Matrix4x4::Translate({1, 2, 3}).GetPosition(), Vector3(1, 2, 3));
}

TEST(Matrix4x4, TrsMatchesQuaternionAndAppliesScaleFirst) {
    const Vector3 pos{3.0f, -1.0f, 10.0f};
    const Quaternion rot = Quaternion::Euler(20.0f, 135.0f, -40.0f);
    const Vector3 scale{2.0f, 0.5f, 3.0f};
    const Matrix4x4 trs = Matrix4x4::TRS(pos, rot, scale);
    const Vector3 probes[] = {Vector3::zero, Vector3::right, {1.5f, -2.0f, 0.25f}};
    for (const Vector3& p : probes) {
        // Scale, then rotate, then translate: this order is the contract TRS has to meet, worked
        // out here without any matrix.
        const Vector3 expected = rot * Vector3::Scale(scale, p) + pos;
        EXPECT_TRUE(Near(trs.MultiplyPoint3x4(p), expected, 1e-5f)) << p;
        EXPECT_TRUE(Near(trs.MultiplyPoint(p), expected, 1e-5f)) << p;
        // A direction takes scale and rotation but no translation, so pos is missing from the
        // expected value.
        EXPECT_TRUE(Near(trs.MultiplyVector(p), rot * Vector3::Scale(scale, p), 1e-5f)) << p;
    }
    const Matrix4x4 composed = Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale);
    EXPECT_TRUE(Near(composed, trs, 1e-6f));
    // The scale has to be taken out of the columns first: their lengths here are 2, 0.5 and 3, not
    // 1.
    EXPECT_TRUE(Near(trs.GetRotation(), rot, 1e-5f));
    // Rotation and translation leave volume alone, so only the scale counts: 2 * 0.5 * 3 = 3.
    EXPECT_NEAR(trs.Determinant(), 3.0f, 1e-5f);
}

TEST(Matrix4x4, InverseUndoesTransforms) {
    const Matrix4x4 trs =
            Matrix4x4::TRS({3.0f, -1.0f, 10.0f}, Quaternion::Euler(20.0f, 135.0f, -40.0f), {2.0f, 0.5f, 3.0f});
    EXPECT_TRUE(Near(trs * trs.Inverse(), Matrix4x4::identity, 1e-5f));
    EXPECT_TRUE(Near(trs.Inverse() * trs, Matrix4x4::identity, 1e-5f));
    const Vector3 p{4.0f, 5.0f, -6.0f};
    EXPECT_TRUE(Near(trs.Inverse().MultiplyPoint3x4(trs.MultiplyPoint3x4(p)), p, 1e-4f));
    const Matrix4x4 proj = Matrix4x4::Perspective(60.0f, 1.5f, 0.1f, 100.0f);
    EXPECT_TRUE(Near(proj * proj.Inverse(), Matrix4x4::identity, 1e-5f));
    // A transform scaled to nothing has no inverse; it must not spread NaN.
    EXPECT_EQ(Matrix4x4::Scale({1.0f, 0.0f, 1.0f}).Inverse(), Matrix4x4::zero);
}

// Maps a view-space point through a projection, checking clip w on the way.
Vector3 ToNdc(const Matrix4x4& proj, const Vector3& view, float expectedW) {
    const Vector4 clip = proj * Vector4(view, 1.0f);
    // A perspective projection is expected to put the view depth in w, an orthographic one 1. A
    // mismatch is recorded without stopping, so the caller still gets its point.
    EXPECT_NEAR(clip.w, expectedW, 1e-5f) << view;
    return proj.MultiplyPoint(view);
}

TEST(Matrix4x4, PerspectiveLooksAlongPlusZIntoGlClipSpace) {
    const float fov = 60.0f, aspect = 16.0f / 9.0f, zNear = 0.3f, zFar = 100.0f;
    const Matrix4x4 proj = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    EXPECT_TRUE(Near(ToNdc(proj, {0, 0, zNear}, zNear), Vector3(0, 0, -1), 1e-5f));
    EXPECT_TRUE(Near(ToNdc(proj, {0, 0, zFar}, zFar), Vector3(0, 0, 1), 1e-5f));
    // Starts at the near plane's depth, so the first sample at 0.31, just beyond zNear = 0.3, must
    // already lie above it.
    float previous = -1.0f;
    for (float d : {0.31f, 1.0f, 7.5f, 50.0f, 99.0f}) {
        const Vector3 ndc = ToNdc(proj, {0, 0, d}, d);
        EXPECT_EQ(ndc.x, 0.0f);
        EXPECT_EQ(ndc.y, 0.0f);
        EXPECT_GT(ndc.z, previous) << d;  // depth grows with distance
        EXPECT_LT(ndc.z, 1.0f) << d;
        previous = ndc.z;
    }
    // Frustum edges at distance d land on the NDC border; +x right, +y up.
    const float d = 10.0f;
    // Half the frustum's height at distance 10 is 10 * tan(30°), about 5.77; the aspect ratio
    // widens that to about 10.26 in x.
    const float halfH = d * std::tan(fov * 0.5f * kDeg2Rad);
    const Vector3 corner = ToNdc(proj, {halfH * aspect, -halfH, d}, d);
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-5f);
}

TEST(Matrix4x4, OrthographicMapsBoxToClipCube) {
    const Matrix4x4 proj = Matrix4x4::Orthographic(-4.0f, 4.0f, -3.0f, 3.0f, 0.1f, 50.0f);
    // 25.05 is midway between 0.1 and 50, so it maps to 0. In the last case x = 2 is half of 4,
    // giving 0.5, and z = 10 gives about -0.603.
    const struct {
        Vector3 view, ndc;
    } cases[] = {{{0, 0, 0.1f}, {0, 0, -1}},
                 {{4, 3, 50}, {1, 1, 1}},
                 {{-4, -3, 25.05f}, {-1, -1, 0}},  // depth is linear
                 {{2, 0, 10}, {0.5f, 0, 2.0f * (10.0f - 0.1f) / 49.9f - 1.0f}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(ToNdc(proj, c.view, 1.0f), c.ndc, 1e-5f)) << c.view;
    }
}

}  // namespace
}  // namespace engine
