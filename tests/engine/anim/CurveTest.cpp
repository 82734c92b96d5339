#include "engine/anim/Curve.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// h00..h11 written out by hand for each point, to check the segment scaling.
TEST(Curve, HermiteBetweenKeysScalesTangentsBySegmentLength) {
    // Segment of length 2 from (1, 3) to (3, 7), out tangent 1, in tangent -2.
    Curve c{{1, 3, 0, 1}, {3, 7, -2, 0}};
    struct Case {
        float t;
        float expected;
    };
    // s = 0.5: h00 = .5, h10 = .125, h01 = .5, h11 = -.125
    //   .5*3 + .125*2*1 + .5*7 + (-.125)*2*(-2) = 1.5 + .25 + 3.5 + .5
    // s = 0.25: h00 = .84375, h10 = .140625, h01 = .15625, h11 = -.046875
    //   .84375*3 + .140625*2 + .15625*7 + (-.046875)*2*(-2)
    for (const Case& k :
         {Case{1, 3}, Case{3, 7}, Case{2, 5.75f}, Case{1.5f, 0.84375f * 3 + 0.28125f + 0.15625f * 7 + 0.1875f}}) {
        EXPECT_NEAR(c.Evaluate(k.t), k.expected, 1e-5f) << "t = " << k.t;
    }
}

TEST(Curve, PicksTheSegmentAndClampsOutside) {
    Curve c;
    // Added out of order: AddKey keeps them sorted.
    c.AddKey(2, 10);
    c.AddKey(0, 0);
    EXPECT_EQ(c.AddKey(1, 4), 1);
    ASSERT_EQ(c.keys.size(), 3u);
    EXPECT_FLOAT_EQ(c.keys[2].time, 2);
    // Flat tangents: the midpoint of each segment is the mean of its keys.
    EXPECT_NEAR(c.Evaluate(0.5f), 2, 1e-6f);
    EXPECT_NEAR(c.Evaluate(1.5f), 7, 1e-6f);
    EXPECT_FLOAT_EQ(c.Evaluate(-5), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(50), 10);
}

TEST(Curve, LinearCurveIsAStraightLine) {
    Curve c = Curve::Linear(0, 1, 4, 9);
    for (float t : {0.0f, 0.3f, 1.0f, 2.5f, 4.0f}) EXPECT_NEAR(c.Evaluate(t), 1 + 2 * t, 1e-5f);
}

TEST(Curve, OneKeyIsConstantAndNoKeysIsZero) {
    EXPECT_FLOAT_EQ(Curve{}.Evaluate(3), 0);
    Curve one{{5, 2.5f, 7, -7}};
    for (float t : {-1.0f, 5.0f, 9.0f}) EXPECT_FLOAT_EQ(one.Evaluate(t), 2.5f);
}

TEST(Curve, KeysAtTheSameTimeStepWithoutDividingByZero) {
    Curve c{{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}};
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 5);
}

TEST(Curve, IsAReflectedRecordWithAListOfKeyframes) {
    const RecordInfo& curve = Curve::StaticRecord();
    EXPECT_EQ(curve.fullName, "engine.Curve");
    const FieldInfo* keys = curve.FindField("keys");
    ASSERT_NE(keys, nullptr);
    const RecordInfo& key = Keyframe::StaticRecord();
    for (const char* name : {"time", "value", "inTangent", "outTangent"})
        EXPECT_NE(key.FindField(name), nullptr) << name;
}

}  // namespace
}  // namespace engine
