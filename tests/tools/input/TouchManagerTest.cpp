// The touch manager fed through scripted fingers: which callbacks a touch
// raises, in which order and in which frames, and the zone, drag, tap and
// move-type rules that decide them.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "tests/tools/input/TouchFixture.h"

namespace PellkinTools::TouchInput::test {
namespace {

using engine::Rect;
using engine::Vector2;

class TouchManagerTest : public TouchFixture {};

// One finger's story per case: settings, the events, the words logged.
TEST_F(TouchManagerTest, ASingleTouchRaisesItsCallbacksInOrder) {
    // Events are queued first and played afterwards. The first argument of Down, Move and Up is
    // the frame the event falls in, counted from 1, and the second is the finger id.
    struct Case {
        const char* what;
        // Empty where the defaults will do. The loop tests it before the call, because calling an
        // empty std::function throws.
        std::function<void(TouchManagerSettings&)> configure;
        std::function<void(TouchManagerTest&)> script;
        // One frame more than the last event needs, so a callback raised after the end would show
        // in the log.
        int frames;
        // One word per callback, in the order raised, with the finger id at the end: d down, h
        // held, nd or ad the end without or with a drag, t tap, u up. A move type is logged as m:
        // and its initial, without an id.
        std::string expected;
    };
    const std::vector<Case> cases = {
            {"a quick touch with a long slide is a tap: only the hold time counts", nullptr,
             [](TouchManagerTest& t) {
                 // Frames 2 to 4 are held and frame 5 ends the touch, so the hold time is 3/60 =
                 // 0.05 s, although the finger travels 400 px across and 800 px up.
                 t.Down(1, 0, {100, 100});
                 t.Move(2, 0, {200, 300});
                 t.Move(3, 0, {350, 600});
                 t.Move(4, 0, {500, 900});
                 t.Up(5, 0, {500, 900});
             },
             6, "d0 h0 h0 h0 nd0 t0 u0"},
            {"held 0.2 s without moving: held every frame between begin and end, no tap", nullptr,
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 // Frames 2 to 13 are the twelve held ones: 12/60 = 0.2 s, which is already too
                 // long for a tap. The end frame logs no h0.
                 t.Up(14, 0, {100, 100});
             },
             15, "d0 h0 h0 h0 h0 h0 h0 h0 h0 h0 h0 h0 h0 nd0 u0"},
            {"a drag with the restriction on: after-drag, then tap, then up",
             [](TouchManagerSettings& s) { s.useDragRestriction = true; },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 t.Move(2, 0, {160, 100});  // 60 px > 10 % of 540
                 // The drag only turns nd0 into ad0. The tap is decided separately, by hold time,
                 // and one held frame is short enough.
                 t.Up(3, 0, {160, 100});
             },
             4, "d0 h0 ad0 t0 u0"},
            {"a short slide with the restriction on is no drag",
             [](TouchManagerSettings& s) { s.useDragRestriction = true; },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 // Each axis has its own limit and the two are not combined: the slide is about
                 // 103 px long, yet neither part passes.
                 t.Move(2, 0, {150, 190});  // 50 px < 54, 90 px < 96
                 t.Up(3, 0, {150, 190});
             },
             4, "d0 h0 nd0 t0 u0"},
            {"without the restriction even a long drag ends as no drag", nullptr,
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {10, 10});
                 // 490 px and 890 px would pass both drag limits. With the restriction off the
                 // distance is not asked for, so the end is logged as nd0.
                 t.Move(2, 0, {500, 900});
                 t.Up(3, 0, {500, 900});
             },
             4, "d0 h0 nd0 t0 u0"},
            {"an inverse default zone takes no touch on the screen",
             [](TouchManagerSettings& s) { s.touchZoneInverse = true; },
             [](TouchManagerTest& t) {
                 // The default zone covers the whole screen, so its inverse leaves nothing. The
                 // two points are opposite corners of the 540 by 960 screen.
                 t.Down(1, 0, {0, 0});
                 t.Move(2, 0, {539, 959});
                 t.Up(3, 0, {539, 959});
             },
             4, ""},
            {"a touch that began outside the zone raises nothing, even once inside",
             [](TouchManagerSettings& s) { s.touchRectArea = Rect(0, 0, 0.5f, 1); },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {400, 100});
                 // The zone ends at x = 0.5 × 540 = 270. Whether a finger counts is settled when
                 // it goes down, so moving from 400 to 100 does not start a touch late.
                 t.Move(2, 0, {100, 100});
                 t.Up(3, 0, {100, 100});
             },
             4, ""},
            {"leaving the zone stops held frames; the end is still reported",
             [](TouchManagerSettings& s) { s.touchRectArea = Rect(0, 0, 0.5f, 1); },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 t.Move(2, 0, {200, 100});
                 // From here x = 400 is past the zone's edge at 270, so frame 3 logs no h0. The
                 // lift in frame 4 happens outside as well and still raises the whole end
                 // sequence, because the touch began inside.
                 t.Move(3, 0, {400, 100});
                 t.Up(4, 0, {400, 100});
             },
             5, "d0 h0 nd0 t0 u0"},
            {"move types before any sensitivity: zero thresholds report the first movement",
             [](TouchManagerSettings& s) { s.useMoveType = true; },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 // Frame 2 is held with no movement, and a delta of 0 does not exceed a threshold
                 // of 0. One pixel in frame 3 does; y grows upwards, so 100 to 99 is Down.
                 t.Move(3, 0, {100, 99});
                 // 200 px to the right is far above the threshold but gives no second m: word, as
                 // this touch already has its move type.
                 t.Move(4, 0, {300, 99});
                 t.Up(5, 0, {300, 99});
             },
             6, "d0 h0 h0 m:D h0 nd0 t0 u0"},
    };
    for (const Case& c : cases) {
        Reset();
        if (c.configure) c.configure(Settings());
        // Called for its effect: the manager comes up after configure has run, so it starts with
        // the settings of this case.
        Manager();
        c.script(*this);
        Frames(c.frames);
        // EXPECT rather than ASSERT, so one failing case does not hide the rest; the text in what
        // tells which one it was.
        EXPECT_EQ(Log(), c.expected) << c.what;
    }
}

