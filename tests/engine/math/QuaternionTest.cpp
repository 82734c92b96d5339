/*
 * Checks quaternion rotations against results obtained in other ways: hand-written axis matrices,
 * known Euler triples and geometric properties such as angles and perpendicularity. The axis
 * conventions and the Euler order are settled first, and later tests build their inputs with Euler
 * and AngleAxis on that footing. Much of the rest aims at places where the maths degenerates:
 * pitch at the poles, opposite or zero vectors, nearly equal inputs and the two signs that stand
 * for one rotation.
 */
#include "engine/math/Quaternion.h"

#include <cmath>
#include <gtest/gtest.h>

#include "tests/support/Near.h"

namespace engine {
namespace {

using test::Near;
using test::SameAngle;

// Rotations about the world axes written out as matrices, independent of the
// quaternion code under test.
Vector3 RotX(float deg, const Vector3& v) {
    // Column vectors are assumed: at 90 degrees c is 0 and s is 1, so up (0, 1, 0) becomes forward
    // (0, 0, 1), the same turn AxisConventions asks of the quaternion.
    const float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}
Vector3 RotY(float deg, const Vector3& v) {
    const float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}
Vector3 RotZ(float deg, const Vector3& v) {
    const float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

TEST(Quaternion, AxisConventions) {
    const struct {
        Vector3 axis, from, to;
    } cases[] = {{Vector3::forward, Vector3::right, Vector3::up},
                 {Vector3::up, Vector3::forward, Vector3::right},
                 {Vector3::right, Vector3::up, Vector3::forward}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(Quaternion::AngleAxis(90.0f, c.axis) * c.from, c.to)) << "about " << c.axis;
    }
    EXPECT_TRUE(Near(Quaternion::Euler(0.0f, 0.0f, 90.0f) * Vector3::right, Vector3::up));
    EXPECT_TRUE(Near(Quaternion::Euler(0.0f, 90.0f, 0.0f) * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(Quaternion::Euler(90.0f, 0.0f, 0.0f) * Vector3::up, Vector3::forward));
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // The last triple has its pitch on the pole, where yaw and roll turn about the same line;
    // building the rotation must still follow the order exactly.
    const Vector3 angles[] = {{30.0f, 45.0f, 60.0f}, {-70.0f, 200.0f, 15.0f}, {90.0f, 10.0f, -35.0f}};
    const Vector3 probes[] = {Vector3::right, Vector3::up, Vector3::forward, {0.3f, -0.5f, 0.8f}};
    for (const Vector3& e : angles) {
        const Quaternion q = Quaternion::Euler(e);
        for (const Vector3& p : probes) {
            // The innermost call acts first, so this reads from the inside out: roll about z,
            // pitch about x, yaw about y, each about the fixed world axes.
            const Vector3 expected = RotY(e.y, RotX(e.x, RotZ(e.z, p)));
            EXPECT_TRUE(Near(q * p, expected, 1e-5f)) << "euler " << e << " probe " << p;
        }
    }
}

TEST(Quaternion, EulerAnglesOfKnownRotations) {
    // Outputs are written in the range from 0 up to 360, so -30 comes back as 330 and 370 as 10.
    // At the poles roll is reported as 0: yaw 30 with roll 20 becomes 30 - 20 = 10 looking one way
    // and 30 + 20 = 50 the other.
    const struct {
        Vector3 in, out;
    } cases[] = {
            {{0, 0, 0}, {0, 0, 0}},
            {{30, 0, 0}, {30, 0, 0}},
            {{-30, 0, 0}, {330, 0, 0}},
            {{0, -90, 0}, {0, 270, 0}},
            {{10, 20, 30}, {10, 20, 30}},
            {{-45, 370, -10}, {315, 10, 350}},
            // Pitch past vertical comes back as the equivalent with pitch in range.
            {{180, 0, 0}, {0, 180, 180}},
            {{120, 0, 0}, {60, 180, 180}},
            // At the poles roll folds into yaw: looking up it is yaw - roll, looking
            // down yaw + roll.
            {{90, 45, 0}, {90, 45, 0}},
            {{90, 30, 20}, {90, 10, 0}},
            {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        SCOPED_TRACE(testing::Message() << "Euler" << c.in << " -> " << e);
        EXPECT_TRUE(SameAngle(e.x, c.out.x));
        EXPECT_TRUE(SameAngle(e.y, c.out.y));
        EXPECT_TRUE(SameAngle(e.z, c.out.z));
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // Pitch is sampled on both poles, a hundredth of a degree short of them and beyond them,
    // because the extraction has to change method there. With seven yaws and seven rolls this
    // makes 12 * 7 * 7 = 588 rotations.
    const float pitches[] = {-180, -135, -90, -89.99f, -45, 0, 1e-3f, 45, 89.99f, 90, 135, 180};
    const float others[] = {-170, -90, 0, 33, 90, 180, 300};
    for (float x : pitches) {
        for (float y : others) {
            for (float z : others) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                const Vector3 e = q.EulerAngles();
                SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ", " << z << ") -> " << e);
                for (int i = 0; i < 3; ++i) {
                    // ASSERT rather than EXPECT: the first bad triple ends the test instead of
                    // flooding the log from the nested loops.
                    ASSERT_GE(e[i], 0.0f);
                    ASSERT_LT(e[i], 360.0f);
                }
                // Rotations are compared, not angles, since different triples can name one
                // rotation: (180, 0, 0) reads back as (0, 180, 180).
                ASSERT_TRUE(Near(Quaternion::Euler(e), q, 2e-5f));
            }
        }
    }
}

TEST(Quaternion, AngleAxisRoundTrip) {
    const Vector3 axis = Vector3(1.0f, 2.0f, -2.0f).Normalized();
    float angle = 0.0f;
    Vector3 out;
    // The axis goes in three times too long and must come out with unit length, with the angle
    // unaffected.
    Quaternion::AngleAxis(70.0f, axis * 3.0f).ToAngleAxis(angle, out);
    EXPECT_NEAR(angle, 70.0f, 1e-4f);
    EXPECT_TRUE(Near(out, axis));

    // No turn means no particular axis, so only its length is checked: callers may rely on getting
    // a unit vector.
    Quaternion::identity.ToAngleAxis(angle, out);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_NEAR(out.Magnitude(), 1.0f, 1e-6f);
    // A zero axis gives no direction to turn about; the result is no rotation rather than a
    // division by zero.
    EXPECT_EQ(Quaternion::AngleAxis(45.0f, Vector3::zero), Quaternion::identity);
}

TEST(Quaternion, FromToRotation) {
    // The lengths differ on purpose, as only direction may matter. Exactly opposite vectors leave
    // the axis open because their cross product is zero, and the last two pairs come very close to
    // that, where a tiny cross product makes the axis hard to compute accurately.
    const struct {
        Vector3 from, to;
    } cases[] = {{Vector3::right, Vector3::up},     {{1, 2, 3}, {-3, 0.5f, 2}},   {Vector3::up, Vector3::up * 4.0f},
                 {Vector3::forward, Vector3::back}, {Vector3::up, Vector3::down}, {{1, 1, 0}, {-1, -1, 0}},
                 {{0, 0, 1}, {1e-3f, 0, -1}},       {{0, 0, 1}, {0, 1e-5f, -1}}};
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " q " << q);
        EXPECT_TRUE(IsFinite(q));
        // A length other than 1 would make the quaternion scale as well as turn in formulas that
        // assume a unit one.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized(), 2e-6f));
        // Shortest: the turn angle equals the angle between the vectors.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 1e-2f);
    }
    // An about-turn on the ground is a yaw, keeping up where it was.
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward, Vector3::back) * Vector3::up, Vector3::up));
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(Quaternion, LookRotationBasis) {
    const struct {
        Vector3 forward, up;
    } cases[] = {{Vector3::forward, Vector3::up}, {Vector3::right, Vector3::up},    {{1, -1, 2}, Vector3::up},
                 {{0, 0.2f, -1}, Vector3::up},    {Vector3::forward, {0.3f, 1, 0}}, {{1, 1, 1}, Vector3::right}};
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        SCOPED_TRACE(testing::Message() << "forward " << c.forward << " up " << c.up);
        const Vector3 f = q * Vector3::forward;
        const Vector3 u = q * Vector3::up;
        const Vector3 r = q * Vector3::right;
        EXPECT_TRUE(Near(f, c.forward.Normalized()));
        // Up lies in the plane of forward and the requested up, on its side.
        EXPECT_NEAR(Vector3::Dot(u, Vector3::Cross(c.forward, c.up).Normalized()), 0.0f, 1e-5f);
        // Perpendicularity alone would also accept an upside-down view; the sign rules that out.
        EXPECT_GT(Vector3::Dot(u, c.up), 0.0f);
        // Up cross forward gives right in this left-handed system, so the three axes form one
        // consistent basis.
        EXPECT_TRUE(Near(Vector3::Cross(u, f), r));
    }
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
}

