/*
 * Tests single tweens in a running world: a tween is created, whole frames are stepped at 60 a
 * second, and the target is compared with a value worked out from the number of frames. Most use
 * the fixture's one float through a getter and setter; others move transforms or a float in place.
 * Callbacks are recorded by name so that their order and count can be checked. The timing rule
 * behind many expectations is that a tween takes its start value at its first update after any
 * delay, not when it is created. Ended handles stay usable and do nothing.
 */
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

using tolm::testing::TestWorld;

// Compares each component on its own, so a failure names the axis that is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Holds the tweened float and a record of callbacks. Cases that loop inside one test share them
// and must reset them between rounds.
class TweensTest : public TestWorld {
protected:
    Tweens& T() { return Tweens::Of(World()); }

    // A linear float tween of `value` from wherever it is to `end`.
    TweenHandle Value(float end, float duration) {
        // Linear easing keeps expectations to plain fractions: after n frames the value is start +
        // (end - start) * (n / 60) / duration.
        return T().Float([this] { return value; }, [this](float v) { value = v; }, end, duration).Easing(Ease::Linear);
    }

    // Records the callbacks of h into `events` by name.
    void Record(TweenHandle& h) {
        // Updates are counted apart from the list, since one entry a frame would bury the order of
        // the other three.
        h.OnStepComplete([this] {
             events.push_back("step");
         }).OnComplete([this] {
               events.push_back("complete");
           }).OnKill([this] {
                 events.push_back("kill");
             }).OnUpdate([this] { ++updates; });
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }

    float value = 0;
    std::vector<std::string> events;
    int updates = 0;
};

TEST_F(TweensTest, TakesItsStartValueAtTheFirstUpdateAndRunsToTheEnd) {
    TweenHandle h = Value(10, 0.5f);
    Record(h);
    value = 4;  // after creation, before the first update: this is the start
    Frames(1);
    // One frame is a thirtieth of 0.5 s, so the value is 4 + 6 / 30 = 4.2; a start taken at
    // creation would give about 0.33.
    EXPECT_NEAR(value, 4 + 6 * (1.0f / 60) / 0.5f, 1e-4f);
    EXPECT_TRUE(h.IsActive());
    Frames(15);  // 16 frames: about 0.267 s
    EXPECT_NEAR(value, 4 + 6 * (16.0f / 60) / 0.5f, 1e-3f);
    Frames(20);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_FALSE(h.IsActive());
    // A tween that plays once still reports its single loop as a step, ahead of the completion.
    EXPECT_EQ(events, (std::vector<std::string>{"step", "complete", "kill"}));
    // 0.5 s is 30 frames; the 6 frames that follow the end add no update.
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(T().ActiveCount(), 0);
}

TEST_F(TweensTest, LoopTypesAndCounts) {
    struct Case {
        int loops;
        LoopType type;
        float end;
        int steps;
    };
    // A loop count of 0 plays once. Yoyo ends at 10 after an odd number of loops and back at 0
    // after an even one, and Incremental adds 10 for each loop.
    for (const Case& c :
         {Case{0, LoopType::Restart, 10, 1}, Case{3, LoopType::Restart, 10, 3}, Case{2, LoopType::Yoyo, 0, 2},
          Case{3, LoopType::Yoyo, 10, 3}, Case{3, LoopType::Incremental, 30, 3}}) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops of type " << static_cast<int>(c.type));
        value = 0;
        events.clear();
        TweenHandle h = Value(10, 0.25f).Loops(c.loops, c.type);
        Record(h);
        Seconds(2);
        EXPECT_FLOAT_EQ(value, c.end);
        EXPECT_EQ(Count("step"), c.steps);
        EXPECT_EQ(Count("complete"), 1);
        EXPECT_FALSE(h.IsActive());
    }
}

