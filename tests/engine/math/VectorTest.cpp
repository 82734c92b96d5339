/*
 * Checks the two-, three- and four-component vectors, partly at compile time and partly in tests
 * on literal values. The static assertions prove that constants, operators and conversions work in
 * constant expressions, so a break there stops the build. The tests then cover handedness,
 * normalising, angles, projection, limited steps and comparison. Exact equality is used where an
 * input or constant should come back untouched, Near where rounding enters.
 */
#include "engine/math/Vector.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "tests/support/Near.h"

namespace engine {
namespace {

using test::Near;

// Constants and arithmetic are usable at compile time.
static_assert(Vector3::right + Vector3::up == Vector3(1.0f, 1.0f, 0.0f));
static_assert(2.0f * Vector3::one - Vector3::one / 2.0f == Vector3(1.5f, 1.5f, 1.5f));
static_assert(Vector3::Cross(Vector3::right, Vector3::up) == Vector3::forward);
// Widening fills the missing z with 0, and the narrowing conversions below drop the trailing
// components.
static_assert(Vector3(Vector2(1.0f, 2.0f)) == Vector3(1.0f, 2.0f, 0.0f));
static_assert(Vector2(Vector3(1.0f, 2.0f, 3.0f)) == Vector2(1.0f, 2.0f));
static_assert(Vector3(Vector4(Vector3(1.0f, 2.0f, 3.0f), 4.0f)) == Vector3(1.0f, 2.0f, 3.0f));
static_assert(Vector3()[2] == 0.0f && Vector4(1, 2, 3, 4)[3] == 4.0f);

TEST(Vector, CrossIsLeftHanded) {
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    // Swapping the operands reverses the result, so argument order matters to callers.
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::right), Vector3::back);
}

TEST(Vector, NormalizedDropsTinyVectors) {
    EXPECT_TRUE(Near(Vector3(3.0f, 0.0f, 4.0f).Normalized(), Vector3(0.6f, 0.0f, 0.8f)));
    // A length of 1e-6 counts as zero: dividing by it would blow rounding noise up into a
    // seemingly valid direction.
    EXPECT_EQ(Vector3(1e-6f, 0.0f, 0.0f).Normalized(), Vector3::zero);
    EXPECT_EQ(Vector2(0.0f, 1e-6f).Normalized(), Vector2::zero);
    EXPECT_EQ(Vector4(1e-6f, 0, 0, 0).Normalized(), Vector4::zero);
    Vector2 v{0.0f, -5.0f};
    v.Normalize();
    EXPECT_EQ(v, Vector2::down);
}

TEST(Vector, AnglesInDegrees) {
    // Lengths must not matter, as in the case scaled by 7. A zero vector has no direction, and its
    // angle is defined as 0 rather than NaN.
    const struct {
        Vector3 from, to;
        float angle;
    } cases[] = {{Vector3::right, Vector3::up, 90.0f},
                 {Vector3::right, Vector3::left, 180.0f},
                 {Vector3::forward, Vector3(1.0f, 0.0f, 1.0f), 45.0f},
                 {Vector3::one * 7.0f, Vector3::one, 0.0f},
                 {Vector3::zero, Vector3::up, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4f) << c.from << " " << c.to;
    }
    // Nearly parallel directions keep their small angle.
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3(0.0f, 1e-4f, 1.0f)), 1e-4f * kRad2Deg, 1e-6f);

    EXPECT_NEAR(Vector3::SignedAngle(Vector3::right, Vector3::up, Vector3::forward), 90.0f, 1e-4f);
    // Turning the reference axis round flips the sign and keeps the size.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::right, Vector3::up, Vector3::back), -90.0f, 1e-4f);
    // In 2D there is no axis to pass, and counter-clockwise is positive.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2::up, Vector2::right), 90.0f, 1e-4f);
}

TEST(Vector, ProjectionAndReflection) {
    const Vector3 v{2.0f, 3.0f, 4.0f};
    // The target's length must cancel out, so projecting on up * 5 gives the same as on up.
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3::up * 5.0f), Vector3(0.0f, 3.0f, 0.0f)));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3::up), Vector3(2.0f, 0.0f, 4.0f)));
    EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
    // The part along the normal changes sign and the rest is kept: y goes from -1 to 1 while x
    // stays 1.
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1.0f, -1.0f, 0.0f), Vector3::up), Vector3(1.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(Near(Vector2::Reflect(Vector2(1.0f, -2.0f), Vector2::right), Vector2(-1.0f, -2.0f)));
}

TEST(Vector, LengthLimitsAndSteps) {
    // The length is 10, so a limit of 5 halves every component; the shorter vector below comes
    // back exactly as it was.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0.0f, 6.0f, 8.0f), 5.0f), Vector3(0.0f, 3.0f, 4.0f)));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(1.0f, 1.0f, 0.0f), 5.0f), Vector3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(Vector2::ClampMagnitude(Vector2(3.0f, 4.0f), 0.0f), Vector2::zero);

    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(10.0f, 0.0f, 0.0f), 3.0f), Vector3(3.0f, 0.0f, 0.0f)));
    // The distance is about 1.73, less than the step, so the target itself is returned.
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3::one, 10.0f), Vector3::one);
    // Start and target coincide, so dividing by the distance between them would give NaN.
    EXPECT_EQ(Vector2::MoveTowards(Vector2::one, Vector2::one, 0.0f), Vector2::one);

    EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3::one, 2.0f), Vector3::one);
    EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3::one, -1.0f), Vector3::zero);
    EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 2.0f), Vector3::one * 2.0f);
    EXPECT_EQ(Vector3::Min(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Max(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(4, 5, 6));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(4, 10, 18));
}

TEST(Vector, ApproximatelyAndFinite) {
    // The default tolerance lies between these two offsets, 5e-6 accepted and 2e-5 refused; a
    // third argument replaces it.
    EXPECT_TRUE(Approximately(Vector3::one, Vector3::one + Vector3(5e-6f, 0.0f, 0.0f)));
    EXPECT_FALSE(Approximately(Vector3::one, Vector3::one + Vector3(0.0f, 2e-5f, 0.0f)));
    EXPECT_TRUE(Approximately(Vector3::one, Vector3(1.1f, 1.0f, 1.0f), 0.2f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons with NaN are false, so vectors holding it do not match even when written the
    // same.
    EXPECT_FALSE(Approximately(Vector3(nan, 0.0f, 0.0f), Vector3(nan, 0.0f, 0.0f)));
    EXPECT_TRUE(IsFinite(Vector3::one));
    // One infinite or NaN component is enough to make the whole vector not finite, and the bad one
    // is placed differently in each check.
    EXPECT_FALSE(IsFinite(Vector3(0.0f, inf, 0.0f)));
    EXPECT_FALSE(IsFinite(Vector2(nan, 0.0f)));
    EXPECT_FALSE(IsFinite(Vector4(0.0f, 0.0f, 0.0f, nan)));
}

}  // namespace
}  // namespace engine
