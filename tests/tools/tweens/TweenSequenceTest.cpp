// TweenSequence: building the timeline from its parts, start and end
// values, callbacks, replays, misauthored parts and the preview.

#include "tools/tweens/TweenSequence.h"

#include <gtest/gtest.h>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"
#include "tools/tweens/TransformTweens.h"

namespace PellkinTools::TweenAnimations {
namespace {

// Plays timelines put together by hand and checks where the animations stand at chosen moments. A
// test makes animations with MoveX, wraps them in parts, assigns the list to sequenceParts and
// calls Play, which builds a new sequence from the list and returns its handle. The order of the
// list counts twice: appended parts follow one another in time, and start values are written in
// that order at build time. Listeners are added to the part inside sequenceParts, before Play.
class TweenSequenceTest : public tolm::testing::TestWorld {
protected:
    // A linear local X move on a new object, over `seconds`.
    LocalMoveXTween& MoveX(const char* name, float from, float to, float seconds = 1) {
        auto* a = Make(name).Add<LocalMoveXTween>();
        a->startX = from;
        a->endX = to;
        a->duration = seconds;
        return *a;
    }
    TweenSequence& Sequence() { return *Make("Sequence").Add<TweenSequence>(); }

    // The values are the add method, the insert position, the animation, the interval length and
    // the callback. Each helper leaves what its method does not use at zero or empty.
    static SequencePart Append(TweenAnimation& a) { return {AddMethod::Append, 0, &a, 0, {}}; }
    static SequencePart Insert(float at, TweenAnimation& a) { return {AddMethod::Insert, at, &a, 0, {}}; }
    static SequencePart Interval(float seconds) { return {AddMethod::AppendInterval, 0, {}, seconds, {}}; }
    static SequencePart Callback() { return {AddMethod::AppendCallback, 0, {}, 0, {}}; }

