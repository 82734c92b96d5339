// The size pulse (its modes, the end of a run, loops, pause, presets), the
// sliding switch, the fitter and the frame-time display.

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "tests/support/UiFixture.h"
#include "ui/FPSDisplay.h"
#include "ui/Fitter.h"
#include "ui/NiceToggle.h"
#include "ui/SizeAnimation.h"

namespace {

using namespace engine;
using Mode = SizeAnimationPreset::Mode;

// Builds the widgets that the tests drive and read back. A test sets a component up, starts it,
// lets Frames or Seconds advance the world, and then compares transforms, texts and recorded
// calls. A frame lasts 1/60 s, so counts convert directly: 30 frames are half a second.
class WidgetsTest : public ui_test::UiFixture {
protected:
    // The three axes start at different sizes, so a result that mixes axes up or drops the initial
    // size shows in the numbers. The component lives on an object of the current world, which is
    // why the loops below call Pulse again after each RebuildWorld.
    SizeAnimation& Pulse(Vector3 initial = {2, 3, 4}) {
        SceneObject& o = Make("Pulsing");
        o.GetTransform().LocalScale(initial);
        return *o.Add<SizeAnimation>();
    }
    // Checks axis by axis, so a failure names the axis. A looser tolerance is passed where the
    // sampled frame need not fall exactly on the peak of a curve.
    static void ExpectScale(const SizeAnimation& a, Vector3 expected, float tolerance = 1e-4f) {
        const Vector3 s = a.HostTransform().LocalScale();
        EXPECT_NEAR(s.x, expected.x, tolerance);
        EXPECT_NEAR(s.y, expected.y, tolerance);
        EXPECT_NEAR(s.z, expected.z, tolerance);
    }
    // Borrowed pointers to the parts a test inspects; the scene objects hold the components.
    struct Switch {
        NiceToggle* toggle;
        UiRect* knob;
        TextLabel* label;
        Image* back;
    };
    // A 200×60 track at (200, 200) with a 40×40 knob and a label; withToggle:
    // a plain Toggle on the track too, there before the switch as content has it.
    Switch MakeSwitch(bool withToggle = false) {
        Canvas& canvas = MakeCanvas();
        UiRect& back = MakeRect(canvas.Host(), {200, 200}, {200, 60}, {0, 0}, "Track");
        auto* backImage = back.Host().Add<Image>();
        UiRect& knob = MakeRect(back.Host(), {0, 0}, {40, 40}, {0.5f, 0.5f}, "Knob");
        auto* label = MakeRect(back.Host(), {0, 0}, {200, 60}, {0.5f, 0.5f}, "Label").Host().Add<TextLabel>();
        // Label and knob take no raycasts, so a click that falls on either of them goes to the
        // track behind.
        label->raycastTarget = false;
        if (withToggle) back.Host().Add<Toggle>();
        auto* toggle = back.Host().Add<NiceToggle>();
        toggle->backRT = &back;
        toggle->backImage = backImage;
        toggle->centerRT = &knob;
        toggle->centerImage = knob.Host().Add<Image>();
        toggle->centerImage->raycastTarget = false;
        toggle->text = label;
        // A set is the text, the label's colour and the track's colour, in that order.
        toggle->trueSet = {"ON", Color::black, Color(0, 1, 0, 1)};
        toggle->falseSet = {"OFF", Color::white, Color(0.5f, 0.5f, 0.5f, 1)};
        return {toggle, &knob, label, backImage};
    }
    // A curve that is 0 at both ends and 1 half way.
    static Curve Bump() { return Curve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}); }
};

