// The virtual joystick fed through scripted fingers on a 160 dpi screen
// (the platform reports no dpi, so the fallback applies: 62.99 px per cm).
// The joystick has no skin: its rest position is its own object's position.

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/tools/input/TouchFixture.h"
#include "tools/input/VirtualJoystick.h"

namespace PellkinTools::VirtualJoysticks::test {
namespace {

using engine::Vector2;

// Each test scripts a finger by frame number, advances the world with Frames and checks the
// joystick's state together with the input and tap events the fixture has recorded. State shows
// where a step ended, while the event counts show how often listeners were told, so many tests
// check both. Table tests call Fresh for each row, which restarts the world and empties the
// recordings. With the movement radius at one centimetre, an offset of 62.99 pixels is an input of
// length 1.
constexpr float kPxPerCm = 160 / 2.54f;
const Vector2 kRest{100, 100};

class JoystickTest : public TouchInput::test::TouchFixture {
protected:
    // Gives every test a Default joystick without a dead zone. Tests that need another kind
    // replace it through Fresh.
    JoystickTest() { MakeJoystick(); }

    void MakeJoystick(JoystickTypes type = JoystickTypes::Default, DeadZoneTypes deadZone = DeadZoneTypes::None) {
        engine::SceneObject& o = Make("Joystick");
        o.GetTransform().Position({kRest.x, kRest.y, 0});
        joystick = o.Add<VirtualJoystick>();
        // Set after Add but before the first frame, in which the joystick activates and begins to
        // listen.
        joystick->joystickType = type;
        joystick->deadZoneType = deadZone;
        // Fresh runs this method again within one test, so events of the previous row must not be
        // counted in the next.
        inputs.clear();
        taps.clear();
        // The handlers write into the fixture's own vectors through this.
        joystick->OnInput.Add([this](JoystickInput in) { inputs.push_back(in); });
        joystick->OnTap.Add([this](JoystickTap tap) { taps.push_back(tap); });
    }

    // A fresh world and joystick, for table rows.
    void Fresh(JoystickTypes type = JoystickTypes::Default, DeadZoneTypes deadZone = DeadZoneTypes::None) {
        // Has to come first: it clears away the old world, and a joystick made before it would go
        // too.
        Reset();
        MakeJoystick(type, deadZone);
    }