    static float X(const TweenAnimation& a) { return a.HostTransform().LocalPosition().x; }
};

TEST_F(TweenSequenceTest, NoPartsMakeAnEmptySequence) {
    TweenSequence& s = Sequence();
    engine::SequenceHandle h = s.Play();
    // Even with no length the sequence does not end inside Play; it takes a frame to finish.
    EXPECT_TRUE(h.IsActive());
    EXPECT_FLOAT_EQ(h.Duration(), 0);
    Frames(2);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenSequenceTest, BuildingSetsEveryAnimationToItsStartValueInPartOrder) {
    LocalMoveXTween& a = MoveX("A", 1, 2);
    LocalMoveXTween& b = MoveX("B", 5, 6);
    // A second animation of A's X, later in the parts: its start value wins.
    auto* again = a.Host().Add<LocalMoveXTween>();
    again->startX = 7;
    again->endX = 8;
    TweenSequence& s = Sequence();
    // The insert at 3 s wins because it stands last in the list, not because of its time: A's X is
    // set to 1 and then to 7.
    s.sequenceParts = {Append(a), Interval(0.5f), Append(b), Insert(3, *again)};
    // -1 is no animation's start value, so a part that was not set would show.
    a.HostTransform().LocalPosition({-1, 0, 0});
    b.HostTransform().LocalPosition({-1, 0, 0});
    s.Play();
    EXPECT_FLOAT_EQ(X(a), 7);
    EXPECT_FLOAT_EQ(X(b), 5);  // though the timeline reaches B 1.5 s in
}

TEST_F(TweenSequenceTest, PartsFollowOneAnotherWithIntervalsInsertsAndCallbacks) {
    LocalMoveXTween& a = MoveX("A", 0, 6);
    LocalMoveXTween& b = MoveX("B", 0, 3, 0.5f);
    LocalMoveXTween& c = MoveX("C", 0, 1);
    TweenSequence& s = Sequence();
    // A for 1 s; a pause of 0.5 s; a callback at 1.5 s; C after it; B inserted at 0.25 s.
    s.sequenceParts = {Append(a), Interval(0.5f), Callback(), Append(c), Insert(0.25f, b)};
    int calls = 0;
    s.sequenceParts[2].callback.Listeners().Add([&] { ++calls; });
    engine::SequenceHandle h = s.Play();
    EXPECT_FLOAT_EQ(h.Duration(), 2.5f);

    Frames(30);  // 0.5 s
    EXPECT_NEAR(X(a), 3, 1e-3f);
    // B is 0.25 s into its half second, so it is half way to 3.
    EXPECT_NEAR(X(b), 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(X(c), 0);
    Frames(54);  // 1.4 s: in the pause
    EXPECT_FLOAT_EQ(X(a), 6);
    EXPECT_FLOAT_EQ(X(b), 3);
    EXPECT_EQ(calls, 0);
    Frames(12);  // 1.6 s
    EXPECT_EQ(calls, 1);
    // C started at 1.5 s and has had 0.1 s of its one-second move.
    EXPECT_NEAR(X(c), 0.1f, 1e-3f);
    Frames(60);
    EXPECT_FLOAT_EQ(X(c), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenSequenceTest, AnAnimationKeepsItsOwnLoopsInsideTheSequence) {
    LocalMoveXTween& a = MoveX("A", 0, 4, 0.5f);
    a.loops = 2;
    a.loopType = engine::LoopType::Yoyo;
    LocalMoveXTween& b = MoveX("B", 0, 1, 0.5f);
    TweenSequence& s = Sequence();
    s.sequenceParts = {Append(a), Append(b)};
    engine::SequenceHandle h = s.Play();
    // Two passes of 0.5 s make A one second long, and B follows with another 0.5 s.
    EXPECT_FLOAT_EQ(h.Duration(), 1.5f);
    Frames(30);
    EXPECT_NEAR(X(a), 4, 1e-3f);
    Frames(30);
    EXPECT_NEAR(X(a), 0, 1e-3f);
    // B's turn begins at exactly this moment, so it still stands at its start value.
    EXPECT_FLOAT_EQ(X(b), 0);
}

TEST_F(TweenSequenceTest, PlayingAgainKillsTheFirstSequenceAndItsCallbacks) {
    LocalMoveXTween& a = MoveX("A", 0, 6);
    TweenSequence& s = Sequence();
    s.sequenceParts = {Append(a), Callback()};
    int calls = 0;
    s.sequenceParts[1].callback.Listeners().Add([&] { ++calls; });
    engine::SequenceHandle first = s.Play();
    Frames(30);
    engine::SequenceHandle second = s.Play();
    EXPECT_FALSE(first.IsActive());
    EXPECT_FLOAT_EQ(X(a), 0);  // the part's animation started over
    // The first sequence would have reached its own callback during these frames, so a count of 1
    // shows that it died with its callback.
    Frames(62);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenSequenceTest, AnAuthoredCallbackCanPlayAnAnimation) {
    LocalMoveXTween& a = MoveX("A", 0, 1, 0.25f);
    // Back is not a part of the sequence, so only the callback can set it going.
    LocalMoveXTween& back = MoveX("Back", 0, 4);
    TweenSequence& s = Sequence();
    SequencePart call = Callback();
    engine::PersistentCall play;
    play.target = &back;
    play.method = "PlayAnimationBackwards";
    // The kind chooses which argument the call passes, here boolArg, and true asks for the jump to
    // the end value first.
    play.argKind = engine::CallArgKind::Bool;
    play.boolArg = true;
    call.callback.calls.push_back(play);
    s.sequenceParts = {Append(a), call};
    s.Play();
    Frames(16);
    // Jumped to its end value when A ended (frame 15), one step back since.
    EXPECT_NEAR(X(back), 4 - 4.0f / 60, 1e-4f);
    EXPECT_TRUE(back.activeTween.IsPlaying());
}

TEST_F(TweenSequenceTest, SetToEndValueSkipsPartsWithoutAnimation) {
    LocalMoveXTween& a = MoveX("A", 1, 2);
    LocalMoveXTween& b = MoveX("B", 5, 6);
    TweenSequence& s = Sequence();
    // The interval and the callback carry no animation, so setting values has to step over them
    // without ending the walk.
    s.sequenceParts = {Append(a), Interval(1), Callback(), Insert(0, b)};
    s.SetToEndValue();
    EXPECT_FLOAT_EQ(X(a), 2);
    EXPECT_FLOAT_EQ(X(b), 6);
    s.SetToStartValue();
    EXPECT_FLOAT_EQ(X(a), 1);
    EXPECT_FLOAT_EQ(X(b), 5);
}

TEST_F(TweenSequenceTest, UnusablePartsAreSkippedWithAWarningNamingThePart) {
    LocalMoveXTween& a = MoveX("A", 0, 1);
    TweenSequence& s = Sequence();
    SequencePart noAnimation = Append(a);
    noAnimation.animation = nullptr;
    SequencePart insertWithout = Insert(1, a);
    insertWithout.animation = nullptr;
    SequencePart unknown = Interval(5);
    // A value outside the enum. The part keeps its interval length of 5, so treating it as an
    // interval would make the sequence 6.5 s long.
    unknown.addMethod = static_cast<AddMethod>(9);
    s.sequenceParts = {noAnimation, Append(a), insertWithout, unknown, Interval(0.5f)};

    engine::LogCapture log;
    engine::SequenceHandle h = s.Play();
    EXPECT_EQ(log.CountOf(engine::LogKind::Warning, "TweenSequence on 'Sequence': part 0 (Append) has no animation"),
              1);
    EXPECT_EQ(log.CountOf(engine::LogKind::Warning, "part 2 (Insert) has no animation"), 1);
    EXPECT_EQ(log.CountOf(engine::LogKind::Warning, "part 3 has an unknown add method 9"), 1);
    EXPECT_FLOAT_EQ(h.Duration(), 1.5f);  // A and the last interval

    // A part whose animation was destroyed reads as one without.
    World().DestroyNow(&a);
    // Without this the count below could include warnings from the first Play.
    log.Clear();
    s.Play();
    EXPECT_EQ(log.CountOf(engine::LogKind::Warning, "part 1 (Append) has no animation"), 1);
    s.SetToEndValue();  // and is skipped there too
}

TEST_F(TweenSequenceTest, ACallbackReachedAfterItsComponentIsGoneDoesNothing) {
    LocalMoveXTween& a = MoveX("A", 0, 1, 0.25f);
    TweenSequence& s = Sequence();
    s.sequenceParts = {Append(a), Callback()};
    int calls = 0;
    s.sequenceParts[1].callback.Listeners().Add([&] { ++calls; });
    engine::SequenceHandle h = s.Play();
    // The sequence runs on without its component and still reaches the callback at 0.25 s, where
    // it must notice that the owner is gone. s must not be used from here on.
    World().DestroyNow(&s);
    Frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FLOAT_EQ(X(a), 1);  // neither component kills its tween when destroyed
}

TEST_F(TweenSequenceTest, PreviewHoldsARebuiltSequenceAtThatShareOfItsLength) {
    LocalMoveXTween& a = MoveX("A", 0, 4);
    TweenSequence& s = Sequence();
    s.sequenceParts = {Append(a), Interval(1)};
    s.preview = 0.25f;
    // The sequence is 2 s long, so a share of 0.25 holds it at 0.5 s.
    s.RefreshPreview();
    EXPECT_FLOAT_EQ(s.previousPreview, 0.25f);
    EXPECT_NEAR(X(a), 2, 1e-3f);  // half of A: a quarter of the two seconds
    Frames(30);
    EXPECT_NEAR(X(a), 2, 1e-3f);  // held
    // A copy of the handle, because a rebuild would put another sequence in the field and the old
    // one could no longer be asked.
    engine::SequenceHandle held = s.sequence;
    s.RefreshPreview();  // unchanged: nothing rebuilt
    EXPECT_TRUE(held.IsActive());
    // Active but not playing: the preview is paused at its position, not ended.
    EXPECT_FALSE(held.IsPlaying());
}

}  // namespace
}  // namespace PellkinTools::TweenAnimations