TEST_F(TweensTest, LoopsPlayTheirPathsInBetween) {
    // 22 frames: 0.1167 s into the second loop of 0.25 s, 46.7 % through it.
    const float into = (22.0f / 60 - 0.25f) / 0.25f;
    struct Case {
        LoopType type;
        float expected;
    };
    // The expected values are about 4.67, 5.33 and 14.67.
    for (const Case& c : {Case{LoopType::Restart, 10 * into}, Case{LoopType::Yoyo, 10 * (1 - into)},
                          Case{LoopType::Incremental, 10 + 10 * into}}) {
        value = 0;
        TweenHandle h = Value(10, 0.25f).Loops(3, c.type);
        Frames(22);
        EXPECT_NEAR(value, c.expected, 1e-3f) << static_cast<int>(c.type);
        EXPECT_EQ(h.CompletedLoops(), 1);
        // Still in its second loop, the tween would go on writing to the value that the next case
        // uses.
        h.Kill();
    }
}

TEST_F(TweensTest, StepCompleteRunsOncePerLoopEvenWhenAnUpdateCrossesSeveral) {
    // All ten loops take 0.04 s, less than three frames. Steps have to be counted from the loops
    // crossed, since one check per update would find far fewer.
    TweenHandle h = Value(1, 0.004f).Loops(10);  // about four loops a frame
    Record(h);
    Frames(5);
    EXPECT_EQ(Count("step"), 10);
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweensTest, EndlessLoopsNeverCompleteUntilAsked) {
    TweenHandle h = Value(10, 0.1f).Loops(-1, LoopType::Incremental);
    Record(h);
    Seconds(3.05);
    EXPECT_TRUE(h.IsPlaying());
    // About 30 loops fit in 3.05 s; 29 leaves room for rounding at the last boundary.
    EXPECT_GE(Count("step"), 29);
    EXPECT_EQ(Count("complete"), 0);
    const int loops = h.CompletedLoops();
    EXPECT_GT(value, 10.0f * loops);
    // Complete ends an endless tween at the end of the loop in progress.
    h.Complete();
    // With 30 loops done and the next in progress, the value lands on 310.
    EXPECT_FLOAT_EQ(value, 10.0f * (loops + 1));
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_EQ(events.back(), "kill");
}

TEST_F(TweensTest, KillVersusComplete) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*end)(TweenHandle&);
        float value;
        std::vector<std::string> events;
    };
    // Kill() leaves the value where it is and reports nothing but the kill. Kill(true) and
    // Complete() both move to the end and report the whole ending.
    for (const Case& c : {
                 Case{"Kill()", [](TweenHandle& h) { h.Kill(); }, 5, {"kill"}},
                 Case{"Kill(true)", [](TweenHandle& h) { h.Kill(true); }, 10, {"step", "complete", "kill"}},
                 Case{"Complete()", [](TweenHandle& h) { h.Complete(); }, 10, {"step", "complete", "kill"}},
         }) {
        SCOPED_TRACE(c.name);
        value = 0;
        events.clear();
        TweenHandle h = Value(10, 1.2f);
        Record(h);
        // 36 frames are 0.6 of the 1.2 s.
        Frames(36);  // halfway
        ASSERT_NEAR(value, 5, 1e-3f);
        c.end(h);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(h.IsActive());
        // The ended tween never moves or calls again, whatever is done to it.
        TweenHandle copy = h;
        // No tween here would produce -1, so any late write shows.
        value = -1;
        copy.Kill(true);
        copy.Complete();
        copy.Play();
        copy.Loops(3).OnComplete([this] { events.push_back("late"); });
        Frames(60);
        EXPECT_FLOAT_EQ(value, -1);
        EXPECT_EQ(events, c.events);
    }
    // A handle that was never given a tween accepts the same calls and does nothing.
    TweenHandle none;
    none.Kill(true);
    none.Pause();
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(none.IsPlaying());
}

TEST_F(TweensTest, CompletingBeforeTheStartTakesTheStartValueThen) {
    value = 3;
    TweenHandle h = Value(10, 1).Loops(2, LoopType::Incremental);
    h.Complete();
    // The start is 3 and the distance 7, so two incremental loops end at 3 + 2 * 7 = 17.
    EXPECT_FLOAT_EQ(value, 17);
}