TEST(Quaternion, LookRotationDegenerateInputs) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // These directions are parallel to the default up, so the cross product that normally yields
    // right vanishes. The long vector checks that this is recognised whatever the length.
    const Vector3 dirs[] = {Vector3::up, Vector3::down, Vector3::up * 1e3f};
    for (const Vector3& d : dirs) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(IsFinite(q));
        EXPECT_TRUE(Near(q * Vector3::forward, d.Normalized())) << d;
        // Same as pitching a level view up or down: right stays right.
        EXPECT_TRUE(Near(q * Vector3::right, Vector3::right)) << d;
    }
    // Looking straight up is a pitch of -90 degrees, which tips the top of the head from up to
    // back.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::up, Vector3::back));
    const Quaternion noUp = Quaternion::LookRotation(Vector3::right, Vector3::zero);
    // Without an up vector the roll is open, so nothing but the viewing direction is checked.
    EXPECT_TRUE(Near(noUp * Vector3::forward, Vector3::right));
}

TEST(Quaternion, Interpolation) {
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::AngleAxis(90.0f, Vector3::up);
    const Quaternion half = Quaternion::AngleAxis(45.0f, Vector3::up);
    EXPECT_TRUE(Near(Quaternion::Slerp(a, b, 0.5f), half));
    // Halfway, a normalised linear blend meets the spherical one by symmetry. At a quarter it
    // would give about 21.6 degrees instead of 22.5, so that point is checked for Slerp alone.
    EXPECT_TRUE(Near(Quaternion::Lerp(a, b, 0.5f), half));
    EXPECT_TRUE(Near(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::up)));
    // -b is the same rotation; interpolation must still take the short arc.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    // Without flipping the sign the blend would follow the 270 degree arc the other way and end up
    // at -135 instead of 45.
    EXPECT_TRUE(Near(Quaternion::Slerp(a, negB, 0.5f), half));
    EXPECT_TRUE(Near(Quaternion::Slerp(a, b, 3.0f), b));
    EXPECT_TRUE(Near(Quaternion::Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(Near(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180.0f, Vector3::up)));
    // Nearly equal inputs must not produce NaN.
    const Quaternion tiny = Quaternion::AngleAxis(1e-4f, Vector3::right);
    // Slerp's usual weights divide by the sine of the angle between the inputs, which goes to zero
    // here.
    EXPECT_TRUE(IsFinite(Quaternion::Slerp(a, tiny, 0.5f)));
    EXPECT_TRUE(Near(Quaternion::Slerp(b, b, 0.3f), b));
}