TEST_F(TouchManagerTest, TheRecordFollowsTheFingerAndIsNeverReused) {
    TouchManager& m = Manager();
    std::vector<std::shared_ptr<const FingerTouch>> seen;
    // The callback gets a reference, and shared_from_this turns it into shared ownership, which
    // works only because the manager itself holds the record in a shared_ptr. Holding on to it
    // also keeps its address from being handed to the second record, so comparing the pointers
    // later proves something.
    m.OnTouchDown.Add([&](const FingerTouch& f) { seen.push_back(f.shared_from_this()); });
    Down(1, 0, {100, 100});
    Move(2, 0, {110, 120});
    Move(3, 0, {130, 150});
    Up(4, 0, {130, 150});
    Down(6, 0, {50, 50});
    // Frames adds to the frames already run: this stops after frame 3, the next call plays the
    // lift in frame 4, and the last one reaches the second touch in frame 6.
    Frames(3);
    const FingerTouch* live = m.CurrentFinger(0);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->start, (Vector2{100, 100}));
    EXPECT_EQ(live->previous, (Vector2{110, 120}));
    EXPECT_EQ(live->current, (Vector2{130, 150}));
    // delta is the step since the previous frame, (130, 150) - (110, 120); diff is the whole way
    // from the start, (130, 150) - (100, 100).
    EXPECT_EQ(live->delta(), (Vector2{20, 30}));
    EXPECT_EQ(live->diff(), (Vector2{30, 50}));
    EXPECT_NEAR(live->holdDuration, 2.0 / 60.0, 1e-6) << "the begin frame adds no time";
    Frames(1);
    EXPECT_EQ(m.CurrentFinger(0), nullptr) << "lifted";
    EXPECT_EQ(m.CurrentTouchState(), TouchState::NONE);
    Frames(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->current, (Vector2{130, 150})) << "a kept record keeps its last state";
    EXPECT_EQ(seen[1]->start, (Vector2{50, 50}));
}