    VirtualJoystick* joystick = nullptr;
    std::vector<JoystickInput> inputs;
    std::vector<JoystickTap> taps;
};

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST_F(JoystickTest, InputLengthIsOneAtTheMovementRadiusAndIsLimitedBeyondIt) {
    struct Case {
        float offsetPx;
        float input, raw;
    };
    for (const Case& c : std::vector<Case>{{31.5f, 0.5f, 0.5f}, {63, 1, 1.0001f}, {126, 1, 2.0f}}) {
        SCOPED_TRACE(c.offsetPx);
        Fresh();
        Down(2, 0, {200, 300});
        // The direction (-0.6, 0.8) has length 1, so the finger is exactly offsetPx away from
        // where it landed.
        Move(3, 0, {200 - c.offsetPx * 0.6f, 300 + c.offsetPx * 0.8f});
        Frames(3);
        EXPECT_FLOAT_EQ(VirtualJoystick::pxPerCm, kPxPerCm);
        EXPECT_NEAR(joystick->InputMagnitude(), c.input, 1e-3f);
        EXPECT_NEAR(joystick->Input().Magnitude(), c.input, 1e-3f);
        EXPECT_NEAR(joystick->InputRaw().Magnitude(), c.raw, 1e-3f);
        ExpectNear(joystick->InputNormalized(), {-0.6f, 0.8f}, 1e-4f, "direction");
        // Beyond the circle the stick is held on it; inside it is the finger.
        float stick = std::min(c.offsetPx, kPxPerCm);
        ExpectNear(joystick->CurrentPosition(), Vector2{200 - stick * 0.6f, 300 + stick * 0.8f}, 1e-3f, "stick");
        // Only the move raised an event; landing on the base gave none.
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_NEAR(inputs[0].Magnitude, c.input, 1e-3f);
    }
}

// A Default joystick puts its base under the finger, so the offset is zero until the finger moves.
// The 10 pixel move then gives 10 / 62.99, about 0.16.
TEST_F(JoystickTest, AFingerRestingOnTheBaseRaisesNoInputUntilItMoves) {
    Down(2, 0, {200, 300});
    Frames(4);  // frames 3 and 4: held, not moved
    EXPECT_TRUE(joystick->IsFingerOnScreen());
    EXPECT_EQ(joystick->Input(), Vector2::zero);
    EXPECT_FALSE(joystick->InputIsMinValid());
    EXPECT_TRUE(inputs.empty());

    Move(5, 0, {210, 300});
    Frames(1);
    ASSERT_EQ(inputs.size(), 1u);
    ExpectNear(inputs[0].Value, {10 / kPxPerCm, 0}, 1e-5f, "first input");
}

// The finger goes 0.05, then 0.5, then 0.05 cm from the base. Both types ignore the first small
// offset and accept the large one. They differ on the way back: First has been left once and goes
// on raising input, while Every applies the dead zone again.
TEST_F(JoystickTest, DeadZoneFirstKeepsInputValidBelowTheRadiusAndEveryDoesNot) {
    struct Case {
        DeadZoneTypes type;
        bool validAtSmallInput;
    };
    for (const Case& c : std::vector<Case>{{DeadZoneTypes::First, true}, {DeadZoneTypes::Every, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Fresh(JoystickTypes::Default, c.type);
        Down(2, 0, {200, 300});
        Move(3, 0, {200 + 0.05f * kPxPerCm, 300});  // inside the dead zone: nothing yet
        Move(4, 0, {200 + 0.5f * kPxPerCm, 300});
        Move(5, 0, {200 + 0.05f * kPxPerCm, 300});
        Frames(3);
        EXPECT_TRUE(inputs.empty());
        // Frame 4, the first offset outside the dead zone.
        Frames(1);
        EXPECT_EQ(inputs.size(), 1u);
        Frames(1);
        EXPECT_EQ(joystick->InputIsMinValid(), c.validAtSmallInput);
        // At frame 5 First raises a second event and Every stays at one.
        EXPECT_EQ(inputs.size(), c.validAtSmallInput ? 2u : 1u);

        Up(6, 0, {200 + 0.05f * kPxPerCm, 300});
        Frames(2);
        EXPECT_FALSE(joystick->InputIsMinValid());
        EXPECT_EQ(joystick->Input(), Vector2::zero);
        // The release resets the input to zero without raising an event, so the count is the same
        // as before it.
        EXPECT_EQ(inputs.size(), c.validAtSmallInput ? 2u : 1u);
    }
}

// A zero offset has no direction, so the joystick holds the last input, (0, 0.5), instead of
// falling to zero. The second move still raises an event, which makes two.
TEST_F(JoystickTest, AFingerBackOnTheBaseKeepsTheLastInput) {
    Down(2, 0, {200, 300});
    Move(3, 0, {200, 300 + 0.5f * kPxPerCm});
    Move(4, 0, {200, 300});
    Frames(4);
    ExpectNear(joystick->Input(), {0, 0.5f}, 1e-5f, "input");
    ExpectNear(joystick->InputRaw(), {0, 0.5f}, 1e-5f, "raw");
    EXPECT_EQ(inputs.size(), 2u);
}

TEST_F(JoystickTest, FollowBaseGlidesAfterAFarFingerAndStopsOnceItIsWithinTheRadius) {
    Fresh(JoystickTypes::Follow);
    Down(2, 0, {100, 300});
    // The finger is 3 cm out and the radius is 1 cm, so the base should come to rest 2 cm along,
    // one radius behind the finger.
    Move(3, 0, {100 + 3 * kPxPerCm, 300});
    Frames(3);
    // One smoothing step: the base moved towards the finger but not all the
    // way to one radius from it; the stick stays under the finger.
    float base = joystick->StartPosition().x;
    EXPECT_GT(base, 100);
    EXPECT_LT(base, 100 + 2 * kPxPerCm);
    EXPECT_FLOAT_EQ(joystick->StartPosition().y, 300);
    // The smoothing keeps its speed here between frames; it is not zero while the base is still
    // gliding.
    EXPECT_GT(joystick->followVelocity.x, 0);
    EXPECT_FLOAT_EQ(joystick->CurrentPosition().x, 100 + 3 * kPxPerCm);
    EXPECT_FLOAT_EQ(joystick->InputMagnitude(), 1);

    Frames(60);  // the finger holds still: the base settles one radius behind it
    EXPECT_NEAR(joystick->StartPosition().x, 100 + 2 * kPxPerCm, 0.5f);
    EXPECT_LE(joystick->StartPosition().x, 100 + 2 * kPxPerCm + 1e-3f);  // never past it

    Vector2 settled = joystick->StartPosition();
    // Frames 1 to 63 have run, so 64 is the next one. Ten pixels from the settled base is well
    // within the radius.
    Move(64, 0, {settled.x + 10, 300});
    Frames(1);
    // The speed is cleared once the finger is within reach, so the base stops dead and no leftover
    // glide moves it.
    EXPECT_EQ(joystick->followVelocity, Vector2::zero);
    EXPECT_EQ(joystick->StartPosition(), settled);
    ExpectNear(joystick->Input(), {10 / kPxPerCm, 0}, 1e-4f, "inside again");
}

TEST_F(JoystickTest, WhereTheBaseIsAfterATouchAndAfterTheNextActivation) {
    struct Case {
        JoystickTypes type;
        Vector2 down;            // in reach of the rest position (Fixed takes it)
        Vector2 baseAfterTouch;  // base (and stick) once the finger is up
    };
    // About 36 pixels from the rest position (30 across, 20 up), so within the reach of the Fixed
    // type.
    const Vector2 down{130, 120};
    for (const Case& c : std::vector<Case>{{JoystickTypes::Default, down, down},
                                           {JoystickTypes::Follow, down, down},
                                           {JoystickTypes::Fixed, down, kRest},
                                           {JoystickTypes::Reset, down, kRest}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Fresh(c.type);
        Frames(1);
        EXPECT_EQ(joystick->StartPosition(), kRest);
        Down(2, 0, c.down);
        Move(3, 0, c.down + Vector2{20, 0});
        // Lifted 20 pixels away from where it landed, so the checks can tell a base left at the
        // touch-down point from one moved to the release point.
        Up(4, 0, c.down + Vector2{20, 0});
        Frames(4);
        EXPECT_FALSE(joystick->IsFingerOnScreen());
        EXPECT_EQ(joystick->StartPosition(), c.baseAfterTouch);
        EXPECT_EQ(joystick->CurrentPosition(), c.baseAfterTouch);

        joystick->Deactivate();
        joystick->Activate();
        Frames(1);
        // Whatever the type and wherever the touch left the base, a new activation puts base and
        // stick back at rest.
        EXPECT_EQ(joystick->StartPosition(), kRest);
        EXPECT_EQ(joystick->CurrentPosition(), kRest);
    }
}

// Focus lost while the stick is pushed: the joystick lets go as at a touch
// up (no tap), and its input goes back to rest.
TEST_F(JoystickTest, ACancelledTouchReleasesTheJoystick) {
    struct Case {
        JoystickTypes type;
        Vector2 baseAfter;  // base and stick once the touch is cancelled
    };
    const Vector2 down{200, 300};
    for (const Case& c : std::vector<Case>{{JoystickTypes::Default, down}, {JoystickTypes::Reset, kRest}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Fresh(c.type);
        Down(2, 0, down);
        Move(3, 0, down + Vector2{0, 2 * kPxPerCm});
        // Takes effect in frame 4. The first Frames(3) stops just before it, so the push is
        // checked first and the release after.
        Cancel(4, 0);
        Frames(3);
        ASSERT_EQ(inputs.size(), 1u);
        ExpectNear(joystick->InputNormalized(), {0, 1}, 1e-5f, "pushed up");
        Frames(3);
        EXPECT_FALSE(joystick->IsFingerOnScreen());
        EXPECT_EQ(joystick->Input(), Vector2::zero);
        EXPECT_EQ(joystick->InputNormalized(), Vector2::zero);
        EXPECT_FALSE(joystick->InputIsMinValid());
        EXPECT_EQ(inputs.size(), 1u) << "no input after the cancel";
        // Unlike a finger that is lifted, a cancelled touch does not count as a tap.
        EXPECT_TRUE(taps.empty());
        EXPECT_EQ(joystick->StartPosition(), c.baseAfter);
        EXPECT_EQ(joystick->CurrentPosition(), c.baseAfter);
    }
}

TEST_F(JoystickTest, FixedRefusesFarTouchesButReportsTheirTaps) {
    Fresh(JoystickTypes::Fixed);
    joystick->fixedExtraRadius = 0.5f;  // reach: 1.5 cm = 94.5 px
    Down(2, 0, {100 + 100, 100});       // 100 px away: refused
    Move(3, 0, {100 + 110, 100});
    Up(4, 0, {100 + 110, 100});
    Frames(4);
    EXPECT_FALSE(joystick->IsFingerOnScreen());
    EXPECT_EQ(joystick->StartPosition(), kRest);
    EXPECT_EQ(joystick->CurrentPosition(), kRest);
    EXPECT_TRUE(inputs.empty());
    ASSERT_EQ(taps.size(), 1u);
    // The tap is reported where the finger was lifted, x = 210, not where it landed at 200.
    // Refusing a touch stops the stick and the input but not the tap.
    EXPECT_EQ(taps[0].Position, (Vector2{210, 100}));

    Down(5, 0, {100 + 90, 100});  // 90 px: taken, the base stays, the stick goes on the circle
    Frames(1);
    EXPECT_TRUE(joystick->IsFingerOnScreen());
    EXPECT_EQ(joystick->StartPosition(), kRest);
    ExpectNear(joystick->CurrentPosition(), {100 + kPxPerCm, 100}, 1e-3f, "stick");
    // The touch alone raises input here, with no move, because the base stays at rest and the
    // finger is already 90 pixels away from it.
    EXPECT_EQ(inputs.size(), 1u);
}

TEST_F(JoystickTest, OnlyAnActivatedJoystickListensAndAForcedActivationListensTwice) {
    // Presses in the given frame, lifts in the next and runs both, so each call must pass the
    // number of the first frame not yet run.
    auto tap = [this](std::int64_t frame) {
        Down(frame, 0, {200, 300});
        Up(frame + 1, 0, {200, 300});
        Frames(2);
    };
    // Lets the joystick activate, so it is listening before the first tap.
    Frames(1);
    tap(2);
    EXPECT_EQ(taps.size(), 1u);

    joystick->Deactivate();
    EXPECT_FALSE(joystick->IsActivated());
    tap(4);
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_FALSE(joystick->IsFingerOnScreen());

    joystick->Activate();
    joystick->Activate();  // already active: nothing
    tap(6);
    EXPECT_EQ(taps.size(), 2u);

    // Forcing an active joystick registers its handlers a second time, so one tap is now reported
    // twice: 2 + 2 = 4.
    joystick->Activate(true);
    tap(8);
    EXPECT_EQ(taps.size(), 4u);
    joystick->Deactivate();
    // Together the two calls undo both registrations; the next tap adds nothing and the count
    // stays at 4.
    joystick->Deactivate(true);
    tap(10);
    EXPECT_EQ(taps.size(), 4u);
}

TEST_F(JoystickTest, ADestroyedJoystickLeavesTheTouchManager) {
    // One frame is needed first, so that the joystick has activated and registered with the
    // manager.
    Frames(1);
    TouchInput::TouchManager* manager = TouchInput::TouchInputHandler::ExistingTouchManager();
    ASSERT_NE(manager, nullptr);
    std::size_t withJoystick = manager->OnTouchDown.Count();
    // Takes effect at once, with no frame in between, and the joystick pointer must not be used
    // after it.
    World().DestroyNow(&joystick->Host());
    // Compared with the count taken before, so the test does not assume the joystick was the only
    // listener to this event. For taps it does expect that none are left.
    EXPECT_EQ(manager->OnTouchDown.Count(), withJoystick - 1);
    EXPECT_EQ(manager->OnTap.Count(), 0u);
}

}  // namespace
}  // namespace PellkinTools::VirtualJoysticks::test
