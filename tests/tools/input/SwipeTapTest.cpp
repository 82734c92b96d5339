// MobileInputs driven the way the game drives it: a component ticks it once
// per frame from Update, fed by scripted fingers (or the mouse) through the
// world's input system. A probe records the callbacks as words:
//   "tap" onTap, "up" onUp, "swipe:R" onSwipe (U R D L), "nextTap",
//   "nextUp", "nextSwipe" the one-shots.

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Timeline.h"
#include "tests/support/TestWorld.h"
#include "tools/input/MobileInputs.h"

namespace PellkinTools::MobileInputs::test {

using engine::Vector2;

// What one tick left behind.
struct TickState {
    bool down = false, hold = false, up = false;
    Vector2 position, movement, direction, downPosition;
};

// Ticks and copies the statics in the same Update, so a row holds what that frame's tick left,
// before the next one overwrites it.
class SwipeTapTicker : public engine::Component {
    TOLM_CLASS(SwipeTapTicker, engine::Component)
public:
    // While this is off the statics get no tick, but rows are still pushed, so a frame number
    // keeps matching its index in ticks.
    bool ticking = true;
    std::vector<TickState> ticks;  // one per frame, ticking or not

protected:
    void Update() override {
        if (ticking) MobileInputs::Tick();
        ticks.push_back({MobileInputs::down, MobileInputs::hold, MobileInputs::up, MobileInputs::position,
                         MobileInputs::movement, MobileInputs::direction, MobileInputs::downPosition});
    }
};

TOLM_REFLECT(SwipeTapTicker, "swipe_tap_test.SwipeTapTicker") {}

class SwipeTapTest : public tolm::testing::TestWorld {
protected:
    SwipeTapTest() { Prepare(); }

    // A fresh world and so a fresh reader, for table-driven cases.
    void Reset() {
        // The rebuild comes first because m_script and ticker point into the world; Prepare then
        // aims both at the new one.
        RebuildWorld();
        Prepare();
    }

    void Down(std::int64_t frame, Vector2 p) { Touch(frame, engine::InputEventType::TouchDown, p); }
    void Move(std::int64_t frame, Vector2 p) { Touch(frame, engine::InputEventType::TouchMove, p); }
    void Up(std::int64_t frame, Vector2 p) { Touch(frame, engine::InputEventType::TouchUp, p); }
    void Touch(std::int64_t frame, engine::InputEventType type, Vector2 p) {
        m_script->Add(frame, engine::InputEvent::Touch(type, 0, p));
    }
    void Mouse(std::int64_t frame, engine::InputEventType type, Vector2 p) {
        m_script->Add(frame, engine::InputEvent::Mouse(type, p));
    }

    // The state after frame n (frames count from 1).
    const TickState& At(int frame) const { return ticker->ticks.at(static_cast<std::size_t>(frame - 1)); }
    const std::string& Words() const { return m_words; }

    SwipeTapTicker* ticker = nullptr;

private:
    void Prepare() {
        // The input system takes ownership of the source and m_script only borrows it. The cast
        // back is valid because the object handed over is a ScriptedInput.
        m_script = &static_cast<engine::ScriptedInput&>(
                engine::InputSystem::Of(World()).AddSource(std::make_unique<engine::ScriptedInput>()));
        // Mouse events must not also arrive as fingers, or the mouse test could not tell
        // followMouse from touch input.
        engine::InputSystem::Of(World()).MouseAsTouch(false);
        ticker = Make("Hand").Add<SwipeTapTicker>();
        // Reset reuses this fixture object, so words from the previous case would otherwise run
        // into the next.
        m_words.clear();
        MobileInputs::onTap.Add([this](Vector2) { Word("tap"); });
        MobileInputs::onUp.Add([this](Vector2) { Word("up"); });
        MobileInputs::onSwipe.Add([this](const SwipeInfo& s) {
            // Indexed by the numeric value of Direction, so the letters must keep the enum's
            // order: up, right, down, left.
            static const char* names[] = {"U", "R", "D", "L"};
            Word(std::string("swipe:") + names[static_cast<int>(s.direction)]);
        });
    }

