// The tween animation components of the transform: directions, replays,
// stopping, eases, loops, time settings and playOnCreate.

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"
#include "tools/tweens/TransformTweens.h"

namespace PellkinTools::TweenAnimations {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Runs tween components at 60 frames a second and compares the host transform with values worked
// out from the elapsed time. Tests take the one-second move from Mover or build their own
// components, start them with Play, whose first argument is the direction and whose second asks
// for a jump to that direction's start value, and then advance time with Frames or Seconds. The
// component's activeTween tells whether it still runs something, while the handle from Play
// follows that one tween, even after a later Play. Engine time scale is shared static state, so
// the test that sets it to zero puts it back.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Calling Mover again makes another object, so a test that loops over cases gets a fresh component
// each round, with no tween left from the round before.
class TweenAnimationTest : public tolm::testing::TestWorld {
protected:
    // A one-second linear move along x from 0 to 6, on a new object.
    MoveTween& Mover() {
        MoveTween* m = Make("Mover").Add<MoveTween>();
        m->startPosition = {0, 0, 0};
        m->endPosition = {6, 0, 0};
        return *m;
    }
    // Reads the world position, which is the property MoveTween drives.
    static float X(const TweenAnimation& a) { return a.HostTransform().Position().x; }
};

TEST_F(TweenAnimationTest, DefaultsAreOneLinearSecondOnce) {
    MoveTween& m = Mover();
    EXPECT_FALSE(m.playOnCreate);
    EXPECT_EQ(m.duration, 1);
    EXPECT_EQ(m.ease, engine::Ease::Linear);
    EXPECT_EQ(m.loops, 1);
    EXPECT_EQ(m.loopType, engine::LoopType::Restart);
    EXPECT_FALSE(m.isIndependentUpdate);
    // Before the first Play the handle refers to no tween, and asking it must still be allowed.
    EXPECT_FALSE(m.activeTween.IsActive());

    m.Play(true, true);
    Frames(15);
    EXPECT_NEAR(X(m), 1.5f, 1e-3f);  // linear: a quarter of the way
    // 15 and 60 frames make 1.25 s, past the end of the second, so the value must be exactly the
    // end value and the tween must have ended without a Stop.
    Frames(60);
    EXPECT_FLOAT_EQ(X(m), 6);
    EXPECT_FALSE(m.activeTween.IsActive());
}

TEST_F(TweenAnimationTest, PlayBackwardsStartsAtTheEndAndHeadsForTheStart) {
    MoveTween& m = Mover();
    engine::TweenHandle h = m.Play(false, true);
    // Backwards, the start-value flag means the end value: X is at 6 as soon as Play returns,
    // before a frame has run.
    EXPECT_FLOAT_EQ(X(m), 6);
    EXPECT_TRUE(h.IsActive());
    Frames(30);
    EXPECT_NEAR(X(m), 3, 1e-3f);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(X(m), 0);
}

TEST_F(TweenAnimationTest, ASecondPlayKillsTheFirstWithoutCompletingIt) {
    MoveTween& m = Mover();
    // The handle is kept because activeTween will refer to the second tween after the next Play.
    engine::TweenHandle first = m.Play(true, true);
    Frames(30);
    ASSERT_NEAR(X(m), 3, 1e-3f);

    // Without the start value: no jump, the new tween goes on from here.
    engine::TweenHandle second = m.Play(true, false);
    // The first tween is dead once Play returns. Completing it would have thrown X to 6 and failed
    // the next check.
    EXPECT_FALSE(first.IsActive());
    EXPECT_NEAR(X(m), 3, 1e-3f);
    // The new tween takes its full second for the shorter way. 30 frames therefore give 3 + 0.5 *
    // 3 = 4.5, where the first tween would have reached 6.
    Frames(30);
    EXPECT_NEAR(X(m), 4.5f, 1e-3f);  // half of 3..6

    // With it: back to the start at once.
    m.Play(true, true);
    EXPECT_FALSE(second.IsActive());
    EXPECT_FLOAT_EQ(X(m), 0);
}

TEST_F(TweenAnimationTest, StopLeavesThePropertyOrPutsItAtTheStart) {
    struct Case {
        bool setToStartValue;
        float expected;
    };
    for (const Case& c : {Case{false, 3}, Case{true, 0}}) {
        SCOPED_TRACE(c.setToStartValue ? "Stop(true)" : "Stop(false)");
        MoveTween& m = Mover();
        m.Play(true, true);
        Frames(30);
        m.Stop(c.setToStartValue);
        EXPECT_NEAR(X(m), c.expected, 1e-3f);
        EXPECT_FALSE(m.activeTween.IsActive());
        // A tween still running would use these 60 frames to carry X on to 6.
        Frames(60);
        EXPECT_NEAR(X(m), c.expected, 1e-3f);  // nothing moves it any more
    }
}

TEST_F(TweenAnimationTest, KillingAnEndedOrKilledTweenAgainDoesNothing) {
    MoveTween& m = Mover();
    m.Play(true, true);
    Seconds(1.1);
    ASSERT_FLOAT_EQ(X(m), 6);
    ASSERT_FALSE(m.activeTween.IsActive());
    // The handle still refers to a tween that finished by itself, so Stop has to cope with that,
    // and then with being called twice.
    m.Stop(false);  // the ended tween: no completion, no jump
    m.Stop(false);
    EXPECT_FLOAT_EQ(X(m), 6);

    // And the component plays again afterwards.
    m.Play(false, false);
    // Play(false, false) starts from the current 6 and heads for 0, so half a second gives 3.
    Frames(30);
    EXPECT_NEAR(X(m), 3, 1e-3f);
}

TEST_F(TweenAnimationTest, UnsetEaseFollowsTheCurve) {
    // Up to the end value by half time, then hold: a quarter of the time in,
    // the curve gives half the way where linear would give a quarter.
    MoveTween& m = Mover();
    m.ease = engine::Ease::Unset;
    // The slope of 2 takes the value from 0 to 1 in a straight line over the first half, so
    // Evaluate(0.25) is 0.5 and X should be 3. The zero slopes after it keep the value flat.
    m.curve = engine::Curve{{0, 0, 2, 2}, {0.5f, 1, 2, 0}, {1, 1, 0, 0}};
    m.Play(true, true);
    Frames(15);
    EXPECT_NEAR(X(m), 6 * m.curve.Evaluate(0.25f), 1e-2f);
    // 2.5 lies between the 1.5 of a linear ease and the 3 of the curve, so a fall back to linear
    // fails here whatever Evaluate returns.
    EXPECT_GT(X(m), 2.5f);
    // This makes 0.55 s, just past half time: X is already at the end value although the tween has
    // time left.
    Seconds(0.3);
    EXPECT_NEAR(X(m), 6, 1e-3f);
}

TEST_F(TweenAnimationTest, UnsetEaseWithAnEmptyCurveWarnsOnceAndPlaysLinear) {
    engine::LogCapture log;
    MoveTween& m = Mover();
    m.ease = engine::Ease::Unset;
    m.Play(true, true);
    // The second Play must not repeat the warning. It also restarts the move, so the 30 frames
    // below count from here.
    m.Play(true, true);
    EXPECT_EQ(log.CountOf(engine::LogKind::Warning, "MoveTween on 'Mover'"), 1);
    Frames(30);
    EXPECT_NEAR(X(m), 3, 1e-3f);
}

TEST_F(TweenAnimationTest, SingleAxisMovesKeepTheOtherAxes) {
    struct Case {
        const char* kind;
        // Index into Vector3: 0 is x, 1 is y and 2 is z.
        int axis;
        std::function<TweenAnimation*(engine::SceneObject&)> add;  // from 5 to 9
    };
    const std::vector<Case> cases = {
            {"X", 0,
             [](engine::SceneObject& o) {
                 auto* a = o.Add<LocalMoveXTween>();
                 a->startX = 5;
                 a->endX = 9;
                 return a;
             }},
            {"Y", 1,
             [](engine::SceneObject& o) {
                 auto* a = o.Add<LocalMoveYTween>();
                 a->startY = 5;
                 a->endY = 9;
                 return a;
             }},
            {"Z", 2,
             [](engine::SceneObject& o) {
                 auto* a = o.Add<LocalMoveZTween>();
                 a->startZ = 5;
                 a->endZ = 9;
                 return a;
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        engine::SceneObject& o = Make(c.kind);
        engine::Transform& t = o.GetTransform();
        t.LocalPosition({1, 2, 3});
        TweenAnimation* a = c.add(o);
        // The next axis, wrapping round: for Z, (2 + 1) % 3 gives 0, which is x.
        const int other = (c.axis + 1) % 3;

        a->SetToStartValue();
        Vector3 expected{1, 2, 3};
        expected[c.axis] = 5;
        ExpectNear(t.LocalPosition(), expected);

        a->Play(true, false);
        // The tween has to be under way before the other axis changes. One that wrote back a whole
        // vector remembered from its start would then undo the 7.
        Frames(1);
        // Something else moves another axis meanwhile: the tween keeps it.
        Vector3 p = t.LocalPosition();
        p[other] = 7;
        t.LocalPosition(p);
        Seconds(1.1);
        expected[c.axis] = 9;
        expected[other] = 7;
        ExpectNear(t.LocalPosition(), expected);

        // X, Y or Z is at 9 already, so this checks that setting the end value leaves the 7 on the
        // other axis alone.
        a->SetToEndValue();
        ExpectNear(t.LocalPosition(), expected);
    }
}

// Every transform kind: SetToStartValue both ways puts the property at the
// start or the end value, and a forward play reaches the end value.
TEST_F(TweenAnimationTest, EveryTransformKindSetsAndReachesItsValues) {
    struct Case {
        const char* kind;
        std::function<TweenAnimation*(engine::SceneObject&)> add;
        // Reads the property that the kind drives, in world or local terms. The quaternion kinds
        // are read as Euler angles too, so one comparison serves them all.
        std::function<Vector3(const engine::Transform&)> read;
        Vector3 start, end;
    };
    auto euler = [](const engine::Transform& t) { return t.EulerAngles(); };
    auto localEuler = [](const engine::Transform& t) { return t.LocalEulerAngles(); };
    // The angles must survive the trip through a quaternion and back, because one rotation can be
    // written as different Euler angles.
    const Vector3 p0{1, 2, 3}, p1{-4, 5, 0.5f}, r0{0, 30, 0}, r1{20, 80, 10};
    const std::vector<Case> cases = {
            {"MoveTween",
             [&](engine::SceneObject& o) {
                 auto* a = o.Add<MoveTween>();
                 a->startPosition = p0;
                 a->endPosition = p1;
                 return a;
             },
             [](const engine::Transform& t) { return t.Position(); }, p0, p1},
            {"LocalMoveTween",
             [&](engine::SceneObject& o) {
                 auto* a = o.Add<LocalMoveTween>();
                 a->startPosition = p0;
                 a->endPosition = p1;
                 return a;
             },
             [](const engine::Transform& t) { return t.LocalPosition(); }, p0, p1},
            {"RotateTween",
             [&](engine::SceneObject& o) {
                 auto* a = o.Add<RotateTween>();
                 a->startRotation = r0;
                 a->endRotation = r1;
                 return a;
             },
             euler, r0, r1},
            {"LocalRotateTween",
             [&](engine::SceneObject& o) {
                 auto* a = o.Add<LocalRotateTween>();
                 a->startRotation = r0;
                 a->endRotation = r1;
                 return a;
             },
             localEuler, r0, r1},
            {"RotateQuaternionTween",
             [&](engine::SceneObject& o) {
                 auto* a = o.Add<RotateQuaternionTween>();
                 a->startRotation = Quaternion::Euler(r0);
                 a->endRotation = Quaternion::Euler(r1);
                 return a;
             },
             euler, r0, r1},
            {"LocalRotateQuaternionTween",
             [&](engine::SceneObject& o) {
                 auto* a = o.Add<LocalRotateQuaternionTween>();
                 a->startRotation = Quaternion::Euler(r0);
                 a->endRotation = Quaternion::Euler(r1);
                 return a;
             },
             localEuler, r0, r1},
            {"ScaleTween",
             [&](engine::SceneObject& o) {
                 auto* a = o.Add<ScaleTween>();
                 a->startScale = {1, 1, 1};
                 a->endScale = {2, 0.5f, 3};
                 return a;
             },
             [](const engine::Transform& t) { return t.LocalScale(); }, Vector3{1, 1, 1}, Vector3{2, 0.5f, 3}},
    };
    // Under a moved, turned parent, so that world and local differ.
    engine::SceneObject& parent = Make("Parent");
    parent.GetTransform().Position({10, 0, 0});
    // With the parent 10 units along x and turned by 25 degrees, a kind that wrote local in place
    // of world values would miss by far more than the 2e-2 tolerance.
    parent.GetTransform().Rotation(Quaternion::Euler(0, 0, 25));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        engine::SceneObject& o = Make(c.kind, &parent);
        TweenAnimation* a = c.add(o);
        // End first, then start: each call has something to change, and the object is left where
        // the forward play must begin.
        a->SetToEndValue();
        ExpectNear(c.read(o.GetTransform()), c.end, 2e-2f);
        a->SetToStartValue();
        ExpectNear(c.read(o.GetTransform()), c.start, 2e-2f);
        a->Play(true, false);
        Seconds(1.1);
        ExpectNear(c.read(o.GetTransform()), c.end, 2e-2f);
        // No jump is asked for, so this play relies on the forward one having reached the end
        // value.
        a->Play(false, false);
        Seconds(1.1);
        ExpectNear(c.read(o.GetTransform()), c.start, 2e-2f);
    }
}

TEST_F(TweenAnimationTest, LoopsAndLoopTypeAreHandedToTheTween) {
    MoveTween& m = Mover();
    // Loops count single passes: with Yoyo, two of them are 0 to 6 and then 6 to 0, two seconds in
    // all.
    m.loops = 2;
    m.loopType = engine::LoopType::Yoyo;
    m.Play(true, true);
    Frames(60);
    // One frame moves X by 6 / 60 = 0.1, so 0.11 allows the turn to fall one frame off.
    EXPECT_NEAR(X(m), 6, 0.11f);  // the turn, give or take a frame
    Frames(30);
    EXPECT_NEAR(X(m), 3, 0.11f);  // on the way back
    Seconds(0.6);
    EXPECT_FLOAT_EQ(X(m), 0);
    EXPECT_FALSE(m.activeTween.IsActive());
}

TEST_F(TweenAnimationTest, IndependentUpdateRunsWhileTheGameIsPaused) {
    for (bool independent : {false, true}) {
        SCOPED_TRACE(independent ? "independent" : "scaled");
        // At scale 0 frames still pass but scaled time stands still, so only the independent tween
        // gets its half second.
        engine::Time::TimeScale(0);
        MoveTween& m = Mover();
        m.isIndependentUpdate = independent;
        m.Play(true, true);
        Frames(30);
        EXPECT_NEAR(X(m), independent ? 3 : 0, 1e-3f);
        // The check above is an EXPECT, which does not leave the test, so the scale is put back
        // even when it fails.
        engine::Time::TimeScale(1);
        m.Stop(false);
    }
}

TEST_F(TweenAnimationTest, PlayOnCreatePlaysForwardFromTheStartWhenTheObjectWakes) {
    for (bool playOnCreate : {false, true}) {
        SCOPED_TRACE(playOnCreate ? "playOnCreate" : "not playOnCreate");
        engine::SceneObject& o = Make("Sleeper");
        // The object sleeps while the component is added, so the fields below are set before it
        // wakes.
        o.SetActive(false);
        auto* m = o.Add<MoveTween>();
        m->playOnCreate = playOnCreate;
        m->startPosition = {2, 0, 0};
        m->endPosition = {4, 0, 0};
        // -1 is neither the start nor the end value, so an untouched position can be told from a
        // played one.
        o.GetTransform().Position({-1, 0, 0});
        o.SetActive(true);
        // The jump to the start value happens within SetActive, before a frame has run.
        EXPECT_FLOAT_EQ(X(*m), playOnCreate ? 2 : -1);
        EXPECT_EQ(m->activeTween.IsActive(), playOnCreate);
        Seconds(1.1);
        EXPECT_FLOAT_EQ(X(*m), playOnCreate ? 4 : -1);
    }
}

TEST_F(TweenAnimationTest, ATweenOutlivesItsComponentButNotItsObject) {
    MoveTween& m = Mover();
    // The host is fetched first because m must not be used once the component is destroyed.
    engine::SceneObject& o = m.Host();
    engine::TweenHandle h = m.Play(true, true);
    World().DestroyNow(&m);
    Seconds(1.1);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 6);

    MoveTween& n = Mover();
    h = n.Play(true, true);
    Frames(2);
    World().DestroyNow(&n.Host());
    // The handle is asked two frames after the object is gone, so the test does not fix the exact
    // moment at which the tween ends.
    Frames(2);
    EXPECT_FALSE(h.IsActive());
}

}  // namespace
}  // namespace PellkinTools::TweenAnimations
