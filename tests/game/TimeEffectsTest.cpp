// The owner of the time scale: overlapping entries, their spans on unscaled
// time, early release and the final restore.

#include "game/TimeEffects.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "tests/support/TestWorld.h"

namespace {

// Pushes entries into a fresh TimeEffects, advances them by hand with Tick, and compares the scale
// it reports with the static engine::Time scale that it drives.
class TimeEffectsTest : public tolm::testing::TestWorld {
protected:
    // The engine's scale is static and outlives the fixture, so a test that leaves it changed
    // would slow the next one.
    ~TimeEffectsTest() override { engine::Time::TimeScale(1); }
    TimeEffects effects;
};

TEST_F(TimeEffectsTest, TheLowestLiveEntryRulesUntilEachSpanRunsOutThenFullSpeedReturns) {
    effects.Push(0.3f, 1.0f);   // slow motion for 1 s
    effects.Push(0.05f, 0.1f);  // a hit-stop inside it
    struct Step {
        float tick;
        float scale;
    };
    // The ticks add up: 0.11 s ends the 0.1 s entry, 0.91 s leaves the 1 s entry ruling, and 1.01
    // s ends that too.
    for (const Step s : {Step{0, 0.05f}, Step{0.05f, 0.05f}, Step{0.06f, 0.3f}, Step{0.8f, 0.3f}, Step{0.1f, 1}}) {
        effects.Tick(s.tick);
        EXPECT_FLOAT_EQ(effects.Scale(), s.scale);
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), s.scale);
    }
}

TEST_F(TimeEffectsTest, ReleaseEndsOneEntryAndClearRestoresFullSpeedWhateverIsLive) {
    const auto pause = effects.Push(0, TimeEffects::kForever);
    const auto slow = effects.Push(0.5f, 10);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    // Spans count down even while the scale is 0, so the 10 s entry ends behind the pause and the
    // release finds nothing left to rule.
    effects.Tick(100);
    EXPECT_TRUE(effects.Active(pause)) << "forever outlives any tick";
    EXPECT_FALSE(effects.Active(slow));
    effects.Release(pause);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    effects.Release(pause);  // an ended id is ignored

    effects.Push(0.2f, 5);
    effects.Clear();
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(effects.Scale(), 1);
}

TEST_F(TimeEffectsTest, ScalesAreClampedAndEmptySpansAddNothing) {
    EXPECT_EQ(effects.Push(0.5f, 0), 0u);
    EXPECT_EQ(effects.Push(0.5f, -1), 0u);
    EXPECT_EQ(effects.Scale(), 1);
    effects.Push(-3, 1);
    EXPECT_EQ(effects.Scale(), 0);
    // Without this the live entry at 0, being the lowest, would hide the clamp of 7 to 1.
    effects.Clear();
    effects.Push(7, 1);
    EXPECT_EQ(effects.Scale(), 1);
}

TEST_F(TimeEffectsTest, ATimeScaleSetElsewhereIsLeftAloneWhileNothingChanges) {
    engine::Time::TimeScale(0.5f);
    // With no entry live, Tick must not write 1 over the foreign 0.5.
    effects.Tick(0.1f);
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
}

}  // namespace