TEST_F(TouchManagerTest, AMoveTypeIsReportedOncePerTouch) {
    TouchManager& m = Manager();
    EXPECT_EQ(m.MoveTypeTresholds(), (Vector2{0, 0})) << "the constructor leaves them at zero";
    m.ActivateMoveTypes();
    EXPECT_TRUE(Settings().useMoveType) << "on the shared asset";
    // Half of 540 by 960, midway between the extremes that sensitivities of 1 and 0 give in the
    // next test.
    EXPECT_EQ(m.MoveTypeTresholds(), (Vector2{270, 480}));
    // 10 px a frame is 600 px/s (> 270) to the right; then 20 px a frame up
    // is 1200 px/s (> 480), but the touch has had its move type.
    Down(1, 0, {100, 100});
    Move(2, 0, {110, 100});
    // Raises h0 only. The second touch starts with a clean slate and may report its own type: 20
    // px down in frame 7 is 1200 px/s, so m:D.
    Move(3, 0, {110, 120});
    Up(4, 0, {110, 120});
    Down(6, 0, {300, 300});
    Move(7, 0, {300, 280});
    Frames(7);
    EXPECT_EQ(Log(), "d0 h0 m:R h0 nd0 t0 u0 d0 h0 m:D");
    EXPECT_EQ(m.LastMoveType(), TouchMoveType::Down);
    m.DeactivateMoveTypes();
    EXPECT_FALSE(Settings().useMoveType);
}

TEST_F(TouchManagerTest, MoveTypeAndDragTestsUseStrictThresholds) {
    TouchManager& m = Manager();
    m.MoveTypeTresholds({120, 240});  // 2 px and 4 px a frame at 60 frames per second
    // The detector is called directly below, with deltas in pixels against thresholds in pixels
    // per second. The frame run here is the 1/60 s that links the two.
    Frames(1);
    struct Case {
        Vector2 delta;
        TouchMoveType type;
    };
    // Either axis is enough, and the horizontal one is looked at first: (3, 9) is 180 and 540
    // px/s, over both limits, and comes out as Right. (1.9, 3.9) is 114 and 234 px/s, under both.
    const Case cases[] = {
            {{2.1f, 0}, TouchMoveType::Right}, {{-2.1f, 0}, TouchMoveType::Left}, {{0, 4.1f}, TouchMoveType::Up},
            {{0, -4.1f}, TouchMoveType::Down}, {{3, 9}, TouchMoveType::Right},    {{1.9f, 3.9f}, TouchMoveType::None},
    };
    for (const Case& c : cases) {
        // Starts as Up, a wrong answer for the None case, so that case also shows that the
        // detector overwrites the argument when it returns false.
        TouchMoveType type = TouchMoveType::Up;
        EXPECT_EQ(m.DetectMoveTypes(c.delta, type), c.type != TouchMoveType::None) << c.delta;
        EXPECT_EQ(type, c.type) << c.delta;
    }

    // The thresholds are the screen size times (1 - sensitivity), so a higher sensitivity needs
    // less speed. Without the clamp, 2 would make them negative.
    m.SetSensitivity(2);
    EXPECT_EQ(m.MoveTypeTresholds(), (Vector2{0, 0})) << "clamped to 1";
    m.SetSensitivity(-1);
    EXPECT_EQ(m.MoveTypeTresholds(), (Vector2{540, 960})) << "clamped to 0";

    // dragTreshold 0.1 of 540 × 960: 54 px across, 96 px up.
    const std::pair<Vector2, bool> drags[] = {
            {{55, 0}, true}, {{-55, 0}, true}, {{53, 95}, false}, {{0, -97}, true}, {{0, 0}, false}};
    // The sign is dropped and one axis over its limit is enough: -55 passes 54 and -97 passes 96,
    // while (53, 95) stays under both.
    for (const auto& [d, drag] : drags) EXPECT_EQ(m.IsDragRestrictionApply(d), drag) << d;
}