TEST(Quaternion, CompositionAndInverse) {
    const Quaternion a = Quaternion::Euler(10.0f, 20.0f, 30.0f);
    const Quaternion b = Quaternion::AngleAxis(-75.0f, Vector3(1.0f, 1.0f, 0.0f));
    const Vector3 v{0.5f, -2.0f, 3.0f};
    // In a product the right-hand rotation acts first, as with matrices.
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
    EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v, 1e-5f));
    EXPECT_TRUE(Near(Quaternion::Inverse(a) * a, Quaternion::identity));
    // Inverse of a non-unit quaternion is still a true inverse.
    const Quaternion scaled{a.x * 2.0f, a.y * 2.0f, a.z * 2.0f, a.w * 2.0f};
    // Negating x, y and z alone would leave a product of squared length, 2 * 2 = 4 times identity,
    // so the inverse must also divide by it.
    EXPECT_TRUE(Near(Quaternion::Inverse(scaled) * scaled, Quaternion::identity));
    EXPECT_EQ(Quaternion::Inverse(Quaternion(0, 0, 0, 0)), Quaternion::identity);
    EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::identity);
}

TEST(Quaternion, AngleAndRotateTowards) {
    const Quaternion a = Quaternion::Euler(0.0f, 10.0f, 0.0f);
    const Quaternion b = Quaternion::Euler(0.0f, 100.0f, 0.0f);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion{-a.x, -a.y, -a.z, -a.w}), 0.0f, 1e-3f);
    // The angle is that of the shorter turn: 270 one way is 90 the other.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(270.0f, Vector3::up)), 90.0f, 1e-3f);
    EXPECT_TRUE(Near(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::Euler(0.0f, 40.0f, 0.0f)));
    // Only 90 degrees remain, so a step of 200 returns b itself, exactly and without going past
    // it.
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 200.0f), b);
}

TEST(Quaternion, ApproximatelyTreatsNegationAsEqual) {
    const Quaternion q = Quaternion::Euler(20.0f, 30.0f, 40.0f);
    EXPECT_TRUE(Approximately(q, Quaternion{-q.x, -q.y, -q.z, -q.w}));
    // Flipping one component alone gives a different rotation; just the flip of all four is
    // harmless.
    EXPECT_FALSE(Approximately(q, Quaternion{-q.x, q.y, q.z, q.w}));
    // The equality operator compares components, so it tells q from -q even though both rotate
    // alike.
    EXPECT_FALSE(q == (Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_FALSE(IsFinite(Quaternion{0.0f, NAN, 0.0f, 1.0f}));
}

}  // namespace
}  // namespace engine