TEST_F(TweensTest, ZeroDurationAppliesTheEndAtOnceAndCompletesOnTheNextUpdate) {
    value = 2;
    TweenHandle h = Value(7, 0);
    EXPECT_FLOAT_EQ(value, 7);
    // Recording starts after the value has been applied and still catches every callback, because
    // completion waits for the next update.
    Record(h);
    EXPECT_TRUE(h.IsActive());
    Frames(1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(events, (std::vector<std::string>{"step", "complete", "kill"}));
    EXPECT_FLOAT_EQ(value, 7);
}

TEST_F(TweensTest, DelayWaitsBeforeTakingTheStartValue) {
    TweenHandle h = Value(10, 0.5f).Delay(0.25f);
    // 10 frames are 0.167 s, still inside the delay of 0.25 s.
    Frames(10);
    EXPECT_FLOAT_EQ(value, 0);
    value = 6;  // still waiting: the start is taken when the delay has run out
    Frames(10);
    // 20 frames are 0.333 s, so the tween has run 0.083 of its 0.5 s: 6 + 4 / 6 is about 6.67.
    EXPECT_GT(value, 6.0f);
    EXPECT_LT(value, 7.0f);
    Seconds(1);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweensTest, PauseAndPlay) {
    TweenHandle h = Value(10, 1);
    Frames(6);
    const float at = value;
    h.Pause();
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
    Frames(30);
    EXPECT_FLOAT_EQ(value, at);
    h.Play();
    Frames(6);
    // Six frames before the pause and six after cover equal distances. A start value taken again
    // on resuming would make the second stretch shorter.
    EXPECT_NEAR(value, 2 * at, 1e-3f);
}

TEST_F(TweensTest, TimeScaleZeroStopsScaledTweensAndCallsButNotUnscaledOnes) {
    Time::TimeScale(0);
    float unscaledValue = 0;
    TweenHandle scaled = Value(10, 0.5f);
    TweenHandle unscaled =
            T().Float([&] { return unscaledValue; }, [&](float v) { unscaledValue = v; }, 10, 0.5f).Unscaled();
    int scaledCalls = 0;
    int unscaledCalls = 0;
    T().DelayedCall(0.1f, [&] { ++scaledCalls; });
    // The last argument puts this call on unscaled time.
    T().DelayedCall(
            0.1f, [&] { ++unscaledCalls; }, true);
    Seconds(1);
    EXPECT_FLOAT_EQ(value, 0);
    // A stopped clock is not a pause: the tween still counts as playing and just gets no time.
    EXPECT_TRUE(scaled.IsPlaying());
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_FLOAT_EQ(unscaledValue, 10);
    EXPECT_FALSE(unscaled.IsActive());
    EXPECT_EQ(unscaledCalls, 1);
    // With time running again, the scaled tween and call finish as if nothing had happened. The
    // scale is a static setting, not one of this tween manager.
    Time::TimeScale(1);
    Seconds(1);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(scaledCalls, 1);
}

TEST_F(TweensTest, DelayedCalls) {
    int calls = 0;
    TweenHandle soon = T().DelayedCall(0.2f, [&] { ++calls; });
    // 11 frames are 0.183 s and 13 are 0.217 s. Checking on both sides avoids frame 12, where
    // rounding would decide.
    Frames(11);
    EXPECT_EQ(calls, 0);
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(soon.IsActive());

    TweenHandle killed = T().DelayedCall(0.1f, [&] { ++calls; });
    killed.Kill();
    // Adding 10 tells this call apart from the killed one: 11 means that the first and this one
    // ran and the killed one did not.
    TweenHandle completed = T().DelayedCall(5, [&] { calls += 10; });
    completed.Complete();  // calls now
    EXPECT_EQ(calls, 11);
    Seconds(1);
    EXPECT_EQ(calls, 11);

    // Zero delay: on the next update.
    T().DelayedCall(0, [&] { ++calls; });
    EXPECT_EQ(calls, 11);
    Frames(1);
    EXPECT_EQ(calls, 12);
}

TEST_F(TweensTest, ADestroyedTargetKillsItsTweenQuietly) {
    SceneObject& o = Make("Moving");
    float owned = 0;
    TweenHandle move = T().LocalPosition(o.GetTransform(), {5, 0, 0}, 1);
    // The lambdas give no hint of what they touch, so the owner passed last is what ties this
    // tween to the object's life.
    TweenHandle byOwner = T().Float([&] { return owned; }, [&](float v) { owned = v; }, 1, 1, Ref<Object>(&o));
    Record(move);
    byOwner.OnKill([this] { events.push_back("owner kill"); });
    Frames(10);
    ASSERT_GT(owned, 0.0f);
    World().DestroyNow(&o);
    const float ownedAt = owned;
    Frames(60);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(byOwner.IsActive());
    EXPECT_FLOAT_EQ(owned, ownedAt);
    // Destroying the target ends both tweens without running OnKill, unlike Kill().
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(T().ActiveCount(), 0);
    move.Kill(true);  // nothing left to kill
}

// Runs the two forms side by side with the same settings and compares them after each frame. The
// getter and setter form is the reference, so no expected values are needed.
TEST_F(TweensTest, AFloatInPlaceMovesExactlyLikeTheGetterSetterForm) {
    struct Case {
        Ease ease;
        int loops;
        LoopType type;
        bool pauseMidway;
    };
    for (const Case& c :
         {Case{Ease::Linear, 1, LoopType::Restart, false}, Case{Ease::Unset, 3, LoopType::Yoyo, false},
          Case{Ease::OutBounce, 3, LoopType::Incremental, true}, Case{Ease::InOutBack, -1, LoopType::Restart, true}}) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << ", " << c.loops << " loops");
        float inPlace = 2;
        float viaCalls = 2;
        TweenHandle a = T().Float(inPlace, 7, 0.3f).Easing(c.ease).Loops(c.loops, c.type);
        TweenHandle b = T().Float([&] { return viaCalls; }, [&](float v) { viaCalls = v; }, 7, 0.3f)
                                .Easing(c.ease)
                                .Loops(c.loops, c.type);
        // A loop is 18 frames, so the single one ends early, three loops take 54, and with the ten
        // paused frames 64. The 70 frames therefore cover the endings and the last case still
        // running.
        for (int frame = 0; frame < 70; ++frame) {
            if (c.pauseMidway && frame == 20) {
                a.Pause();
                b.Pause();
            }
            if (c.pauseMidway && frame == 30) {
                a.Play();
                b.Play();
            }
            if (frame == 40) {  // settings changed while it runs count from then on
                a.Easing(Ease::InQuad);
                b.Easing(Ease::InQuad);
            }
            Frames(1);
            // ASSERT stops at the first frame that differs, where the cause is easiest to find.
            ASSERT_FLOAT_EQ(inPlace, viaCalls) << "frame " << frame;
            ASSERT_EQ(a.IsActive(), b.IsActive()) << "frame " << frame;
            ASSERT_EQ(a.CompletedLoops(), b.CompletedLoops()) << "frame " << frame;
        }
        // The tweened floats are locals of this loop body, so the endless pair must stop before
        // they go out of scope.
        a.Kill();
        b.Kill();
    }
}