// For x the numbers are: ADD 2 + 0.5 × 0.5 = 2.25, APPLY 0.5 × 0.5 = 0.25 with the initial size
// left out, MULTIPLY 2 × 0.5 × 0.5 = 0.5.
TEST_F(WidgetsTest, SizeAnimationModesCombineCurveIntensityAndInitialSize) {
    struct Case {
        Mode mode;
        Vector3 expected;  // at half time: curves (0.5, 1, 1), intensity 0.5, initial (2, 3, 4)
    };
    for (const Case c : {Case{Mode::ADD, {2.25f, 3.5f, 4.5f}}, Case{Mode::APPLY, {0.25f, 0.5f, 0.5f}},
                         Case{Mode::MULTIPLY, {0.5f, 1.5f, 2}}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SizeAnimation& a = Pulse();
        a.curve.x = Curve::Linear(0, 0, 1, 1);
        // A single key makes the curve constant, here 1 at every time.
        a.curve.y = Curve({{0, 1, 0, 0}});
        a.curve.z = Curve::Linear(0, 2, 1, 0);
        a.mode = c.mode;
        a.intensity = 0.5f;
        a.duration = 2;
        a.speed = 2;  // half of 2 s at double speed: 0.5 s
        a.Play();
        Frames(30);
        ExpectScale(a, c.expected);
        // Gives the next case an empty world, without the pulse that is still running in this one.
        RebuildWorld();
    }
}

// Mode and intensity are left alone, so the peak of initial size plus 1 also pins the defaults:
// adding, at intensity 1.
TEST_F(WidgetsTest, ANonLoopingRunEndsOnItsInitialSizeAndRaisesTheEndOnce) {
    SizeAnimation& a = Pulse();
    a.curve = {Bump(), Bump(), Bump()};
    a.loop = false;
    a.duration = 0.5f;
    int ends = 0;
    a.onAnimationEnd.Add([&] { ++ends; });
    a.Play();
    // 15 frames are 0.25 s, half of the run, where Bump is at its peak of 1.
    Frames(15);
    ExpectScale(a, {3, 4, 5}, 0.05f);
    // 45 frames in all, 0.75 s, are well past the 0.5 s run, so an end raised again on later
    // frames would push the count above 1.
    Frames(30);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(ends, 1);
    ExpectScale(a, {2, 3, 4});
}

// Either flag alone must be enough to keep the pulse looping, so each case sets just one of them.
TEST_F(WidgetsTest, ALoopStartsOverAfterEveryRun) {
    struct Case {
        bool loop, overrideLoop;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SizeAnimation& a = Pulse();
        a.curve = {Bump(), Bump(), Bump()};
        a.loop = c.loop;
        a.overrideLoop = c.overrideLoop;
        a.duration = 0.5f;
        int ends = 0;
        a.onAnimationEnd.Add([&] { ++ends; });
        a.Play();
        Seconds(1.2);  // two runs of about 0.52 s (the frame that ends one moves nothing)
        EXPECT_EQ(ends, 2);
        EXPECT_TRUE(a.IsPlaying());
        // 1.2 s are 72 frames and two runs take 62, so the third run is about 10 frames old: a
        // timer near 0.17 s.
        EXPECT_LT(a.Timer(), 0.25f);
        a.Clean();
        // Another 36 frames carry the third run past its end, so an unchanged count shows that the
        // handler is gone and not that no run ended.
        Seconds(0.6);
        EXPECT_EQ(ends, 2) << "Clean removed the handler";
        RebuildWorld();
    }
}

TEST_F(WidgetsTest, PlayFalseResumesAPauseAndPlayTrueStartsOver) {
    SizeAnimation& a = Pulse();
    a.curve.x = Curve::Linear(0, 0, 1, 1);
    a.Play();
    Frames(12);
    a.Pause();
    const float paused = a.Timer();
    const Vector3 scale = a.HostTransform().LocalScale();
    Frames(10);
    // Exact comparison is right here: a paused run must not touch timer or scale at all.
    EXPECT_EQ(a.Timer(), paused);
    EXPECT_EQ(a.HostTransform().LocalScale(), scale);
    a.Play(false);
    // One frame after resuming, the timer must stand one frame beyond the pause; a restart would
    // put it near 0 instead.
    Frames(1);
    EXPECT_NEAR(a.Timer(), paused + 1.0f / 60, 1e-5f);
    a.Play(true);
    EXPECT_EQ(a.Timer(), 0);
    // Stop, unlike Pause, puts the initial size back.
    a.Stop();
    EXPECT_FALSE(a.IsPlaying());
    ExpectScale(a, {2, 3, 4});
}

// Two presets share the name "grow" and differ in duration and mode, so the values copied to the
// component tell which one was taken.
TEST_F(WidgetsTest, PlayByNameTakesTheFirstPresetOfThatName) {
    auto preset = [&](const char* name, float duration, Mode mode) {
        auto& p = World().CreateAsset<SizeAnimationPreset>(name);
        p.duration = duration;
        p.mode = mode;
        p.loop = false;
        // A constant curve makes the expected scale independent of the timer.
        p.curve.x = Curve({{0, 7, 0, 0}});
        return &p;
    };
    SizeAnimation& a = Pulse();
    a.presets = {preset("pop", 1, Mode::ADD), preset("grow", 3, Mode::APPLY), preset("grow", 9, Mode::ADD)};
    a.intensity = 2;
    {
        LogCapture log;
        a.Play("shrink");
        EXPECT_EQ(log.CountOf(LogKind::Info, "No SizeAnimationPreset with name shrink found in component."), 1);
        EXPECT_FALSE(a.IsPlaying());
    }
    a.Play("grow");
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_EQ(a.duration, 3);
    EXPECT_EQ(a.mode, Mode::APPLY);
    EXPECT_FALSE(a.loop);
    EXPECT_EQ(a.intensity, 2) << "not part of a preset";
    Frames(1);
    // APPLY gives 7 × 2 = 14; the second "grow", with ADD, would give 2 + 7 × 2 = 16.
    EXPECT_NEAR(a.HostTransform().LocalScale().x, 14, 1e-5f);
}

TEST_F(WidgetsTest, NiceTogglePressSlidesTheKnobRightAndCallsPressed) {
    Switch sw = MakeSwitch();
    NiceToggle* toggle = sw.toggle;
    UiRect& knob = *sw.knob;
    TextLabel* label = sw.label;
    Image* backImage = sw.back;
    std::vector<bool> calls;
    toggle->pressed = [&](bool v) { calls.push_back(v); };

    // Off: (knob/2 − track/2) − offset = (20 − 100) − 20.
    toggle->Initialize(false);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(knob.AnchoredPosition().x, -100);
    EXPECT_EQ(label->Text(), "OFF");
    EXPECT_EQ(label->alignment, TextAlignment::MiddleRight);
    EXPECT_EQ(backImage->color, Color(0.5f, 0.5f, 0.5f, 1));

    // The knob's animated place starts at 0 (p is not moved by Teleport).
    toggle->Press();
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_EQ(label->Text(), "ON");
    EXPECT_EQ(label->alignment, TextAlignment::MiddleLeft);
    // Position is the place the knob is heading for and changes at once, to the mirror image of
    // the off place: (100 − 20) + 20. The knob itself follows over the next frames.
    EXPECT_EQ(toggle->Position(), 100);
    Frames(4);
    EXPECT_GT(knob.AnchoredPosition().x, 20);
    EXPECT_LT(knob.AnchoredPosition().x, 80) << "still sliding";
    Frames(16);  // a third of a second in all
    EXPECT_NEAR(knob.AnchoredPosition().x, 100, 4);
    // Colours move a twelfth of the way each frame.
    const float left = std::pow(11.0f / 12, 20);
    EXPECT_NEAR(backImage->color.g, 1 - 0.5f * left, 1e-3f);
    EXPECT_NEAR(label->color.r, left, 1e-3f);
    toggle->Press();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(WidgetsTest, NiceToggleFollowsAToggleOnItsObjectAndKeepsItInStep) {
    Switch sw = MakeSwitch(true);
    auto* plain = sw.toggle->Host().Get<Toggle>();
    std::vector<bool> calls;
    sw.toggle->pressed = [&](bool v) { calls.push_back(v); };
    sw.toggle->Initialize(true);
    EXPECT_TRUE(plain->On()) << "shown on the toggle";
    EXPECT_TRUE(calls.empty());

    // A click on the track flips the toggle, which presses the switch.
    const std::int64_t f = Time::FrameCount();
    At(f + 1, InputEvent::Mouse(InputEventType::MouseDown, {250, 210}));
    At(f + 2, InputEvent::Mouse(InputEventType::MouseUp, {250, 210}));
    Frames(2);
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_FALSE(sw.toggle->Value());
    EXPECT_FALSE(plain->On());

    // A press from code moves the toggle along without another call.
    sw.toggle->Press();
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(plain->On());

    // A state set on the toggle silently (a value shown from elsewhere) is
    // shown on the next frame, again without a call.
    plain->SetOnSilently(false);
    Frames(1);
    EXPECT_FALSE(sw.toggle->Value());
    EXPECT_EQ(sw.label->Text(), "OFF");
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}

// Heights add up without spacing: 30 + 70 = 100 while B is hidden, 150 once it is back. The child
// without a rect adds nothing, and the width stays as it was.
TEST_F(WidgetsTest, FitterSumsTheHeightsOfActiveChildren) {
    Canvas& canvas = MakeCanvas();
    UiRect& list = MakeRect(canvas.Host(), {100, 500}, {120, 10}, {0, 0}, "List");
    list.Host().Add<Fitter>()->self = &list;
    MakeRect(list.Host(), {0, 0}, {100, 30}, {0.5f, 0.5f}, "A");
    UiRect& hidden = MakeRect(list.Host(), {0, 0}, {100, 50}, {0.5f, 0.5f}, "B");
    MakeRect(list.Host(), {0, 0}, {100, 70}, {0.5f, 0.5f}, "C");
    Make("No rect", &list.Host());
    hidden.Host().SetActive(false);
    Frames(1);
    EXPECT_EQ(list.LocalRect().height, 100);
    EXPECT_EQ(list.LocalRect().width, 120);
    hidden.Host().SetActive(true);
    Frames(1);
    EXPECT_EQ(list.LocalRect().height, 150);
}

TEST_F(WidgetsTest, FPSDisplaySmoothsTheFrameTimeAndDrawsALabel) {
    auto* fps = Make("FPS").Add<FPSDisplay>();
    EXPECT_EQ(fps->DeltaTime(), 0);
    Frames(1);
    // Each frame closes a tenth of the gap to the real frame time, so the first step from 0 gives
    // 0.1/60; after 200 more the rest of the gap is negligible.
    EXPECT_NEAR(fps->DeltaTime(), 0.1f / 60, 1e-6f);
    Frames(200);
    EXPECT_NEAR(fps->DeltaTime(), 1.0f / 60, 1e-5f);
    EXPECT_EQ(FPSDisplay::Format(1.0f / 60), "16.7 ms (60 fps)");
    EXPECT_EQ(FPSDisplay::Format(0.04f), "40.0 ms (25 fps)");

    World().DispatchImmediateGui();
    const UiDrawList& list = Gui::FrameDrawList();
    ASSERT_EQ(list.commands.size(), 1u);
    // 540×960: 19 px text from 10 px below the top edge.
    float top = 0;
    // Screen y grows upward, so the largest y is the top of the text, and 10 px below a 960 px
    // edge is 950.
    for (const UiVertex& v : list.vertices) {
        top = std::max(top, v.position.y);
        EXPECT_EQ(v.color, Color::white);
    }
    EXPECT_LE(top, 950.0f);
    EXPECT_GT(top, 935.0f);
}

}  // namespace
