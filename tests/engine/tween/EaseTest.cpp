/*
 * Checks the easing functions as pure mappings from progress to value, with no world, frames or
 * fixture. Some tests sweep over many eases for rules they share, such as exact ends and symmetry,
 * while others compare chosen points with values worked out by hand. The enum's numbers are pinned
 * as well, and the last test covers the overload that takes a Curve.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Ease, EveryEaseIsExactAtTheEnds) {
    // Casting each number up to kEaseCount brings a newly added ease under these checks without a
    // change here.
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        // Equality is exact on purpose: rounding left over at progress 1 would leave an eased
        // value beside its target. Progress outside 0 to 1 is clamped, so -0.5 reads as 0 and 2 as
        // 1.
        EXPECT_EQ(EaseValue(e, 0), 0.0f) << i;
        EXPECT_EQ(EaseValue(e, 1), 1.0f) << i;
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f) << i;
        EXPECT_EQ(EaseValue(e, 2), 1.0f) << i;
        // Continuous near the ends: no ease jumps at the last moment (the
        // Circ eases come closest, their slope being vertical at one end).
        EXPECT_NEAR(EaseValue(e, 1e-4f), 0.0f, 0.02f) << i;
        // The tolerance fits a quarter circle: 1 - sqrt(1 - t * t) at 0.9999 is about 0.986, which
        // is 0.014 short of the end.
        EXPECT_NEAR(EaseValue(e, 1 - 1e-4f), 1.0f, 0.02f) << i;
    }
}

// Samples spread over the enum are enough: a value inserted before InOutBounce shifts at least
// that one.
TEST(Ease, NumbersAreFixedForContent) {
    EXPECT_EQ(static_cast<int>(Ease::Unset), 0);
    EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
    EXPECT_EQ(static_cast<int>(Ease::InSine), 2);
    EXPECT_EQ(static_cast<int>(Ease::OutQuad), 6);
    EXPECT_EQ(static_cast<int>(Ease::InElastic), 23);
    EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
}

TEST(Ease, MidpointValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The less obvious rows: OutSine at a third is sin(30 degrees), InExpo is 2^-5, InOutCubic at
    // 0.75 is 1 - 4 * 0.25^3, and InBounce at 0.5 is 1 minus the OutBounce row.
    for (const Case& c : {
                 Case{Ease::Unset, 0.5f, 0.75f},  // the default, OutQuad
                 Case{Ease::Linear, 0.3f, 0.3f},
                 Case{Ease::InQuad, 0.5f, 0.25f},
                 Case{Ease::OutQuad, 0.5f, 0.75f},
                 Case{Ease::InOutQuad, 0.25f, 0.125f},
                 Case{Ease::InCubic, 0.5f, 0.125f},
                 Case{Ease::OutCubic, 0.5f, 0.875f},
                 Case{Ease::InQuart, 0.5f, 0.0625f},
                 Case{Ease::InQuint, 0.5f, 0.03125f},
                 Case{Ease::InOutSine, 0.5f, 0.5f},
                 Case{Ease::OutSine, 1.0f / 3, 0.5f},
                 Case{Ease::InExpo, 0.5f, 0.03125f},
                 Case{Ease::InOutCubic, 0.75f, 0.9375f},
                 Case{Ease::OutBounce, 0.5f, 0.765625f},
                 Case{Ease::InBounce, 0.5f, 0.234375f},
         }) {
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
    }
}

// Just the input is clamped; results may leave 0 to 1. The In and Out samples mirror each other,
// 0.3 against 0.7 and 0.1 against 0.9.
TEST(Ease, BackAndElasticOvershoot) {
    EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
    EXPECT_LT(EaseValue(Ease::InElastic, 0.9f), 0.0f);
}

TEST(Ease, InOutEasesAreSymmetric) {
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutElastic, Ease::InOutBack, Ease::InOutBounce}) {
        EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-5f) << static_cast<int>(e);
        // InOutQuad at 0.3 gives 0.18 and at 0.7 gives 0.82, which add up to 1.
        for (float t : {0.1f, 0.3f, 0.45f})
            EXPECT_NEAR(EaseValue(e, t) + EaseValue(e, 1 - t), 1.0f, 1e-5f) << static_cast<int>(e) << " at " << t;
    }
}

TEST(Ease, ACurveEasesByItsValue) {
    // Flat tangents at both keys make the halfway point the mean of 0 and 2. Past the last key its
    // value holds, and it need not be 1.
    Curve c{{0, 0, 0, 0}, {1, 2, 0, 0}};
    EXPECT_NEAR(EaseValue(c, 0.5f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(EaseValue(c, 3), 2);
}

}  // namespace
}  // namespace engine
