/*
 * Covers the scalar helpers: float-to-text conversion, clamping and blending, rounding to int,
 * wrapping, angles and damped motion. Most tests are tables of inputs and expected values that
 * include the seams, such as halves, range ends, zero lengths of time and the 0/360 join. The text
 * tests go from float through ShortestDecimal to text and back, and compare bits. The damping
 * tests step a value repeatedly, carrying position and velocity from one step to the next.
 */
#include "engine/math/Scalar.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "engine/math/Vector.h"
#include "tests/support/Near.h"

namespace engine {
namespace {

// The shortest text of a double, as JSON writers print it.
std::string DoubleText(double d) {
    // The shortest form of a double needs at most 24 characters, as in -1.7976931348623157e+308.
    // to_chars writes no terminator, so the string is cut at the returned pointer.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, d).ptr);
}

// Rounds twice, first from text to double and then to float, as a reader that stores numbers as
// doubles would. A short decimal can land on a neighbouring float this way, which is what the last
// table entry guards against.
float ReadBackAsFloat(const std::string& text) {
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return static_cast<float>(d);
}

TEST(Scalar, ShortestDecimalWritesFloatsShortAndReadsThemBack) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
            {11.95f, "11.95"},
            {0.1f, "0.1"},
            {-2.5f, "-2.5"},
            {1.0f / 3.0f, "0.33333334"},
            {16777216.0f, "16777216"},
            {std::numeric_limits<float>::max(), "3.4028235e+38"},
            {std::numeric_limits<float>::denorm_min(), "1e-45"},
            {0.0f, "0"},
            // Its shortest decimal, 7.038531e-26, as a double rounds to the
            // float next to it: the exact value is written instead.
            {7.038531e-26f, "7.038530691851209e-26"},
    };
    for (const Case& c : cases) {
        const std::string text = DoubleText(ShortestDecimal(c.value));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ReadBackAsFloat(text), c.value) << text;
    }
    // NaN differs from itself, so equality cannot check it.
    EXPECT_TRUE(std::isnan(ShortestDecimal(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(ShortestDecimal(-std::numeric_limits<float>::infinity()), -std::numeric_limits<double>::infinity());
    // -0.0 equals 0.0, so only the sign bit shows that the sign was kept.
    EXPECT_TRUE(std::signbit(ShortestDecimal(-0.0f)));

    // A sweep over every exponent and many mantissas: each float comes back
    // bit for bit.
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 4093) {
        const auto pattern = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        // Infinities and NaNs also turn up among the patterns, and they have no decimal digits to
        // round-trip.
        if (!std::isfinite(value)) continue;
        const float back = ReadBackAsFloat(DoubleText(ShortestDecimal(value)));
        // Bytes are compared instead of values so that a lost minus sign on zero would count as a
        // failure.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << DoubleText(ShortestDecimal(value));
    }
}

TEST(Scalar, ClampAndInterpolation) {
    EXPECT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Clamp(2, 5, 1), 5);  // crossed bounds: lo wins
    EXPECT_EQ(Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_EQ(LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_EQ(InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    EXPECT_EQ(InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // Equal bounds would divide zero by zero; the result is defined as 0.
    EXPECT_EQ(InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
}

TEST(Scalar, ApproximatelyIsRelativeWithAFloorNearZero) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + FLT_EPSILON));
    // The tolerance grows with the values: 0.5 in a million is accepted and 2 in a million is not.
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Approximately(1e6f, 1e6f + 2.0f));
    // Next to zero a purely relative tolerance would shrink to nothing, so a small absolute one
    // takes over.
    EXPECT_TRUE(Approximately(0.0f, 4.0f * FLT_EPSILON));
    EXPECT_FALSE(Approximately(0.0f, 1e-5f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
}

TEST(Scalar, RoundToIntSendsHalvesToEven) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. Values beyond the int range stop
    // at its ends, where a plain cast would be undefined behaviour.
    const struct {
        float in;
        int out;
    } cases[] = {{0.5f, 0},  {1.5f, 2},  {2.5f, 2},    {3.5f, 4}, {-0.5f, 0},  {-1.5f, -2},      {-2.5f, -2},
                 {0.49f, 0}, {0.51f, 1}, {-0.51f, -1}, {7.0f, 7}, {-7.0f, -7}, {1e10f, INT_MAX}, {-1e10f, INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Scalar, FloorAndCeilToInt) {
    EXPECT_EQ(FloorToInt(-0.5f), -1);
    EXPECT_EQ(FloorToInt(2.9f), 2);
    EXPECT_EQ(CeilToInt(-0.5f), 0);
    EXPECT_EQ(CeilToInt(2.1f), 3);
    EXPECT_EQ(FloorToInt(3e9f), INT_MAX);
    EXPECT_EQ(Sign(0.0f), 1.0f);
    // Zero of either sign counts as positive, so Sign never yields 0 for these and can be used as
    // a direction.
    EXPECT_EQ(Sign(-0.0f), 1.0f);
    EXPECT_EQ(Sign(-2.0f), -1.0f);
}

TEST(Scalar, RepeatWrapsIntoHalfOpenRange) {
    // Unlike fmod, the result does not take the sign of t: -0.5 over 3 gives 2.5, and a t equal to
    // the length gives 0.
    const struct {
        float t, length, out;
    } cases[] = {{0.0f, 3.0f, 0.0f},  {3.0f, 3.0f, 0.0f}, {4.5f, 3.0f, 1.5f},     {-0.5f, 3.0f, 2.5f},
                 {-3.0f, 3.0f, 0.0f}, {7.0f, 2.5f, 2.0f}, {370.0f, 360.0f, 10.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Repeat(c.t, c.length), c.out) << c.t << " mod " << c.length;
    }
    // A tiny negative t must not round up to length itself.
    const float r = Repeat(-1e-9f, 1.0f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
}

TEST(Scalar, PingPongBouncesBetweenZeroAndLength) {
    // With length 2 the pattern repeats every 4: t = 3 is on the way back and gives 4 - 3 = 1, and
    // negative t mirrors positive.
    const struct {
        float t, out;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 1.0f}, {4.0f, 0.0f}, {5.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(PingPong(c.t, 2.0f), c.out) << c.t;
}

TEST(Scalar, DeltaAngleTakesTheShortWay) {
    // Results lie above -180 and up to 180 inclusive, so a half turn comes out as +180 whichever
    // way it is asked.
    const struct {
        float current, target, out;
    } cases[] = {{0.0f, 90.0f, 90.0f},    {0.0f, 270.0f, -90.0f}, {350.0f, 10.0f, 20.0f},
                 {10.0f, 350.0f, -20.0f}, {0.0f, 180.0f, 180.0f}, {180.0f, 0.0f, 180.0f},
                 {0.0f, -180.0f, 180.0f}, {720.0f, 45.0f, 45.0f}, {-30.0f, 30.0f, 60.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(DeltaAngle(c.current, c.target), c.out) << c.current << " -> " << c.target;
    }
}

TEST(Scalar, StepsTowardsTargets) {
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    // Across the 0/360 seam: 350 -> 10 goes up through 360.
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The remaining 20 degrees fit into the step, so the target comes back as passed, 10 and not
    // 370.
    EXPECT_EQ(MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
    // The result is not wrapped: 350 + 20 * 0.5 stays 360. Below, t is clamped to 1 and 10 - 20
    // stays -10.
    EXPECT_FLOAT_EQ(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(LerpAngle(10.0f, 350.0f, 2.0f), -10.0f);
}

TEST(Scalar, SmoothDampConvergesWithoutOvershoot) {
    struct Case {
        float start, target, velocity, smoothTime, dt;
    };
    const Case cases[] = {
            {0.0f, 10.0f, 0.0f, 0.3f, 1.0f / 60.0f},   {5.0f, -5.0f, 0.0f, 0.1f, 1.0f / 30.0f},
            {0.0f, 10.0f, -20.0f, 0.5f, 1.0f / 60.0f},  // starts moving away
            {0.0f, 10.0f, 0.0f, 0.05f, 1.0f},           // one huge step would overshoot
            {0.0f, 1.0f, 50.0f, 0.2f, 1.0f / 60.0f},    // fast start towards target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " v0 " << c.velocity << " T "
                                        << c.smoothTime << " dt " << c.dt);
        float x = c.start;
        float v = c.velocity;
        // Multiplying by the direction lets one inequality detect passing the target for rising
        // and falling cases alike.
        const float dir = Sign(c.target - c.start);
        for (int i = 0; i < 600; ++i) {
            // v is both input and output; the same variable must be handed back at each step or
            // the motion loses its momentum.
            x = SmoothDampStep(x, c.target, v, c.smoothTime, c.dt);
            ASSERT_LE((x - c.target) * dir, 0.0f) << "passed the target at step " << i;
        }
        EXPECT_NEAR(x, c.target, 1e-3f);
        EXPECT_NEAR(v, 0.0f, 1e-2f);
    }
}

TEST(Scalar, SmoothDampOvershootLandsExactly) {
    // Fast enough towards the target that the raw step would land past it.
    float v = 50.0f;
    EXPECT_EQ(SmoothDampStep(0.0f, 1.0f, v, 0.2f, 0.1f), 1.0f);
    // Velocity is cleared on landing; otherwise the next step would carry the value past the
    // target.
    EXPECT_EQ(v, 0.0f);
    float still = 0.0f;
    EXPECT_EQ(SmoothDampStep(3.0f, 3.0f, still, 0.2f, 0.016f), 3.0f);
    // With no time elapsed neither value nor velocity may change.
    float paused = 4.0f;
    EXPECT_EQ(SmoothDampStep(1.0f, 3.0f, paused, 0.2f, 0.0f), 1.0f);
    EXPECT_EQ(paused, 4.0f);
}

TEST(Scalar, SmoothDampVectorsFollowTheSameSpring) {
    const Vector3 target{4.0f, -2.0f, 8.0f};
    Vector3 p3;
    Vector3 v3;
    Vector2 p2;
    Vector2 v2;
    float px = 0.0f;
    float vx = 0.0f;
    for (int i = 0; i < 300; ++i) {
        const Vector3 before = p3;
        p3 = SmoothDampStep(p3, target, v3, 0.25f, 1.0f / 60.0f);
        p2 = SmoothDampStep(p2, Vector2(target), v2, 0.25f, 1.0f / 60.0f);
        px = SmoothDampStep(px, target.x, vx, 0.25f, 1.0f / 60.0f);
        // The distance may not grow from step to step; the small allowance absorbs rounding once
        // the point has practically arrived.
        ASSERT_LE(Vector3::Distance(p3, target), Vector3::Distance(before, target) + 1e-6f);
    }
    EXPECT_TRUE(test::Near(p3, target, 1e-3f));
    EXPECT_TRUE(test::Near(p2, Vector2(target), 1e-3f));
    // Along one axis the vector spring is the scalar one.
    EXPECT_FLOAT_EQ(p3.x, px);

    Vector3 v = target * 50.0f;
    EXPECT_EQ(SmoothDampStep(Vector3::zero, target, v, 0.2f, 0.1f), target);
    EXPECT_EQ(v, Vector3::zero);
}

}  // namespace
}  // namespace engine