TEST_F(TouchManagerTest, TheZoneIsHalfOpenAndFrozenAtTheScreenSizeOfItsSetting) {
    Settings().touchRectArea = Rect(0.5f, 0.25f, 0.5f, 0.5f);
    TouchManager& m = Manager();
    // The rect is given in fractions of the screen: 0.5 × 540 = 270 and 0.25 × 960 = 240 for the
    // corner, 270 by 480 for the size. The zone therefore ends at x = 540 and y = 720.
    EXPECT_EQ(m.InputRect(), Rect(270, 240, 270, 480));
    engine::Screen::Resolution(1080, 1920);
    EXPECT_EQ(engine::Screen::Width(), 1080);
    EXPECT_EQ(m.InputRect(), Rect(270, 240, 270, 480)) << "a new resolution does not move it";

    struct Case {
        Vector2 p;
        bool inside;
    };
    // The lower edges belong to the zone and the upper ones do not. The screen is 1080 by 1920 by
    // now; a zone that followed it would begin at (540, 480) and lose both points expected inside.
    const Case cases[] = {{{270, 240}, true},  {{539.9f, 719.9f}, true}, {{540, 300}, false},
                          {{300, 720}, false}, {{269.9f, 300}, false},   {{800, 1500}, false}};
    for (const Case& c : cases) EXPECT_EQ(m.IsTouchInRectZone(c.p), c.inside) << c.p;
    // Unlike the rect, the two switches are read from the settings on each call, so changing them
    // under a running manager takes effect at once.
    Settings().touchZoneInverse = true;
    for (const Case& c : cases) EXPECT_EQ(m.IsTouchInRectZone(c.p), !c.inside) << "inverse " << c.p;
    // The inverse is still on here, so this also shows that useRectZone is asked first: with no
    // zone there is nothing to invert.
    Settings().useRectZone = false;
    for (const Case& c : cases) EXPECT_TRUE(m.IsTouchInRectZone(c.p)) << "no zone " << c.p;

    m.SetRectZone(Rect(0, 0, 0.5f, 0.5f));
    EXPECT_EQ(m.InputRect(), Rect(0, 0, 540, 960)) << "a new setting takes the new size";
}

TEST_F(TouchManagerTest, TwoFingersInOverrideModeAreTwoSingleTouches) {
    Settings().MaxSimultaneousTouch = 2;
    Manager();
    Down(1, 0, {100, 100});
    Down(2, 1, {300, 300});
    Up(3, 0, {100, 100});
    Up(5, 1, {300, 300});
    Frames(6);
    // Both fingers are handled in frames 2 and 3, in id order: h0 d1 in frame 2, then the whole
    // end of finger 0 before h1 in frame 3. Each keeps its own hold time, so each gets its tap.
    EXPECT_EQ(Log(), "d0 h0 d1 nd0 t0 u0 h1 h1 nd1 t1 u1");
}

TEST_F(TouchManagerTest, AnEntryOutsideTheZoneStopsTheFramesProcessing) {
    struct Case {
        const char* what;
        Vector2 first, second;
        std::string expected;
    };
    // The entries are walked in order, and the first one outside the zone ends the walk for that
    // frame. Only the fingers listed after it are lost, so the same two points give different logs
    // when swapped.
    const Case cases[] = {
            {"the first finger outside: the second, inside, is never looked at", {400, 100}, {100, 100}, ""},
            {"the second finger outside: the first is processed", {100, 100}, {400, 100}, "d0 h0 nd0 t0 u0"},
    };
    for (const Case& c : cases) {
        Reset();
        Settings().MaxSimultaneousTouch = 2;
        Settings().touchRectArea = Rect(0, 0, 0.5f, 1);
        Manager();
        Down(1, 0, c.first);
        Down(1, 1, c.second);
        Up(3, 0, c.first);
        Up(3, 1, c.second);
        Frames(4);
        EXPECT_EQ(Log(), c.expected) << c.what;
    }
}