TEST_F(TweensTest, AFloatInPlaceStopsTouchingItsFloatOnceItsOwnerIsGone) {
    SceneObject& o = Make("Owner");
    float owned = 0;
    // Without a setter the tween writes straight to the float's memory, and the owner is its one
    // way to know when that must stop.
    TweenHandle h = T().Float(owned, 1, 1, Ref<Object>(&o));
    h.OnKill([this] { events.push_back("kill"); });
    Frames(10);
    ASSERT_GT(owned, 0.0f);
    World().DestroyNow(&o);
    owned = -5;  // as if the memory were someone else's now
    Frames(5);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FLOAT_EQ(owned, -5);
    EXPECT_TRUE(events.empty());
}

TEST_F(TweensTest, TweensMadeInCallbacksStartNextUpdateAndKilledOnesNeverRunAgain) {
    float other = 0;
    float later = 0;
    TweenHandle made;
    TweenHandle victim;
    int madeInFrame = -1;
    TweenHandle first = Value(10, 1).OnUpdate([&] {
        // The frame number doubles as a flag, so a second tween is never made even if the first
        // one ends.
        if (!made.IsActive() && madeInFrame < 0) {
            made = T().Float([&] { return other; }, [&](float v) { other = v; }, 1, 1).Easing(Ease::Linear);
            madeInFrame = static_cast<int>(Time::FrameCount());
        }
        // Captured by reference, because the victim is assigned after this lambda is made. It has
        // to be created second to come later in the same update.
        victim.Kill();
    });
    victim = T().Float([&] { return later; }, [&](float v) { later = v; }, 1, 1);
    Frames(1);
    // The victim came after `first` in this update: killed first, it never ran.
    EXPECT_FLOAT_EQ(later, 0);
    EXPECT_FALSE(victim.IsActive());
    // The new tween waited for the next update to start.
    EXPECT_FLOAT_EQ(other, 0);
    EXPECT_TRUE(made.IsActive());
    Frames(1);
    // One frame of progress after two updates: the first update didn't count for the new tween.
    EXPECT_NEAR(other, 1.0f / 60, 1e-5f);

    // Killing itself from its own callback.
    int selfUpdates = 0;
    TweenHandle self;
    // Declared first and assigned here, so that the callback can name its own handle.
    self = Value(5, 1).OnUpdate([&] {
        ++selfUpdates;
        self.Kill();
    });
    Frames(5);
    EXPECT_EQ(selfUpdates, 1);
    EXPECT_FALSE(self.IsActive());
    first.Kill();
}

