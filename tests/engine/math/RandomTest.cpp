/*
 * Checks that random sequences replay from a seed, that ranges respect their bounds and that
 * sampled shapes have the right size. The statistical tests use fixed seeds, so their outcome is
 * repeatable from run to run. Determinism is checked on raw 32-bit draws first, then through the
 * shared generator.
 */
#include "engine/math/Random.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace engine {
namespace {

// Takes the generator by reference and advances it by n, so a second call continues the sequence
// instead of repeating it.
std::vector<std::uint32_t> Draw(RandomGenerator& g, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(g.NextU32());
    return out;
}

TEST(Random, SeedDeterminesSequence) {
    RandomGenerator a(12345);
    RandomGenerator b(12345);
    RandomGenerator c(12346);
    const auto first = Draw(a, 64);
    EXPECT_EQ(first, Draw(b, 64));
    EXPECT_NE(first, Draw(c, 64));
    // The generator has already made 64 draws, so Seed must reset its whole state for the sequence
    // to repeat.
    a.Seed(12345);
    EXPECT_EQ(first, Draw(a, 64));
    // Zero is a valid seed, not a stuck state.
    RandomGenerator zero(0);
    const auto z = Draw(zero, 8);
    EXPECT_NE(std::count(z.begin(), z.end(), 0u), 8);
    RandomGenerator clock1 = RandomGenerator::FromClock();
    RandomGenerator clock2 = RandomGenerator::FromClock();
    // The two are created back to back, so they must differ even if the clock has not advanced
    // between the calls.
    EXPECT_NE(Draw(clock1, 4), Draw(clock2, 4));
}

TEST(Random, SequenceIsPinned) {
    // Recorded replays and networked simulation depend on these exact values;
    // if this fails the generator changed and old seeds no longer replay.
    RandomGenerator g(2024);
    const std::vector<std::uint32_t> expected = {0x21263e7eu, 0x51d32897u, 0xc8e3abb4u,
                                                 0x081333f3u, 0xbceeb72cu, 0xb88faf04u};
    EXPECT_EQ(Draw(g, 6), expected);
}

TEST(Random, IntRangeExcludesUpperBound) {
    RandomGenerator g(7);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 30000; ++i) {
        const int v = g.Range(0, 3);
        // This check has to come before the count below, because v is used as an index into three
        // elements.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++counts[v];
    }
    // One value in three of 30000 gives 10000. The standard deviation is about 82, so 500 leaves
    // roughly six of them.
    for (int n : counts) EXPECT_NEAR(n, 10000, 500);

    bool sawLow = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = g.Range(-5, -3);
        ASSERT_TRUE(v == -5 || v == -4) << v;
        sawLow |= v == -5;
    }
    EXPECT_TRUE(sawLow);
    // An empty or reversed integer range returns the first argument. The float overload treats
    // reversed bounds as the same interval.
    EXPECT_EQ(g.Range(4, 4), 4);
    EXPECT_EQ(g.Range(4, 1), 4);
    // The width is 2^32 - 1, which overflows int, so the subtraction cannot be done in plain int
    // arithmetic.
    for (int i = 0; i < 100; ++i) ASSERT_LT(g.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, FloatRangeCoversClosedInterval) {
    RandomGenerator g(99);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float v = g.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // About 20 of the 200000 draws should fall within 1e-4 of each end.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);

    for (int i = 0; i < 10000; ++i) {
        const float v = g.Range(-2.5f, 7.0f);
        ASSERT_GE(v, -2.5f);
        ASSERT_LE(v, 7.0f);
        const float r = g.Range(7.0f, -2.5f);  // reversed bounds
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 7.0f);
        // The bounds are only about a dozen representable floats apart, so rounding while scaling
        // could easily step outside them.
        const float tight = g.Range(0.1f, 0.1f + 1e-7f);
        ASSERT_GE(tight, 0.1f);
        ASSERT_LE(tight, 0.1f + 1e-7f);
    }
    EXPECT_EQ(g.Range(3.0f, 3.0f), 3.0f);
}

TEST(Random, Shapes) {
    RandomGenerator g(5);
    Vector3 sum;
    for (int i = 0; i < 5000; ++i) {
        const Vector3 in = g.InsideUnitSphere();
        ASSERT_LE(in.Magnitude(), 1.0f);
        sum += in;
        ASSERT_NEAR(g.OnUnitSphere().Magnitude(), 1.0f, 1e-5f);
        ASSERT_LE(g.InsideUnitCircle().Magnitude(), 1.0f);
        const Quaternion q = g.RotationUniform();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // Centred on the origin, not pushed into one octant.
    EXPECT_LT((sum / 5000.0f).Magnitude(), 0.05f);
}

TEST(Random, SharedGeneratorIsReseedable) {
    // The static functions draw from one shared generator, so the same calls in the same order
    // after reseeding must repeat their values.
    Random::Seed(31);
    const int a = Random::Range(0, 1000000);
    const float b = Random::Value();
    Random::Seed(31);
    EXPECT_EQ(Random::Range(0, 1000000), a);
    EXPECT_EQ(Random::Value(), b);
    EXPECT_EQ(&Random::Shared(), &Random::Shared());
}

}  // namespace
}  // namespace engine