TEST_F(TouchManagerTest, AFingerWithoutASlotIsSkipped) {
    // One slot: the second finger keeps id 1 after the first lifts.
    Manager();
    Down(1, 0, {100, 100});
    // The slot goes by finger id, not by the number of fingers down. Id 1 has no place in a single
    // slot, and that stays so after finger 0 has freed it.
    Down(2, 1, {300, 300});
    Up(3, 0, {100, 100});
    Move(5, 1, {320, 300});
    Up(6, 1, {320, 300});
    Frames(7);
    EXPECT_EQ(Log(), "d0 h0 nd0 t0 u0");
}

TEST_F(TouchManagerTest, WithoutOverrideTwoFingersRaiseNoSingleTouchEvents) {
    Settings().MaxSimultaneousTouch = 2;
    Settings().overrideDoubleTouchMode = false;
    Manager();
    Down(1, 0, {100, 100});
    Down(3, 1, {300, 300});
    Up(5, 1, {300, 300});  // never reported: it began and ended in the two-finger phase
    Up(9, 0, {100, 100});
    Frames(10);
    // Frame 2 held; frames 3-6 are the two-finger phase (the ended finger is
    // still listed in frame 5; frame 6 sees one finger and resets the state);
    // frames 7 and 8 held again; only those frames add hold time.
    EXPECT_EQ(Log(), "d0 h0 h0 h0 nd0 t0 u0");
}

// A cancel (the window lost focus) ends the finger with OnTouchUp alone, in
// every mode, and leaves no record behind.
TEST_F(TouchManagerTest, ACancelledTouchEndsWithAnUpAloneAndLeavesNoRecord) {
    // Same layout as the cases of a single touch, with settings, script, frames and log, but the
    // loop also looks at what the manager still holds afterwards.
    struct Case {
        const char* what;
        std::function<void(TouchManagerSettings&)> configure;
        std::function<void(TouchManagerTest&)> script;
        int frames;
        std::string expected;
    };
    const std::vector<Case> cases = {
            {"a drag cancelled: no drag end and no tap; the next touch starts afresh",
             [](TouchManagerSettings& s) { s.useDragRestriction = true; },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 // 200 px is over the 54 px limit, so a normal lift would log ad0. The second
                 // touch logs nd0, which shows that nothing of this drag was carried over.
                 t.Move(2, 0, {300, 100});
                 t.Cancel(3, 0);
                 t.Down(6, 0, {50, 50});
                 t.Up(7, 0, {50, 50});
             },
             8, "d0 h0 u0 d0 nd0 t0 u0"},
            {"cancelled in the frame it began: ended the next frame, still no tap", nullptr,
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 // Down and cancel share frame 1. The begin is still reported there, and the up
                 // follows in frame 2 with no held frame between.
                 t.Cancel(1, 0);
             },
             3, "d0 u0"},
            {"focus lost with two fingers down: both end", [](TouchManagerSettings& s) { s.MaxSimultaneousTouch = 2; },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 t.Down(1, 1, {200, 200});
                 t.Cancel(3, 0);
                 t.Cancel(3, 1);
             },
             5, "d0 d1 h0 h1 u0 u1"},
            {"cancelled in a two-finger phase: the record from before it ends",
             [](TouchManagerSettings& s) {
                 s.MaxSimultaneousTouch = 2;
                 s.overrideDoubleTouchMode = false;
             },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 // Finger 1 comes down in the two-finger phase and gets no record, so cancelling
                 // it raises nothing. Finger 0 has one from frame 1 and gets its u0.
                 t.Down(3, 1, {300, 300});
                 t.Cancel(5, 0);
                 t.Cancel(5, 1);
             },
             7, "d0 h0 u0"},
            {"cancelled while an earlier entry outside the zone stops the frame",
             [](TouchManagerSettings& s) {
                 s.MaxSimultaneousTouch = 2;
                 s.touchRectArea = Rect(0, 0, 0.5f, 1);
             },
             [](TouchManagerTest& t) {
                 t.Down(1, 0, {100, 100});
                 t.Down(1, 1, {200, 100});
                 // From here finger 0 is at x = 400, outside the zone, and its entry stops the
                 // walk before finger 1. The cancel in frame 3 raises u1 all the same, so cancels
                 // must not depend on that walk.
                 t.Move(2, 0, {400, 100});
                 t.Cancel(3, 1);
                 t.Up(4, 0, {400, 100});
             },
             5, "d0 d1 u1 nd0 t0 u0"},
    };
    for (const Case& c : cases) {
        Reset();
        if (c.configure) c.configure(Settings());
        TouchManager& m = Manager();
        c.script(*this);
        Frames(c.frames);
        EXPECT_EQ(Log(), c.expected) << c.what;
        // Finger 1 is asked for in every case, also where it never touched or the manager has a
        // single slot; the answer is then null as well.
        for (int f : {0, 1}) EXPECT_EQ(m.CurrentFinger(f), nullptr) << c.what << ", finger " << f;
        EXPECT_EQ(m.CurrentTouchState(), TouchState::NONE) << c.what;
    }
}