TEST_F(TweensTest, AThrowingCallbackIsLoggedAndTheTweenGoesOn) {
    LogCapture log;
    TweenHandle h = Value(1, 0.1f).OnUpdate([] { throw std::runtime_error("boom"); });
    // The callback throws on each update, yet the value must still reach its end and the tween
    // must finish.
    Seconds(0.5);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_GE(log.CountOf(LogKind::Exception, "boom"), 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweensTest, TransformProperties) {
    SceneObject& parent = Make("Parent");
    parent.GetTransform().Position({10, 0, 0});
    SceneObject& o = Make("Child", &parent);
    Transform& t = o.GetTransform();
    t.LocalPosition({1, 2, 3});
    t.LocalScale({1, 1, 1});

    // The returned handles are dropped; a tween plays on without one.
    T().LocalX(t, 4, 0.5f).Easing(Ease::Linear);
    T().LocalZ(t, -3, 0.5f).Easing(Ease::Linear);
    T().LocalScaleX(t, 2, 0.5f);
    Frames(15);
    // Two tweens of different axes share the position.
    ExpectNear(t.LocalPosition(), {2.5f, 2, 0});
    Seconds(1);
    ExpectNear(t.LocalPosition(), {4, 2, -3});
    ExpectNear(t.LocalScale(), {2, 1, 1});

    T().Position(t, {0, 5, 0}, 0.5f);
    T().LocalScale(t, {3, 3, 3}, 0.5f);
    Seconds(1);
    ExpectNear(t.Position(), {0, 5, 0});
    // The parent sits at x 10, so world x 0 is local x -10.
    ExpectNear(t.LocalPosition(), {-10, 5, 0});
    ExpectNear(t.LocalScale(), {3, 3, 3});

    T().LocalY(t, 9, 0.5f);
    Seconds(1);
    ExpectNear(t.LocalPosition(), {-10, 9, 0});
}

TEST_F(TweensTest, RotateModes) {
    Transform& t = Make("Turning").GetTransform();
    // Directions are compared rather than angles, because one rotation can be written as several
    // sets of Euler angles.
    auto forwardAt = [](float yaw) { return Quaternion::Euler(0, yaw, 0) * Vector3::forward; };

    // Shortest: 350 to 10 goes through 0, not through 180.
    t.EulerAngles({0, 350, 0});
    TweenHandle shortest = T().Rotation(t, {0, 10, 0}, 0.5f).Easing(Ease::Linear);
    Frames(15);
    // The short way from 350 to 10 is 20 degrees, and its middle is 0; the long way would face 180
    // here.
    ExpectNear(t.Forward(), forwardAt(0));
    Seconds(1);
    ExpectNear(t.Forward(), forwardAt(10));

    // Full: 0 to 720 turns twice; a quarter of the way it faces back.
    t.LocalEulerAngles({0, 0, 0});
    T().LocalRotation(t, {0, 720, 0}, 1, RotateMode::Full).Easing(Ease::Linear);
    Frames(15);
    ExpectNear(t.Forward(), forwardAt(180));
    Frames(15);
    ExpectNear(t.Forward(), forwardAt(0));
    Seconds(1);
    ExpectNear(t.Forward(), forwardAt(0));

    // The Add modes: a turn about the world's up versus the transform's own up.
    const Quaternion tilted = Quaternion::Euler(90, 0, 0);
    t.Rotation(tilted);
    T().Rotation(t, {0, 90, 0}, 0.2f, RotateMode::AddWorld);
    Seconds(0.5);
    ExpectNear(t.Forward(), (Quaternion::Euler(0, 90, 0) * tilted) * Vector3::forward);
    // Forward now lies along the world's vertical, so a turn about it leaves forward in place; up
    // is what shows the turn. With AddLocal below it is the other way round.
    ExpectNear(t.Up(), (Quaternion::Euler(0, 90, 0) * tilted) * Vector3::up);
    t.Rotation(tilted);
    T().LocalRotation(t, {0, 90, 0}, 0.2f, RotateMode::AddLocal);
    Seconds(0.5);
    ExpectNear(t.Forward(), (tilted * Quaternion::Euler(0, 90, 0)) * Vector3::forward);
    ExpectNear(t.Up(), (tilted * Quaternion::Euler(0, 90, 0)) * Vector3::up);
}

TEST_F(TweensTest, PunchScaleSwingsAndReturns) {
    Transform& t = Make("Punched").GetTransform();
    t.LocalScale({2, 2, 2});
    struct Case {
        float elasticity;
        bool goesBelow;
    };
    // With elasticity 0 the scale stays at or above its resting value; with 1 it also swings below
    // by more than half the punch.
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        float most = 0;
        float least = 0;
        TweenHandle h = T().PunchScale(t, {1, 0, 0}, 1, 4, c.elasticity).OnUpdate([&] {
            // Extremes are kept relative to the resting scale of 2, so they compare directly with
            // the punch of 1.
            most = std::max(most, t.LocalScale().x - 2);
            least = std::min(least, t.LocalScale().x - 2);
            EXPECT_FLOAT_EQ(t.LocalScale().y, 2);
        });
        Seconds(1.5);
        EXPECT_FALSE(h.IsActive());
        ExpectNear(t.LocalScale(), {2, 2, 2}, 1e-6f);
        EXPECT_GT(most, 0.5f);
        EXPECT_LE(most, 1.0f);
        if (c.goesBelow)
            EXPECT_LT(least, -0.5f);
        else
            EXPECT_FLOAT_EQ(least, 0);
    }
}

TEST_F(TweensTest, ACurveReplacesTheEase) {
    // The middle key doubles the distance: at half time the value is 20 on a way to 10, and the
    // last key brings it back.
    Curve backwards{{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 1, 0, 0}};
    Value(10, 1).Easing(backwards);
    Frames(30);
    EXPECT_NEAR(value, 20, 1e-2f);
    Seconds(1);
    EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweensTest, KillAllAndTheWorldEnding) {
    int kills = 0;
    for (int i = 0; i < 3; ++i) Value(1, 1).OnKill([&] { ++kills; });
    EXPECT_EQ(T().ActiveCount(), 3);
    T().KillAll();
    // KillAll runs OnKill for each tween, whereas the end of the world below runs no callback.
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(T().ActiveCount(), 0);

    int calls = 0;
    TweenHandle left = Value(1, 1).OnKill([&] { ++calls; }).OnComplete([&] { ++calls; });
    // The handle outlives the world that held its tween. It must read as inactive, and killing it
    // with completion must not run anything.
    RebuildWorld();
    EXPECT_FALSE(left.IsActive());
    left.Kill(true);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine
