/*
 * Tests sequences, which place tweens, gaps and callbacks on one timeline and play them as a unit.
 * The tests build a timeline from linear float tweens on the fixture's array, then either jump
 * along it with Goto or let frames pass, and compare the floats with hand-computed positions.
 * Callbacks append to a shared list of events, so their order is checked as well as their number.
 * Building comes first: a sequence takes no more children once its first update has run.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/tween/Tweens.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

using tolm::testing::TestWorld;

// Four floats serve as independent targets, and the event list records callbacks in the order they
// run. GoogleTest builds a new fixture for each test, so the floats start at 0.
class SequenceTest : public TestWorld {
protected:
    Tweens& T() { return Tweens::Of(World()); }

    // A linear tween of v[i] to end.
    TweenHandle Of(int i, float end, float duration) {
        // The index is captured by value, since the lambdas outlive this call; the array is
        // reached through the fixture.
        return T()
                .Float([this, i] { return v[i]; }, [this, i](float x) { v[i] = x; }, end, duration)
                .Easing(Ease::Linear);
    }

    float v[4] = {0, 0, 0, 0};
    std::vector<std::string> events;
};

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbacksLayOutTheTimeline) {
    SequenceHandle s = T().Sequence();
    // The layout is v0 from 0 to 0.5, v1 from 0.5 to 1, v2 from 0.5 to 0.75 because Join shares
    // the start of the last appended child, and v3 from 0.1 to 0.3. The interval then moves the
    // end to 1.5, where the appended callback sits.
    s.Append(Of(0, 1, 0.5f))
            .Append(Of(1, 1, 0.5f))
            .Join(Of(2, 1, 0.25f))
            .Insert(0.1f, Of(3, 1, 0.2f))
            .AppendInterval(0.5f)
            .AppendCallback([this] { events.push_back("end"); })
            .InsertCallback(0.6f, [this] { events.push_back("0.6"); });
    s.OnComplete([this] { events.push_back("complete"); });
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);

    struct Case {
        float time;
        float x, y, z, w;
    };
    // At 0.25, v3 is (0.25 - 0.1) / 0.2 = 0.75 of the way. The third case jumps back to 0.05,
    // which must return finished children to their starts.
    for (const Case& c : {Case{0.25f, 0.5f, 0, 0, 0.75f}, Case{0.75f, 1, 0.5f, 1, 1}, Case{0.05f, 0.1f, 0, 0, 0},
                          Case{1.5f, 1, 1, 1, 1}}) {
        s.Goto(c.time);
        EXPECT_NEAR(v[0], c.x, 1e-4f) << c.time;
        EXPECT_NEAR(v[1], c.y, 1e-4f) << c.time;
        EXPECT_NEAR(v[2], c.z, 1e-4f) << c.time;
        EXPECT_NEAR(v[3], c.w, 1e-4f) << c.time;
    }
    EXPECT_TRUE(events.empty());  // Goto runs no callback
    EXPECT_TRUE(s.IsActive());
    EXPECT_FALSE(s.IsPlaying());

    s.Goto(0.3f);
    s.Play();
    Seconds(1.5);
    // The earlier jump to 1.5 did not use up the callbacks: both still run as play passes them,
    // and the sequence's own completion comes last.
    EXPECT_EQ(events, (std::vector<std::string>{"0.6", "end", "complete"}));
    EXPECT_FALSE(s.IsActive());
    for (float x : v) EXPECT_FLOAT_EQ(x, 1);
}

TEST_F(SequenceTest, ChildrenKeepTheirEaseAndLoopsAndStartWhenReached) {
    SequenceHandle s = T().Sequence();
    // v0 goes 0 -> 5 -> back to 0 (yoyo); then to 8 from wherever it is then.
    s.Append(Of(0, 5, 0.25f).Loops(2, LoopType::Yoyo).Easing(Ease::InQuad)).Append(Of(0, 8, 0.5f));
    int childSteps = 0;
    // Starts at 0.5 along with the second child and takes 3 * 0.1 s, so it ends at 0.8 and leaves
    // the total at 1.
    s.Join(Of(1, 1, 0.1f).Loops(3).OnStepComplete([&] { ++childSteps; }));
    EXPECT_FLOAT_EQ(s.Duration(), 1);
    Frames(1);  // started: the timeline plays from 0
    s.Goto(0.125f);
    EXPECT_NEAR(v[0], 5 * 0.25f, 1e-4f);  // InQuad at half way
    s.Goto(0.3125f);
    // 0.0625 s into the return loop is a quarter of the way back, at path position 0.75, and 0.75
    // squared is 0.5625.
    EXPECT_NEAR(v[0], 5 * 0.5625f, 1e-4f);  // on the way back, along the same path
    s.Goto(0.75f);
    EXPECT_NEAR(v[0], 4, 1e-4f);  // the second child started at 0
    s.Goto(0);
    s.Play();
    Seconds(1.2);
    EXPECT_FLOAT_EQ(v[0], 8);
    // The jump to 0.75 passed two of this child's loops without counting them; these three all
    // come from playing.
    EXPECT_EQ(childSteps, 3);
}

TEST_F(SequenceTest, LoopsReplayTheTimelineAndItsCallbacks) {
    SequenceHandle s = T().Sequence();
    s.Append(Of(0, 1, 0.2f)).AppendCallback([this] { events.push_back("call"); }).Append(Of(1, 1, 0.2f));
    s.Loops(3).OnStepComplete([this] { events.push_back("step"); });
    // One pass takes 0.4 s with the callback at 0.2. At 0.9 s two passes are done and the third is
    // 0.1 s in, short of its callback.
    Seconds(0.9);
    EXPECT_EQ(std::count(events.begin(), events.end(), "call"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "step"), 2);
    Seconds(1);
    EXPECT_EQ(events, (std::vector<std::string>{"call", "step", "call", "step", "call", "step"}));
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], 1);

    SequenceHandle yoyo = T().Sequence();
    yoyo.Append(Of(2, 1, 0.2f)).Append(Of(3, 1, 0.2f)).Loops(2, LoopType::Yoyo);
    Seconds(0.6);  // half way back
    // At 0.6 s the return has undone the last child and is about to start on the first.
    EXPECT_FLOAT_EQ(v[3], 0);
    EXPECT_GT(v[2], 0.0f);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(v[2], 0);
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(SequenceTest, KillAndCompleteActOnTheWholeSequence) {
    SequenceHandle s = T().Sequence();
    TweenHandle a = Of(0, 1, 0.5f).OnKill([this] { events.push_back("a kill"); });
    TweenHandle b = Of(1, 1, 0.5f).OnComplete([this] { events.push_back("b complete"); });
    s.Append(a).Append(b).OnKill([this] { events.push_back("kill"); });
    Frames(6);
    // Both calls are ignored, and the value after 12 frames shows that the child kept its pace.
    a.Kill();  // a child is controlled through its sequence
    a.Pause();
    EXPECT_TRUE(a.IsPlaying());
    Frames(6);
    EXPECT_NEAR(v[0], 12.0f / 60 / 0.5f, 1e-4f);
    s.Kill();
    // The sequence's callback runs before its child's, and b's completion doesn't run at all.
    EXPECT_EQ(events, (std::vector<std::string>{"kill", "a kill"}));
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    const float at = v[0];
    Seconds(1);
    EXPECT_FLOAT_EQ(v[0], at);
    EXPECT_FLOAT_EQ(v[1], 0);

    events.clear();
    SequenceHandle c = T().Sequence();
    TweenHandle d = Of(2, 3, 0.5f).OnComplete([this] { events.push_back("d complete"); });
    c.Append(d).Append(Of(3, 4, 0.5f)).OnComplete([this] { events.push_back("complete"); });
    // Start values are taken at this point, and the children finish in order ahead of the
    // sequence.
    c.Complete();  // before it ever started
    EXPECT_FLOAT_EQ(v[2], 3);
    EXPECT_FLOAT_EQ(v[3], 4);
    EXPECT_EQ(events, (std::vector<std::string>{"d complete", "complete"}));
}

TEST_F(SequenceTest, RefusesWhatItCannotTake) {
    LogCapture log;
    SequenceHandle s = T().Sequence();
    SequenceHandle other = T().Sequence();
    TweenHandle child = Of(0, 1, 0.5f);
    s.Append(child);
    other.Append(child);            // already in a sequence
    s.Append(s);                    // itself
    other.Append(s).Append(other);  // s inside other is fine; other inside itself is not
    s.Append(other);                // a cycle
    TweenHandle endless = Of(1, 1, 0.2f).Loops(-1);
    s.Append(endless);  // taken, playing once
    // One warning each for the child already placed, s in itself, other in itself, the cycle, and
    // the endless loops.
    EXPECT_EQ(log.CountOf(LogKind::Warning), 5);
    EXPECT_FLOAT_EQ(s.Duration(), 0.7f);
    // When other took s, s was 0.5 long; the 0.2 appended to s afterwards has to reach other's
    // length too.
    EXPECT_FLOAT_EQ(other.Duration(), 0.7f);
    Frames(1);
    s.Append(Of(2, 1, 1));  // started: too late
    EXPECT_EQ(log.CountOf(LogKind::Warning), 6);
    Seconds(1);
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], 1);
    EXPECT_FALSE(other.IsActive());
    EXPECT_FALSE(endless.IsActive());
}

TEST_F(SequenceTest, AChildWhoseTargetIsDestroyedDropsOutQuietly) {
    SceneObject& o = Make("Mover");
    SequenceHandle s = T().Sequence();
    TweenHandle move = T().LocalX(o.GetTransform(), 3, 0.5f).OnKill([this] { events.push_back("move kill"); });
    s.Append(move).Append(Of(0, 1, 0.5f)).OnComplete([this] { events.push_back("complete"); });
    Frames(6);
    World().DestroyNow(&o);
    Seconds(1.2);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FLOAT_EQ(v[0], 1);
    // The destroyed child's OnKill stays silent, while the rest of the timeline plays on and
    // completes.
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
}

TEST_F(SequenceTest, AGotoOnAPlainTween) {
    TweenHandle h = Of(0, 10, 1).Loops(2, LoopType::Incremental);
    h.Goto(1.5f);
    // The second loop starts where the first ended, so 1.5 loops of 10 give 15.
    EXPECT_NEAR(v[0], 15, 1e-4f);
    EXPECT_FALSE(h.IsPlaying());
    // Past the total of 2 s, the position is held at the end.
    h.Goto(9);
    EXPECT_FLOAT_EQ(v[0], 20);
    EXPECT_TRUE(h.IsActive());  // at the end, but not completed until played
    h.Play();
    Frames(1);
    EXPECT_FALSE(h.IsActive());
}

}  // namespace
}  // namespace engine