    void Word(const std::string& w) { m_words += (m_words.empty() ? "" : " ") + w; }

    engine::ScriptedInput* m_script = nullptr;
    std::string m_words;
};

void ExpectNear(Vector2 actual, Vector2 expected, const char* what, int frame) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what << " at frame " << frame;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what << " at frame " << frame;
}

TEST_F(SwipeTapTest, FlagsPositionAndMovementFollowOnePress) {
    // No event is queued for frame 3, which gives a resting finger: hold stays true while movement
    // drops to zero.
    Down(1, {100, 100});
    Move(2, {130, 140});
    Up(4, {130, 140});
    Frames(5);

    struct Row {
        int frame;
        bool down, hold, up;
        Vector2 position, movement, direction, downPosition;
    };
    // Movement is position minus the last seen position, which starts at zero, so frame 1 reads
    // (100, 100). Frame 2 gives (130, 140) - (100, 100) = (30, 40), length 50, direction (0.6,
    // 0.8).
    const Row rows[] = {
            // The press tick: down and hold together; the tap is reported now.
            {1, true, true, false, {100, 100}, {100, 100}, {0.70710677f, 0.70710677f}, {100, 100}},
            {2, false, true, false, {130, 140}, {30, 40}, {0.6f, 0.8f}, {100, 100}},
            {3, false, true, false, {130, 140}, {0, 0}, {0, 0}, {100, 100}},
            // The release tick: only up, and the press position is forgotten.
            {4, false, false, true, {130, 140}, {0, 0}, {0, 0}, {0, 0}},
            // No finger: everything reads zero.
            {5, false, false, false, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Row& r : rows) {
        const TickState& s = At(r.frame);
        EXPECT_EQ(s.down, r.down) << "frame " << r.frame;
        EXPECT_EQ(s.hold, r.hold) << "frame " << r.frame;
        EXPECT_EQ(s.up, r.up) << "frame " << r.frame;
        ExpectNear(s.position, r.position, "position", r.frame);
        ExpectNear(s.movement, r.movement, "movement", r.frame);
        ExpectNear(s.direction, r.direction, "direction", r.frame);
        ExpectNear(s.downPosition, r.downPosition, "downPosition", r.frame);
    }
    EXPECT_EQ(Words(), "tap up");  // 50 pixels is no swipe
    // With no finger down the last seen position is kept for the next press.
    ExpectNear(MobileInputs::pFingerPosition, {130, 140}, "pFingerPosition", 5);
    // The position reads (0, 0) without a finger, and subtracting the kept (130, 140) gives a
    // negative movement, although the movement field itself is zero on this frame.
    ExpectNear(MobileInputs::GetCurrentMovement(), {-130, -140}, "current movement", 5);
}

// The first press leaves (100, 100) as the last seen position, and the frames without a finger do
// not clear it. At frame 5, (400, 500) - (100, 100) is (300, 400), length 500, hence direction
// (0.6, 0.8).
TEST_F(SwipeTapTest, ANewPressMeasuresMovementFromWhereTheLastOneWasSeen) {
    Down(1, {100, 100});
    Up(2, {100, 100});
    Down(5, {400, 500});
    Frames(5);
    ExpectNear(At(5).movement, {300, 400}, "movement", 5);
    ExpectNear(At(5).direction, {0.6f, 0.8f}, "direction", 5);
}

TEST_F(SwipeTapTest, ReleaseDistanceAndAngleDecideTheSwipe) {
    // Angles run clockwise from straight up, so x takes the sine and y the cosine. At 44.9 degrees
    // a 600 pixel stroke moves about (423.5, 425.0), just steeper than the diagonal.
    const double rad = 44.9 * 3.14159265358979323846 / 180.0;
    struct Case {
        const char* name;
        Vector2 from, to;
        const char* words;
        float angle;
    };
    // A length of 500 is reported and 400 is not. Strokes left of vertical count down from 360:
    // from (300, 100) to (250, 700) the offset is (-50, 600), 4.764 degrees left of up, so the
    // angle is 355.236.
    const Case cases[] = {
            {"straight up", {270, 100}, {270, 700}, "tap swipe:U up", 0},
            {"exactly 45 degrees is right", {100, 100}, {500, 500}, "tap swipe:R up", 45},
            {"44.9 degrees is up",
             {100, 100},
             {100 + static_cast<float>(600 * std::sin(rad)), 100 + static_cast<float>(600 * std::cos(rad))},
             "tap swipe:U up",
             44.9f},
            {"straight down", {270, 800}, {270, 100}, "tap swipe:D up", 180},
            {"straight left", {500, 500}, {0, 500}, "tap swipe:L up", 270},
            {"up and left stays up", {300, 100}, {250, 700}, "tap swipe:U up", 355.236f},
            {"exactly the minimum length", {0, 100}, {500, 100}, "tap swipe:R up", 90},
            {"400 pixels is no swipe", {100, 100}, {500, 100}, "tap up", 90},
    };
    for (const Case& c : cases) {
        Reset();
        Down(1, c.from);
        Move(10, c.to);
        Up(20, c.to);
        Frames(21);
        EXPECT_EQ(Words(), c.words) << c.name;
        // Angle, length and ended are filled in on release even when the stroke is too short for
        // onSwipe, so the 400 pixel case passes these checks as well.
        EXPECT_NEAR(MobileInputs::swipe.angle, c.angle, 1e-3f) << c.name;
        EXPECT_NEAR(MobileInputs::swipe.length, Vector2::Distance(c.from, c.to), 1e-3f) << c.name;
        EXPECT_TRUE(MobileInputs::swipe.ended) << c.name;
        EXPECT_FALSE(MobileInputs::swipe.started) << c.name;
    }
}

TEST_F(SwipeTapTest, APressHeldTooLongIsCancelledInScaledTime) {
    struct Case {
        const char* name;
        float timeScale;
        int releaseFrame;  // a press at frame 1
        const char* words;
    };
    // The press lasts releaseFrame - 1 frames of 1/60 s: 54 frames are 0.9 s and 90 frames are 1.5
    // s. At half speed those 90 frames add only 0.75 s of game time.
    const Case cases[] = {
            {"0.9 s is still a swipe", 1, 55, "tap swipe:R up"},
            {"1.5 s is cancelled", 1, 91, "tap up"},
            {"1.5 s at half speed is 0.75 s of game time", 0.5f, 91, "tap swipe:R up"},
    };
    for (const Case& c : cases) {
        Reset();
        // Set for each row, 1 included, so no row runs at the scale of the one before.
        engine::Time::TimeScale(c.timeScale);
        Down(1, {0, 100});
        Move(2, {600, 100});
        Up(c.releaseFrame, {600, 100});
        Frames(c.releaseFrame + 1);
        EXPECT_EQ(Words(), c.words) << c.name;
        EXPECT_TRUE(At(c.releaseFrame).up) << c.name;
    }
}

TEST_F(SwipeTapTest, LogWritesTapSwipeAndTimeoutMessages) {
    engine::LogCapture log;
    MobileInputs::log = true;
    Down(1, {100, 100});
    Up(10, {100, 700});
    // This press lasts 80 frames, about 1.33 s, and covers 870 pixels, so it is dropped for its
    // duration and not its length.
    Down(20, {12.5f, 30});
    Up(100, {12.5f, 900});
    Frames(101);

    std::vector<std::string> texts;
    for (const auto& e : log.Entries()) texts.push_back(e.text);
    const std::vector<std::string> expected = {
            "Tap detected! Position (100.00, 100.00)",
            "Swipe detected! Direction UP",
            "Tap detected! Position (12.50, 30.00)",
            "Swipe took too long, cancelled.",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(Words(), "tap swipe:U up tap up");
    EXPECT_TRUE(MobileInputs::swipe.cancelled);
}

TEST_F(SwipeTapTest, OneShotCallbacksRunOnceAndMayRearmThemselves) {
    std::vector<std::string> heard;
    MobileInputs::onNextTap = [&](Vector2 p) {
        heard.push_back("nextTap " + std::to_string(static_cast<int>(p.x)));
        // Re-armed from inside: kept for the following press, not run again now.
        MobileInputs::onNextTap = [&](Vector2 q) { heard.push_back("again " + std::to_string(static_cast<int>(q.x))); };
    };
    MobileInputs::onNextUp = [&](Vector2) { heard.push_back("nextUp"); };
    // std::to_string turns the bool into 0 or 1; the expected 1 shows that ended is already set
    // when the callback runs.
    MobileInputs::onNextSwipe = [&](const SwipeInfo& s) { heard.push_back("nextSwipe " + std::to_string(s.ended)); };

    Down(1, {10, 100});  // a short press: no swipe, so onNextSwipe waits
    Up(2, {10, 100});
    Down(4, {20, 100});  // a swipe
    Up(5, {20, 700});
    // The third press finds all three one-shots used up, so it adds nothing to heard, while the
    // permanent listeners still record it.
    Down(7, {30, 100});
    Up(8, {30, 700});
    Frames(8);

    const std::vector<std::string> expected = {"nextTap 10", "nextUp", "again 20", "nextSwipe 1"};
    EXPECT_EQ(heard, expected);
    EXPECT_FALSE(MobileInputs::onNextTap);
    EXPECT_FALSE(MobileInputs::onNextUp);
    EXPECT_FALSE(MobileInputs::onNextSwipe);
    EXPECT_EQ(Words(), "tap up tap swipe:U up tap swipe:U up");
}

TEST_F(SwipeTapTest, AReleaseWhosePressWasNotSeenIsNoSwipe) {
    Down(1, {270, 100});  // a tracked press ...
    Up(2, {270, 150});    // ... leaves its start behind
    Down(4, {270, 800});  // this press goes down while nobody ticks
    Up(8, {270, 700});    // 600 pixels from the stale start
    ticker->ticking = true;
    // Frames 1 to 3 tick and see the first press and release. Frames 4 to 7 pass without a tick,
    // so the press at frame 4 goes unseen. Frame 8 ticks again and meets only the release.
    Frames(3);
    ticker->ticking = false;
    Frames(4);
    ticker->ticking = true;
    Frames(1);
    EXPECT_TRUE(At(8).up);
    // The second up has no tap before it, because its press never met a tick. Measured from the
    // stale (270, 100), the release would be long enough for a swipe up.
    EXPECT_EQ(Words(), "tap up up");
}

TEST_F(SwipeTapTest, ACancelledTouchEndsThePressWithoutASwipe) {
    Down(1, {0, 100});
    Move(2, {600, 100});
    // By now the finger has moved 600 pixels in two frames, which an ordinary release would report
    // as a swipe right. The cancel still raises up and clears hold.
    Touch(3, engine::InputEventType::TouchCancel, {});
    Frames(4);
    EXPECT_TRUE(At(3).up);
    EXPECT_FALSE(At(3).hold);
    EXPECT_FALSE(At(4).hold);
    EXPECT_EQ(Words(), "tap up");
    EXPECT_TRUE(MobileInputs::swipe.cancelled);
}

TEST_F(SwipeTapTest, AThrowingListenerIsLoggedAndTheTickCompletes) {
    engine::LogCapture log;
    // The exception must not leave Tick: the ticker pushes its row after that call, so frame 1
    // would have no row and At(1) below would read the wrong frame or throw.
    MobileInputs::onTap.Add([](Vector2) { throw std::runtime_error("listener broke"); });
    Down(1, {0, 100});
    Up(2, {0, 700});
    Frames(2);
    EXPECT_TRUE(log.Contains("listener broke"));
    EXPECT_TRUE(At(1).hold);  // set after the press steps
    EXPECT_EQ(Words(), "tap swipe:U up");
}

TEST_F(SwipeTapTest, FollowingTheMouseUsesItsFirstButtonAndPosition) {
    MobileInputs::followMouse = true;
    using T = engine::InputEventType;
    Mouse(1, T::MouseMove, {40, 40});  // hovering moves the pointer too
    Mouse(2, T::MouseDown, {50, 50});
    Mouse(3, T::MouseMove, {80, 90});
    Mouse(4, T::MouseUp, {80, 650});
    // Both events fall on frame 6, so that one tick sets down and up together and leaves hold
    // false, yet reports tap and up as for a longer press.
    Mouse(6, T::MouseDown, {10, 10});  // a click within one frame
    Mouse(6, T::MouseUp, {10, 10});
    Frames(6);

    EXPECT_FALSE(At(1).down || At(1).hold || At(1).up);
    ExpectNear(At(1).position, {40, 40}, "position", 1);
    EXPECT_TRUE(At(2).down && At(2).hold);
    ExpectNear(At(2).movement, {10, 10}, "movement", 2);
    EXPECT_TRUE(At(3).hold && !At(3).down);
    ExpectNear(At(3).movement, {30, 40}, "movement", 3);
    EXPECT_TRUE(At(4).up && !At(4).hold);
    ExpectNear(At(5).position, {80, 650}, "position", 5);  // no button: still the mouse
    EXPECT_TRUE(At(6).down && At(6).up && !At(6).hold);
    EXPECT_EQ(Words(), "tap swipe:U up tap up");
}

TEST(SwipeInfoTest, StartEndAndCancelKeepTheirDocumentedFields) {
    SwipeInfo s;
    s.Start({10, 10});
    EXPECT_TRUE(s.started);
    s.End({10, 610});
    EXPECT_FALSE(s.started);
    EXPECT_TRUE(s.ended);
    EXPECT_FLOAT_EQ(s.length, 600);
    EXPECT_EQ(s.direction, Direction::UP);

    s.Start({0, 0});
    s.End({-300, 0});
    EXPECT_FLOAT_EQ(s.angle, 270);
    // Cancel clears the points, the angle and the flags started and ended, but the length of 300
    // and LEFT outlive it, so those two alone do not mean a swipe took place.
    s.Cancel();
    EXPECT_TRUE(s.cancelled);
    EXPECT_FALSE(s.started || s.ended);
    EXPECT_EQ(s.start, Vector2());
    EXPECT_EQ(s.end, Vector2());
    EXPECT_EQ(s.angle, 0);
    EXPECT_FLOAT_EQ(s.length, 300);           // kept
    EXPECT_EQ(s.direction, Direction::LEFT);  // kept

    s.Start({5, 5});
    s.End({5, 5});
    // With no offset there is no direction to measure; the angle falls back to 0, which maps to
    // UP.
    EXPECT_EQ(s.Angle(), 0);  // coincident points
    EXPECT_EQ(s.direction, Direction::UP);
}

TEST(SwipeInfoTest, DirectionBoundariesFromTheAngle) {
    struct Case {
        float degrees;
        Direction expected;
    };
    // Each quarter includes its lower bound and excludes its upper one: 134.99 is RIGHT, 135
    // already DOWN. Angles outside 0 to 360 wrap, so -90 acts as 270 and 450 as 90.
    const Case cases[] = {
            {0, Direction::UP},     {44.99f, Direction::UP},    {45, Direction::RIGHT}, {134.99f, Direction::RIGHT},
            {135, Direction::DOWN}, {224.99f, Direction::DOWN}, {225, Direction::LEFT}, {314.99f, Direction::LEFT},
            {315, Direction::UP},   {360, Direction::UP},       {-90, Direction::LEFT}, {450, Direction::RIGHT},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectionFromAngle(c.degrees), c.expected) << c.degrees << " degrees";
    EXPECT_EQ(DirectionName(Direction::LEFT), "LEFT");
}

}  // namespace PellkinTools::MobileInputs::test
