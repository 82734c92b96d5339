// The clocks of a World: deltas, the time scale, frame count and the physics
// step accumulator.

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "engine/core/World.h"
#include "tests/engine/core/Probe.h"

namespace time_test {

using namespace engine;
using probe_test::Calls;
using probe_test::ClearCalls;
using probe_test::Probe;

// Checks the clocks of a world by running frames of chosen length and reading Time afterwards or
// from inside callbacks. A frame's length is clamped and scaled to give the delta, which feeds
// both the game time and an accumulator that releases physics steps of fixed length. What is left
// in the accumulator carries over to the next frame, so the order of calls within a test matters.
// Probes record their callbacks in a shared call list, from which the steps are counted.
class TimeTest : public probe_test::ProbeTest {
protected:
    // Physics steps in each of the frames given (by their unscaled length).
    std::vector<int> StepsPerFrame(std::initializer_list<double> frames) {
        std::vector<int> out;
        for (double f : frames) {
            // The list is emptied before each frame so that only that frame's steps count. One
            // probe logs one call per step, so a second probe would double the result.
            ClearCalls();
            World().Frame(f);
            out.push_back(static_cast<int>(Calls({"PhysicsStep"}).size()));
        }
        return out;
    }
};

TEST_F(TimeTest, DeltaIsClampedThenScaledAndUnscaledDeltaIsNot) {
    struct Case {
        double frame;
        float scale;
        double delta;
    };
    // The third case fixes the order: 1 s is clamped to 1/3 s and then halved to 1/6 s. Scaling
    // first would give 1/3 s.
    const Case cases[] = {
            {1.0 / 60, 1, 1.0 / 60}, {1.0, 1, 1.0 / 3}, {1.0, 0.5f, 1.0 / 6}, {0.1, 2, 0.2}, {1.0 / 60, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " s at scale " << c.scale);
        RebuildWorld();
        Time::TimeScale(c.scale);
        World().Frame(c.frame);
        // A second, equal frame makes the totals differ from a single delta.
        World().Frame(c.frame);
        EXPECT_FLOAT_EQ(Time::DeltaTime(), static_cast<float>(c.delta));
        EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), static_cast<float>(c.frame));
        EXPECT_FLOAT_EQ(Time::GameTime(), static_cast<float>(2 * c.delta));
        EXPECT_FLOAT_EQ(Time::UnscaledTime(), static_cast<float>(2 * c.frame));
        EXPECT_EQ(Time::FrameCount(), 2);
    }
}

TEST_F(TimeTest, TimeScaleRefusesNegativeAndNonFiniteValues) {
    Time::TimeScale(0.5f);
    using Limits = std::numeric_limits<float>;
    // A refused value must leave the earlier 0.5 in place and log one warning.
    for (float bad : {-1.0f, Limits::quiet_NaN(), Limits::infinity()}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        Time::TimeScale(bad);
        EXPECT_EQ(log.CountOf(LogKind::Warning, "time scale"), 1);
        EXPECT_EQ(Time::TimeScale(), 0.5f);
    }
}

TEST_F(TimeTest, TheAccumulatorDecidesHowManyPhysicsStepsAFrameHolds) {
    MakeProbe("A");
    // With a 0.02 s step the first frame holds 0.0167 s and no step. The second reaches 0.0333 s,
    // runs one step and keeps 0.0133 s. Six frames add up to 0.1 s, or five steps.
    EXPECT_EQ(StepsPerFrame({1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60}),
              (std::vector<int>{0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(StepsPerFrame({0, 0.05, 0.05, 0.02}), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(StepsPerFrame({1.0}), std::vector<int>{16});  // a 1/3 s delta, 0.0133 s left over
    Time::TimeScale(0.5f);
    // Starts from the 0.0133 s left over: adding 0.0083 s passes 0.02 s once, and the next two
    // frames only reach 0.0183 s.
    EXPECT_EQ(StepsPerFrame({1.0 / 60, 1.0 / 60, 1.0 / 60}), (std::vector<int>{1, 0, 0}));
    Time::TimeScale(0);
    EXPECT_EQ(StepsPerFrame({1.0, 1.0}), (std::vector<int>{0, 0}));
}

TEST_F(TimeTest, PhysicsCatchUpIsBoundedAndDropsTheBacklog) {
    MakeProbe("A");
    Time::FixedDeltaTime(0.001f);
    EXPECT_EQ(StepsPerFrame({1.0 / 60}), std::vector<int>{16});  // within the bound
    Time::FixedDeltaTime(0.0001f);
    // 166 steps due each frame; the bound holds and nothing piles up.
    EXPECT_EQ(StepsPerFrame({1.0 / 60, 1.0 / 60}),
              (std::vector<int>{World::kMaxPhysicsSteps, World::kMaxPhysicsSteps}));
    // Less than one step remains, so the steps beyond the bound were dropped and not saved for
    // later frames.
    EXPECT_LT(World().GetClock().accumulator, 0.0001);

    LogCapture log;
    Time::FixedDeltaTime(0);
    Time::FixedDeltaTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log.CountOf(LogKind::Warning, "fixed step"), 2);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.0001f);
}

TEST_F(TimeTest, InsideAPhysicsStepTimeReadsTheStep) {
    MakeProbe("A");
    std::vector<float> stepDelta, stepTime, updateDelta;
    probe_test::At("A:PhysicsStep", [&](Probe&) {
        EXPECT_TRUE(Time::InPhysicsStep());
        stepDelta.push_back(Time::DeltaTime());
        stepTime.push_back(Time::GameTime());
    });
    probe_test::At("A:Update", [&](Probe&) {
        EXPECT_FALSE(Time::InPhysicsStep());
        updateDelta.push_back(Time::DeltaTime());
    });
    // 0.05 s holds two steps and leaves 0.01 s. Inside the steps the game time reads 0.02 and
    // 0.04; afterwards Update sees the whole frame's delta again.
    World().Frame(0.05);
    EXPECT_EQ(stepDelta, (std::vector<float>{0.02f, 0.02f}));
    ASSERT_EQ(stepTime.size(), 2u);
    EXPECT_FLOAT_EQ(stepTime[0], 0.02f);
    EXPECT_FLOAT_EQ(stepTime[1], 0.04f);
    EXPECT_EQ(updateDelta, std::vector<float>{0.05f});
    EXPECT_FLOAT_EQ(Time::GameTime(), 0.05f);
}

}  // namespace time_test
