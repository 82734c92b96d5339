// The video-capture hand, driven by scripted fingers through the
// swipe-and-tap reader it ticks: the press (jump, show, press animation),
// the glide while held, the release (played back, faded, hidden), looks,
// the overlay switch, sizes, its tweak-console members and the shipped
// template.
//
// The hand built here uses straight-line curves over a 0.5 s animation (30
// frames), so the pose at progress p is easy to write down:
//   lift = size × 4(1 − p), turn = 30(1 − p) + angle, scale = size × (2 − p).

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "tests/support/UiFixture.h"
#include "tools/console/Nimbel.h"
#include "tools/input/MobileInputs.h"
#include "ui/UAHand.h"

namespace {

using namespace engine;
using PellkinTools::Nimbel::Nimbel;

constexpr float kTolerance = 1e-3f;

// Degrees folded into (−180, 180].
float Fold(float degrees) {
    // fmod keeps the sign of its argument, so d lies strictly between −360 and 360 and one
    // correction is enough. 330 becomes −30. Both 180 and −180 come out as 180, because the lower
    // bound uses <=.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Drives a real hand through the input system. A test calls MakeHand, which leaves pointers to the
// parts in m_parts, then schedules touches for the coming frame and runs frames. The Expect
// helpers read m_parts, so they work only after MakeHand; a test that builds its hand another way
// has to do its own checks.
class HandTest : public ui_test::UiFixture {
protected:
    HandTest() { InputSystem::Of(World()).MouseAsTouch(false); }

    // The hand's parts: a root at (100, 100) on a scale-1 overlay canvas,
    // the circle and the pivot below it, the image below the pivot.
    struct Parts {
        UAHand* hand = nullptr;
        UiRect* self = nullptr;
        UiRect* pivot = nullptr;
        UiRect* imageRT = nullptr;
        UiRect* circleRT = nullptr;
        Image* image = nullptr;
        Image* circle = nullptr;
    };

    Parts MakeHand() {
        Canvas& canvas = MakeCanvas(50);
        SceneObject& root = Make("Hand", &canvas.Host());
        root.SetActive(false);  // fields first, then creation
        Parts p;
        p.self = root.Add<UiRect>();
        // Both anchors sit in the parent's corner and the canvas scale is 1, so the root's
        // anchored position and its screen position use the same numbers and can be compared with
        // the finger directly.
        p.self->anchorMin = p.self->anchorMax = {0, 0};
        p.self->anchoredPosition = {100, 100};
        p.self->sizeDelta = {0, 0};
        p.circleRT = &MakeRect(root, {0, 0}, {2.5f, 2.5f}, {0.5f, 0.5f}, "Circle");
        p.circle = p.circleRT->Host().Add<Image>();
        p.pivot = &MakeRect(root, {0, 0}, {0, 0}, {0.5f, 0.5f}, "Pivot");
        p.imageRT = &MakeRect(p.pivot->Host(), {0, 0}, {10, 12}, {0.5f, 0.5f}, "Image");
        p.image = p.imageRT->Host().Add<Image>();
        p.hand = root.Add<UAHand>();
        UAHand& h = *p.hand;
        h.self = p.self;
        h.pivot = p.pivot;
        h.imageRT = p.imageRT;
        h.circleRT = p.circleRT;
        h.circleImage = p.circle;
        h.image = p.image;
        h.duration = 0.5f;
        // Linear takes start time, start value, end time, end value. At size 10 the lift therefore
        // runs from 40 down to 0, the turn from 30 degrees to 0 and the scale from 20 to 10.
        h.positionCurve = Curve::Linear(0, 4, 1, 0);
        h.rotationCurve = Curve::Linear(0, 30, 1, 0);
        h.sizeCurve = Curve::Linear(0, 2, 1, 1);
        root.SetActive(true);
        // The copy kept here holds the same pointers as the one returned, so a test may change the
        // hand through its own copy and the Expect helpers see it.
        m_parts = p;
        return p;
    }

    // A sprite of its own texture, to tell looks apart.
    Sprite& MakeSprite(const char* name) {
        Texture& texture = World().CreateAsset<Texture>(name);
        return Sprite::Make(texture, {}, name);
    }

    // The finger (frames count from 1; the event applies at that frame).
    void Down(std::int64_t frame, Vector2 p) { At(frame, InputEvent::Touch(InputEventType::TouchDown, 0, p)); }
    void Move(std::int64_t frame, Vector2 p) { At(frame, InputEvent::Touch(InputEventType::TouchMove, 0, p)); }
    void Up(std::int64_t frame, Vector2 p) { At(frame, InputEvent::Touch(InputEventType::TouchUp, 0, p)); }
    // The number of the frame that the following Frames(1) will run. An event has to be scheduled
    // before that call, otherwise its frame has already gone by.
    std::int64_t Next() const { return Time::FrameCount() + 1; }

    // Presses at p on the next frame and runs it.
    void Press(Vector2 p) {
        Down(Next(), p);
        Frames(1);
    }
    void Lift(Vector2 p) {
        Up(Next(), p);
        Frames(1);
    }

    // Checks the pose drawn at progress p for a hand with the test curves,
    // with `self` at `at`.
    void ExpectPose(float p, Vector2 at, const std::string& where) const {
        const Parts& h = m_parts;
        // Size, angle and circleSize are read from the hand at the time of the check, so a test
        // may change them. The curve values are written into the formulas below, so this helper
        // doesn't fit a hand whose curves were replaced.
        const float size = h.hand->size;
        const Vector2 pivotAt = h.pivot->ScreenPosition();
        EXPECT_NEAR(pivotAt.x, at.x, kTolerance) << where;
        EXPECT_NEAR(pivotAt.y, at.y + size * 4 * (1 - p), kTolerance) << where << ": lift";
        // Both sides are folded because the engine may report a turn of −30 degrees as 330.
        EXPECT_NEAR(Fold(h.pivot->HostTransform().EulerAngles().z), Fold(30 * (1 - p) + h.hand->angle), 0.01f)
                << where << ": turn";
        EXPECT_NEAR(h.pivot->HostTransform().LocalScale().x, size * (2 - p), kTolerance) << where << ": scale";
        EXPECT_NEAR(h.circleRT->HostTransform().LocalScale().x, h.hand->circleSize * size * (2 - p), kTolerance)
                << where << ": circle scale";
        // Alpha equals the progress, so on the press frame the hand is already active but still
        // fully transparent; halfway it is at 0.5.
        EXPECT_NEAR(h.image->color.a, p, kTolerance) << where << ": hand alpha";
        EXPECT_NEAR(h.circle->color.a, p, kTolerance) << where << ": circle alpha";
    }
    // The rest pose, while pressed: no lift, turned by `angle`, scaled by size.
    void ExpectPressed(Vector2 at, const std::string& where) const {
        const Parts& h = m_parts;
        EXPECT_TRUE(h.pivot->Host().ActiveSelf()) << where;
        // Besides the pose, this asks that neither animation is running. That sets it apart from
        // ExpectPose at p = 1, which the last animated frame can satisfy too.
        EXPECT_FALSE(h.hand->Descending() || h.hand->Ascending()) << where;
        const Vector2 pivotAt = h.pivot->ScreenPosition();
        EXPECT_NEAR(pivotAt.x, at.x, kTolerance) << where;
        EXPECT_NEAR(pivotAt.y, at.y, kTolerance) << where;
        EXPECT_NEAR(Fold(h.pivot->HostTransform().EulerAngles().z), Fold(h.hand->angle), 0.01f) << where;
        EXPECT_NEAR(h.pivot->HostTransform().LocalScale().x, h.hand->size, kTolerance) << where;
        EXPECT_NEAR(h.circleRT->HostTransform().LocalScale().x, h.hand->circleSize * h.hand->size, kTolerance) << where;
        EXPECT_FLOAT_EQ(h.image->color.a, 1) << where;
        EXPECT_FLOAT_EQ(h.circle->color.a, 1) << where;
    }
    void ExpectHidden(const std::string& where) const {
        // What gets switched off is the pivot, not the root: the hand component sits on the root
        // and has to keep ticking to notice the next press.
        EXPECT_FALSE(m_parts.pivot->Host().ActiveSelf()) << where;
        // The circle is a sibling of the pivot, so switching the pivot off doesn't hide it. Its
        // alpha has to reach 0 as well.
        EXPECT_FLOAT_EQ(m_parts.circle->color.a, 0) << where;
        EXPECT_FLOAT_EQ(m_parts.hand->Progress(), 0) << where;
    }

    Parts m_parts;
};

TEST_F(HandTest, TheFirstFrameHidesTheHandAndItsImagesNeverCatchPointers) {
    Parts h = MakeHand();
    // Checked before a frame has run, so the flags must already be cleared when the hand is
    // created. Otherwise the hand, which sits right under the finger, could catch the presses it
    // is meant to show.
    EXPECT_FALSE(h.image->raycastTarget);
    EXPECT_FALSE(h.circle->raycastTarget);
    EXPECT_TRUE(h.pivot->Host().ActiveSelf()) << "authored shown";
    Frames(1);
    ExpectHidden("after the first frame");
    Frames(5);
    ExpectHidden("idle");
}

TEST_F(HandTest, APressJumpsToTheFingerShowsTheHandAndPlaysThePressAnimation) {
    Parts h = MakeHand();
    Frames(1);
    const Vector2 finger{300, 500};
    Press(finger);
    // The press frame shows the start of the animation on the finger, not
    // the rest pose at the old place.
    EXPECT_TRUE(h.pivot->Host().ActiveSelf());
    EXPECT_TRUE(h.hand->Descending());
    EXPECT_NEAR(h.self->ScreenPosition().x, finger.x, kTolerance);
    EXPECT_NEAR(h.self->ScreenPosition().y, finger.y, kTolerance);
    ExpectPose(0, finger, "press frame");

    // k frames later the progress is k/30.
    int done = 0;
    for (int k : {1, 6, 15, 29, 30}) {
        // The values of k count from the press, so only the difference is run: after k = 1, k = 6
        // needs five more frames. At k = 15 the progress is 0.5, giving a lift of 20, a scale of
        // 15 and an alpha of 0.5 at size 10.
        Frames(k - done);
        done = k;
        ExpectPose(static_cast<float>(k) / 30.0f, finger, "frame " + std::to_string(k) + " of the press");
    }
    Frames(2);  // the step that crosses the end settles by the next frame
    ExpectPressed(finger, "pressed");
    Frames(10);
    ExpectPressed(finger, "still pressed");
}

TEST_F(HandTest, WhileHeldTheHandGlidesAfterTheFingerAndDrawsOnTop) {
    Parts h = MakeHand();
    Frames(1);
    Press({100, 100});
    // 30 frames of animation plus two for it to settle. Other tests use the same 32 to reach the
    // rest pose.
    Frames(32);
    ASSERT_FALSE(h.hand->Descending());
    // Created after the hand under the same parent, so the hand is no longer the last child.
    // Without this sibling the drawing-order check at the end would pass even if the hand never
    // moved itself.
    SceneObject& later = Make("Later", &h.self->Host().GetTransform().Parent()->Host());
    later.Add<UiRect>();
    ASSERT_NE(&h.self->Host().GetTransform(), later.GetTransform().Parent()->Children().back());

    Move(Next(), {400, 700});
    // lerp 10 at 60 frames a second closes a sixth of the gap each frame.
    Vector2 expected{100, 100};
    for (int frame = 1; frame <= 3; ++frame) {
        Frames(1);
        // Each step starts from the previous result, so the gap shrinks by a constant factor: x
        // goes 100, 150, 191.67, 226.39 and y goes 100, 200, 283.33, 352.78.
        expected = expected + (Vector2{400, 700} - expected) * (1.0f / 6.0f);
        EXPECT_NEAR(h.self->ScreenPosition().x, expected.x, 0.01f) << "frame " << frame;
        EXPECT_NEAR(h.self->ScreenPosition().y, expected.y, 0.01f) << "frame " << frame;
        ExpectPressed(expected, "gliding, frame " + std::to_string(frame));
    }
    EXPECT_EQ(&h.self->Host().GetTransform(), h.self->Host().GetTransform().Parent()->Children().back())
            << "drawn after its siblings";

    // A follow rate of a frame or more keeps up exactly.
    h.hand->lerp = 120;
    // 120 at 60 frames a second is a factor of 2. Landing exactly on the finger shows that the
    // factor is capped at 1; uncapped, the hand would overshoot by the whole gap.
    Move(Next(), {50, 60});
    Frames(1);
    EXPECT_NEAR(h.self->ScreenPosition().x, 50, kTolerance);
    EXPECT_NEAR(h.self->ScreenPosition().y, 60, kTolerance);
}

TEST_F(HandTest, AReleasePlaysThePressBackwardsFadingOutThenHides) {
    Parts h = MakeHand();
    Frames(1);
    const Vector2 finger{200, 300};
    Press(finger);
    Frames(32);
    ASSERT_FALSE(h.hand->Descending());

    // The frame that sees the finger go up only starts the release; the timer is still full
    // afterwards. The first step back comes one frame later, so k = 1 below means a progress of
    // 29/30.
    Lift(finger);
    EXPECT_TRUE(h.hand->Ascending());
    EXPECT_NEAR(h.hand->Timer(), 0.5f, kTolerance) << "a full release from the pressed pose";
    int done = 0;
    for (int k : {1, 10, 29, 30}) {
        Frames(k - done);
        done = k;
        ExpectPose(1 - static_cast<float>(k) / 30.0f, finger, "frame " + std::to_string(k) + " of the release");
    }
    Frames(2);
    ExpectHidden("after the release");
    EXPECT_FALSE(h.hand->Ascending());
}

TEST_F(HandTest, TheLiftIsSizeTimesTheCurveBothWaysSoTheReleaseStartsWhereThePressEnded) {
    Parts h = MakeHand();
    // With a constant curve the lift can't fade towards 0 at the end, so a different factor in
    // either direction would show as a jump between press and release.
    h.hand->positionCurve = Curve{{0, 1, 0, 0}};  // a constant 1
    h.hand->duration = 0.1f;
    Frames(1);
    const Vector2 finger{200, 300};
    Press(finger);
    float lastOfThePress = 0;
    while (h.hand->Descending()) {
        Frames(1);
        // Descending is tested again after the frame because the frame that ends the press puts
        // the pivot at rest with no lift. Recording that one would overwrite the last animated
        // value with 0.
        if (h.hand->Descending()) lastOfThePress = h.hand->PivotPosition().y - finger.y;
    }
    EXPECT_NEAR(lastOfThePress, 10, kTolerance) << "size 10 times 1";
    EXPECT_NEAR(h.pivot->ScreenPosition().y, finger.y, kTolerance) << "no lift at rest";
    Lift(finger);
    // One frame past the lift, so that the release has drawn a pose of its own. The two checks
    // below compare the position the hand reports with the one really on screen.
    Frames(1);
    ASSERT_TRUE(h.hand->Ascending());
    EXPECT_NEAR(h.hand->PivotPosition().y - finger.y, 10, kTolerance);
    EXPECT_NEAR(h.pivot->ScreenPosition().y - finger.y, 10, kTolerance);
}

TEST_F(HandTest, ATapShorterThanTheAnimationPlaysBackFromWhereThePressHadGot) {
    Parts h = MakeHand();
    Frames(1);
    const Vector2 finger{250, 250};
    Press(finger);
    Frames(8);     // progress 8/30
    Lift(finger);  // this frame still steps the press: 9/30, then the release starts from there
    EXPECT_TRUE(h.hand->Ascending());
    EXPECT_NEAR(h.hand->Progress(), 9 / 30.0f, kTolerance);
    // The timer holds the time left for the way back: 9/30 of 0.5 s is 0.15 s, or nine frames,
    // instead of the full half second.
    EXPECT_NEAR(h.hand->Timer(), 0.5f * 9 / 30.0f, kTolerance);

    float highest = h.image->color.a;
    for (int k = 1; k <= 9; ++k) {
        Frames(1);
        EXPECT_LE(h.image->color.a, highest + kTolerance) << "never brighter than when the finger lifted";
        // The limit moves down with each frame, so the loop checks that the alpha doesn't rise
        // from one frame to the next, not merely that it stays below the 0.3 it started from.
        highest = h.image->color.a;
        ExpectPose((9 - k) / 30.0f, finger, "frame " + std::to_string(k) + " of the short release");
    }
    Frames(2);
    ExpectHidden("a short tap ends as fast as it began");
}

TEST_F(HandTest, ANewPressDuringTheReleaseRestartsThePressAtTheNewFinger) {
    Parts h = MakeHand();
    Frames(1);
    Press({100, 100});
    Frames(32);
    Lift({100, 100});
    Frames(10);
    ASSERT_TRUE(h.hand->Ascending());
    // Ten frames into the release the progress is 20/30. The new press drops that and starts again
    // from 0 with a full timer, and the root jumps to the new finger instead of gliding there from
    // the old place.
    Press({400, 800});
    EXPECT_TRUE(h.hand->Descending());
    EXPECT_NEAR(h.hand->Timer(), 0.5f, kTolerance);
    ExpectPose(0, {400, 800}, "restarted");
    Frames(32);
    ExpectPressed({400, 800}, "pressed at the new finger");
}

TEST_F(HandTest, ChangeCyclesTheLooksWhichShowOnTheNextHeldFrame) {
    Parts h = MakeHand();
    Sprite* sprites[] = {&MakeSprite("a"), &MakeSprite("b"), &MakeSprite("c")};
    const Vector2 offsets[] = {{0, -5}, {1, -6}, {-2, 3}};
    for (int i = 0; i < 3; ++i) h.hand->assets.push_back({sprites[i], offsets[i]});
    h.image->SetSprite(nullptr);
    Frames(1);

    // Idle: the look waits for a held frame.
    h.hand->Change();
    // The index moves at once even though the image doesn't follow yet, so several changes while
    // idle add up and only the last look is shown.
    EXPECT_EQ(h.hand->Index(), 1);
    Frames(2);
    EXPECT_EQ(h.image->sprite.Get(), nullptr);
    Press({200, 200});
    EXPECT_EQ(h.image->sprite.Get(), nullptr) << "the press frame is not a held frame";

    // Starts at 1 because of the change made while idle; step 0 makes none of its own. With three
    // looks the index wraps from 2 to 0.
    const int expected[] = {1, 2, 0, 1};
    for (int step = 0; step < 4; ++step) {
        if (step > 0) h.hand->Change();
        EXPECT_EQ(h.hand->Index(), expected[step]) << "step " << step;
        // These frames fall inside the 30-frame press animation, so a held frame is one after the
        // press frame with the finger down, whether or not the animation is done.
        Frames(1);
        const int look = expected[step];
        EXPECT_EQ(h.image->sprite.Get(), sprites[look]) << "step " << step;
        Vector2 local;
        // Going back into the pivot's own space removes the lift, turn and scale, which are still
        // changing here. What remains is the look's offset in unscaled units.
        ASSERT_TRUE(h.pivot->ScreenToLocal(h.imageRT->ScreenPosition(), local));
        EXPECT_NEAR(local.x, offsets[look].x, kTolerance) << "step " << step;
        EXPECT_NEAR(local.y, offsets[look].y, kTolerance) << "step " << step;
    }
}

TEST_F(HandTest, WithoutLooksChangeStaysAtTheFirstAndHeldFramesKeepTheImage) {
    Parts h = MakeHand();
    Sprite& authored = MakeSprite("authored");
    h.image->SetSprite(&authored);
    Frames(1);
    h.hand->Change();
    h.hand->Change();
    // With an empty list two changes must leave the index at 0, so that it is a valid first entry
    // once looks are added.
    EXPECT_EQ(h.hand->Index(), 0);
    Press({200, 200});
    Frames(5);
    EXPECT_EQ(h.image->sprite.Get(), &authored);
}

TEST_F(HandTest, TheOverlaySwitchStopsPressesButLetsTheReleaseFinish) {
    Parts h = MakeHand();
    Frames(1);

    // Switched off on a hidden hand: nothing shows, not even the circle.
    h.hand->Deactivate();
    for (int k = 0; k < 3; ++k) {
        // Checked frame by frame, since a release started by mistake on a hidden hand would show
        // only for a moment, with the circle flashing up first.
        Frames(1);
        ExpectHidden("switched off while hidden, frame " + std::to_string(k));
    }
    h.hand->Activate();

    // Switched off while pressed: the release plays and the hand hides.
    Press({150, 150});
    Frames(32);
    ExpectPressed({150, 150}, "pressed");
    h.hand->Deactivate();
    EXPECT_FALSE(h.hand->active);
    // The finger is still down here, so it is the switch itself that starts the release. One frame
    // on, the progress is 29/30.
    Frames(1);
    ExpectPose(1 - 1 / 30.0f, {150, 150}, "releasing after the switch");
    // The real lift arrives in the middle of that release and must not start it again: 1 + 1 + 31
    // frames are just enough for the 30-frame animation to run out and settle.
    Lift({150, 150});
    Frames(31);
    ExpectHidden("the release ran out");

    // Presses do nothing while off.
    Press({400, 400});
    Frames(5);
    ExpectHidden("a press while off");
    EXPECT_NEAR(h.self->ScreenPosition().x, 150, kTolerance) << "not moved";
    // Ends the ignored touch, so that the press after switching back on is a new touch and not the
    // old one still held.
    Lift({400, 400});

    h.hand->Activate();
    Press({400, 400});
    EXPECT_TRUE(h.pivot->Host().ActiveSelf());
    EXPECT_TRUE(h.hand->Descending());
}

TEST_F(HandTest, SizesAndTheAngleShapeTheRestPose) {
    Parts h = MakeHand();
    Frames(1);
    Press({300, 300});
    Frames(32);
    struct Case {
        float size, circleSize, angle;
    };
    // Apart from the first two cases, the values are the ends of the console sliders: sizes 0 and
    // 20, angles −180 and 180. Each takes effect on the next held frame without a new press.
    for (const Case& c : {Case{10, 2, 45}, Case{5, 3, -30}, Case{0, 20, 180}, Case{20, 0, -180}}) {
        h.hand->size = c.size;
        h.hand->circleSize = c.circleSize;
        h.hand->angle = c.angle;
        Frames(1);
        const std::string where = "size " + std::to_string(c.size) + ", circle " + std::to_string(c.circleSize) +
                                  ", angle " + std::to_string(c.angle);
        EXPECT_NEAR(h.pivot->HostTransform().LocalScale().x, c.size, kTolerance) << where;
        EXPECT_NEAR(h.pivot->HostTransform().LocalScale().y, c.size, kTolerance) << where;
        EXPECT_NEAR(h.circleRT->HostTransform().LocalScale().x, c.size * c.circleSize, kTolerance) << where;
        // The difference is folded, not each side. At 180 degrees a tiny rounding error could fold
        // one side to 180 and the other to nearly −180, whereas a difference of 360 folds to 0.
        EXPECT_NEAR(std::abs(Fold(h.pivot->HostTransform().EulerAngles().z - c.angle)), 0, 0.01f) << where;
    }
}

TEST_F(HandTest, TheAnimationRunsOnRealTimeSoAPausedGameStillShowsTheHand) {
    MakeHand();
    Frames(1);
    Time::TimeScale(0);
    Press({120, 340});
    // Game time stands still, yet 15 frames give 0.25 s of real time, half of the 0.5 s animation.
    Frames(15);
    ExpectPose(0.5f, {120, 340}, "half-way while paused");
    Frames(17);
    ExpectPressed({120, 340}, "pressed while paused");
}

TEST_F(HandTest, TheConsoleScanListsTheSwitchesAndTheSizeAndAngleSliders) {
    Parts h = MakeHand();
    Nimbel::Scan(World());
    const Nimbel::Minion* record = nullptr;
    for (const Nimbel::Minion& m : Nimbel::minions)
        if (m.mono.Get() == h.hand) record = &m;
    ASSERT_NE(record, nullptr);

    // The order counts as well as the number: the loop compares by index, and the call further
    // down picks Deactivate as entry 1.
    ASSERT_EQ(record->methods.size(), 3u);
    const char* methods[][2] = {{"Activate", ""}, {"Deactivate", ""}, {"Change", "Change the aspect of the hand."}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(record->methods[i].info->name, methods[i][0]);
        ASSERT_TRUE(record->methods[i].attribute.description.has_value());
        EXPECT_EQ(*record->methods[i].attribute.description, methods[i][1]);
    }
    ASSERT_EQ(record->fields.size(), 3u);
    struct Slider {
        const char* name;
        float min, max;
    };
    const Slider sliders[] = {{"size", 0, 20}, {"circleSize", 0, 20}, {"angle", -180, 180}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(record->fields[i].field, sliders[i].name);
        EXPECT_TRUE(record->fields[i].attribute.HasRangeFloat());
        EXPECT_EQ(record->fields[i].attribute.rangeFloat.first, sliders[i].min);
        EXPECT_EQ(record->fields[i].attribute.rangeFloat.second, sliders[i].max);
    }

    // What the console's widgets do reaches the hand.
    EXPECT_TRUE(Nimbel::Call(record->mono, *record->methods[1].info, {}));
    EXPECT_FALSE(h.hand->active);
    // The value goes in as a double while the field is a float, so this also covers the conversion
    // on writing.
    EXPECT_TRUE(Nimbel::Write(record->mono, "angle", Value(-90.0)));
    EXPECT_FLOAT_EQ(h.hand->angle, -90);
}

TEST_F(HandTest, ContentChecksNameTheMissingPartsAndLooksWithoutAnImage) {
    SceneObject& o = Make("Bare");
    // Switched off before the component is added, as in MakeHand, so that the check looks at bare
    // fields without the hand being started without its parts.
    o.SetActive(false);
    UAHand& hand = *o.Add<UAHand>();
    hand.assets.push_back({});
    std::vector<ContentProblem> problems;
    hand.CheckAuthored(false, problems);
    std::vector<std::string> fields;
    for (const ContentProblem& p : problems) fields.push_back(p.field + ": " + p.message);
    // The whole list is compared, so it also shows what isn't reported: a hand without its circle,
    // its image or their rects passes the check.
    EXPECT_EQ(fields,
              (std::vector<std::string>{"self: the hand needs its root rect", "pivot: the hand needs its animated part",
                                        "assets: look 0 has no sprite"}));
}

TEST_F(HandTest, TheShippedTemplatePutsTheFingertipOnTheFinger) {
    Resources::Root(TOLM_SOURCE_DIR "/content");
    ContentErrors errors;
    auto* tmpl = dynamic_cast<SceneObject*>(Resources::Load("templates/ui/Hand", errors));
    // Load errors are printed before the assertion below stops the test, so a broken template
    // shows its cause and not only a null pointer.
    for (const ContentError& e : errors) ADD_FAILURE() << e.Text();
    ASSERT_NE(tmpl, nullptr);
    Canvas& canvas = MakeCanvas(10);
    SceneObject* copy = Spawn(*tmpl, &canvas.Host());
    ASSERT_NE(copy, nullptr);
    UAHand* hand = copy->Get<UAHand>();
    ASSERT_NE(hand, nullptr);
    ASSERT_EQ(hand->assets.size(), 2u);
    EXPECT_NE(hand->assets[0].sprite, hand->assets[1].sprite);
    EXPECT_FALSE(hand->image->raycastTarget);
    EXPECT_FALSE(hand->circleImage->raycastTarget);

    Frames(1);
    EXPECT_FALSE(hand->pivot->Host().ActiveSelf());
    Press({270, 400});
    EXPECT_TRUE(hand->pivot->Host().ActiveSelf());
    // The template brings its own curves and duration, so the test asks only for some lift here,
    // and later for the exact resting place.
    EXPECT_GT(hand->pivot->ScreenPosition().y, 400) << "lifted at the start";
    // Waits by the template's own duration plus a margin, so retiming the animation doesn't break
    // the test.
    Seconds(hand->duration + 0.1);
    const Vector2 tip = hand->pivot->ScreenPosition();
    EXPECT_NEAR(tip.x, 270, kTolerance);
    EXPECT_NEAR(tip.y, 400, kTolerance);
    EXPECT_FLOAT_EQ(hand->image->color.a, 1);
    // The image hangs below and to the right of the fingertip it points with.
    const Vector2 middle = hand->imageRT->ScreenPosition();
    EXPECT_GT(middle.x, tip.x);
    EXPECT_LT(middle.y, tip.y);
}

}  // namespace