TEST_F(TouchManagerTest, PinchAndTurnAreRaisedWhileTwoFingersMove) {
    Settings().MaxSimultaneousTouch = 2;
    Settings().overrideDoubleTouchMode = false;
    Settings().useTwoFingerTouch = true;
    TouchManager& m = Manager();
    std::vector<float> pinches, turns;
    // The log only tells that a pinch or turn was raised, so the test adds its own listeners to
    // get the amounts.
    m.OnPinchHeld.Add([&](float v) { pinches.push_back(v); });
    m.OnTurnHeld.Add([&](float v) { turns.push_back(v); });
    Down(1, 0, {100, 100});
    Down(1, 1, {200, 100});
    Move(3, 1, {210, 100});  // apart, no turn
    Move(4, 1, {210, 110});  // a turn (and a little pinch)
    Frames(5);
    // Frame 2 has two resting fingers and raises nothing. Frame 3 gives the first p; frame 4 gives
    // p and then r. No single-touch words appear, since both fingers were down from the first
    // frame.
    EXPECT_EQ(Log(), "p p r");
    ASSERT_EQ(pinches.size(), 2u);
    // A pinch is the change in distance between the fingers since the last frame, in pixels: 110 -
    // 100 = 10.
    EXPECT_NEAR(pinches[0], 10, 1e-4);
    // The distance grows from 110 to sqrt(110² + 10²), about 110.45, which leaves a pinch of about
    // 0.45.
    EXPECT_NEAR(pinches[1], std::sqrt(110.0f * 110.0f + 100.0f) - 110.0f, 1e-3);
    ASSERT_EQ(turns.size(), 1u);
    // The line between the fingers was level before, so the turn is its new angle: atan(10/110),
    // about 5.19 degrees, scaled by pinchTurnRatio.
    const float degrees = std::atan2(10.0f, 110.0f) * 57.2957795f;
    EXPECT_NEAR(turns[0], degrees * PinchDetector::pinchTurnRatio, 1e-3);
}

TEST(PinchDetectorTest, AngleRunsCounterClockwiseFromTheXAxis) {
    // Angles run from 0 up to 360 with no negative values: straight down is 270, not -90. Two
    // equal points have no direction and give 0. The common origin (10, 10) makes sure the angle
    // is taken between the points and not from zero.
    const std::pair<Vector2, float> cases[] = {{{1, 0}, 0},    {{0, 1}, 90},   {{-1, 0}, 180}, {{0, -1}, 270},
                                               {{1, -1}, 315}, {{-1, 1}, 135}, {{0, 0}, 0},    {{3, 3}, 45}};
    for (const auto& [v, degrees] : cases)
        EXPECT_NEAR(PinchDetector::Angle({10, 10}, Vector2{10, 10} + v), degrees, 1e-3) << v;
}

}  // namespace
}  // namespace PellkinTools::TouchInput::test
