// The screen transition (the hole's scale over time, input blocked while
// covered, the callbacks), the group that stops blocking when invisible,
// and the pointer-over-UI query.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiGroup.h"
#include "tests/support/UiFixture.h"
#include "ui/UIAlphaBlocksRaycast.h"
#include "ui/UITransition.h"
#include "ui/Utils.h"

namespace {

using namespace engine;

// Builds small screens in a test world and checks what input gets through them: a cover that
// closes and opens, a group that follows its alpha, and the pointer-over-UI query. BuildScreen
// keeps its parts in the fixture's pointers, which are null before it runs, so it must come before
// HoleScale. The main test starts the opening from the closing's callback and samples the hole's
// scale and a raycast in the corner as time runs.
class TransitionTest : public ui_test::UiFixture {
protected:
    // A full-screen button under a full-screen cover with a 50×50 hole in
    // the middle of the 540×960 screen.
    void BuildScreen() {
        Canvas& canvas = MakeCanvas();
        button = &MakeImage(canvas.Host(), {270, 480}, {540, 960}, Color::white, "Button");
        button->Host().Add<Button>();
        // Made after the button and therefore on top of it, so the cover takes the hit whenever
        // its raycastTarget is on.
        cover = &MakeImage(canvas.Host(), {270, 480}, {540, 960}, Color::black, "Cover");
        // Starts out letting input through; from then on the transition switches the flag.
        cover->raycastTarget = false;
        hole = &MakeRect(cover->Host(), {0, 0}, {50, 50}, {0.5f, 0.5f}, "Hole");
        hole->Host().Add<HoleMask>();
        // Added last, when the hole and its mask are already in place below the cover.
        transition = cover->Host().Add<UITransition>();
    }
    float HoleScale() const { return hole->HostTransform().LocalScale().x; }
    // What a press in the screen's corner, far outside the hole, would hit.
    SceneObject* CornerHit() { return UiEventSystem::Of(World()).Raycast({20, 20}); }

    Image* button = nullptr;
    Image* cover = nullptr;
    UiRect* hole = nullptr;
    UITransition* transition = nullptr;
};

TEST_F(TransitionTest, ClosingThenOpeningBlocksInputFromStartToEnd) {
    BuildScreen();
    EXPECT_EQ(HoleScale(), 5) << "created clear";
    EXPECT_EQ(CornerHit(), &button->Host());
    // Closing: the curve reaches 1 at half time (a straight line), then stays.
    transition->inCurve = Curve({{0, 0, 2, 2}, {0.5f, 1, 2, 0}, {1, 1, 0, 0}});
    transition->inDuration = 1;
    transition->outDuration = 0.5f;
    std::vector<std::string> calls;
    bool blockedWhenOpened = false;
    // The call is static and finds the component on the screen by itself. The callbacks write to
    // locals by reference, so both must have run before the test returns.
    UITransition::TransitionIn([&] {
        calls.push_back("closed");
        UITransition::TransitionOut([&] {
            calls.push_back("opened");
            // Read inside the callback, because by the time the test can look, the flag is already
            // off.
            blockedWhenOpened = cover->raycastTarget;
        });
    });
    EXPECT_EQ(CornerHit(), &cover->Host()) << "blocked from the start of the closing";

    Seconds(0.25);
    // The curve rises with slope 2, so at 0.25 s it is at 0.5 and the scale is 5 × (1 - 0.5) =
    // 2.5. One frame moves it by about 0.17.
    EXPECT_NEAR(HoleScale(), 2.5f, 0.15f) << "half way along the curve at a quarter of the time";
    Seconds(0.3);
    EXPECT_NEAR(HoleScale(), 0, 1e-5f) << "the curve has arrived";
    EXPECT_TRUE(calls.empty()) << "the tween still runs its whole duration";
    Seconds(0.5);
    ASSERT_EQ(calls, std::vector<std::string>{"closed"});
    // Opening, linear over 0.5 s, begun when the closing ended (at 1 s).
    Seconds(0.2);
    // 1.25 s have passed in all, 0.25 s of them in the opening, so 2.5 is expected. The wider
    // tolerance allows for the frame in which one tween ends and the next begins.
    EXPECT_NEAR(HoleScale(), 5 * (0.25f / 0.5f), 0.4f);
    EXPECT_EQ(CornerHit(), &cover->Host()) << "still blocked while opening";
    Seconds(0.3);
    EXPECT_EQ(calls, (std::vector<std::string>{"closed", "opened"}));
    EXPECT_TRUE(blockedWhenOpened) << "the callback runs before input is let through";
    EXPECT_FLOAT_EQ(HoleScale(), 5);
    EXPECT_FALSE(cover->raycastTarget);
    EXPECT_EQ(CornerHit(), &button->Host());
}

// The hole shows what lies under a running transition but lets no press
// through it: a press in the middle of the screen, inside the hole, reaches
// the button only while the screen is clear.
TEST_F(TransitionTest, WhileItRunsAPressInTheHoleIsCaughtToo) {
    BuildScreen();
    transition->inDuration = 1;
    transition->outDuration = 0.5f;
    const Vector2 centre{270, 480};
    const auto centreHit = [&] { return UiEventSystem::Of(World()).Raycast(centre); };
    const HoleMask& mask = *hole->Host().Get<HoleMask>();
    ASSERT_EQ(centreHit(), &button->Host());

    UITransition::TransitionIn([] { UITransition::TransitionOut(); });
    struct Step {
        const char* when;
        double after;  // seconds since the last step
        bool running;
    };
    for (const Step s : {Step{"closing starts", 0, true}, Step{"half closed", 0.5, true}, Step{"opening", 0.75, true},
                         Step{"opened", 0.5, false}}) {
        SCOPED_TRACE(s.when);
        Seconds(s.after);
        EXPECT_TRUE(mask.Covers(centre)) << "the centre is inside the hole";
        EXPECT_EQ(centreHit(), s.running ? &cover->Host() : &button->Host());
    }
}

TEST_F(TransitionTest, WithoutAHoleTheCallbacksStillRun) {
    LogCapture log;
    Canvas& canvas = MakeCanvas();
    Image& cover = MakeImage(canvas.Host(), {270, 480}, {540, 960});
    cover.raycastTarget = false;
    auto* t = cover.Host().Add<UITransition>();
    int closed = 0;
    // With nothing to animate, the callback must run within the call itself, or code waiting for
    // it would be stuck. The input flag still switches as usual.
    t->PlayTransitionIn([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(cover.raycastTarget);
    // Also covers a call without a callback.
    t->PlayTransitionOut();
    EXPECT_FALSE(cover.raycastTarget);
    EXPECT_EQ(log.CountOf(LogKind::Error, "no HoleMask"), 1) << "reported once";
}

TEST_F(TransitionTest, AnInvisibleGroupStopsBlocking) {
    SceneObject& panel = Make("Panel");
    auto* group = panel.Add<UiGroup>();
    // Set against what an alpha of 1 asks for, so the first step can pass only if the watcher
    // writes the flag.
    group->blocksRaycasts = false;
    auto* watcher = panel.Add<UIAlphaBlocksRaycast>();
    // No real alpha is -1, so the first frame sees a change whatever the group's alpha is.
    EXPECT_EQ(watcher->alpha, -1);
    struct Step {
        float alpha;
        bool blocks;
    };
    // The first frame applies even though alpha 1 was there all along.
    for (const Step s : {Step{1, true}, Step{0.5f, true}, Step{0, false}, Step{0.01f, true}, Step{0, false}}) {
        SCOPED_TRACE(s.alpha);
        group->alpha = s.alpha;
        Frames(1);
        // Only an alpha of exactly 0 stops the blocking: 0.01 is barely visible and still blocks.
        EXPECT_EQ(group->blocksRaycasts, s.blocks);
        EXPECT_EQ(watcher->alpha, s.alpha);
    }
    // An unchanged alpha leaves the flag to others.
    group->blocksRaycasts = true;
    // The alpha is still 0 from the last step, which would ask for false. The flag stays true
    // because the watcher writes only when the alpha changes.
    Frames(1);
    EXPECT_TRUE(group->blocksRaycasts);
}

TEST_F(TransitionTest, PointerOverUiIsTrueOverAButtonAndFalseBesideIt) {
    Canvas& canvas = MakeCanvas();
    // Centred on (100, 100), the button spans x from 60 to 140 and y from 80 to 120. That takes in
    // (110, 95) and (90, 110) but not (200, 95).
    MakeImage(canvas.Host(), {100, 100}, {80, 40}, Color::white, "Button").Host().Add<Button>();
    const std::int64_t f = engine::Time::FrameCount();
    At(f + 1, InputEvent::Mouse(InputEventType::MouseMove, {110, 95}));
    At(f + 2, InputEvent::Mouse(InputEventType::MouseMove, {200, 95}));
    At(f + 3, InputEvent::Touch(InputEventType::TouchDown, 0, {90, 110}));
    Frames(1);
    EXPECT_TRUE(Utils::IsPointerOverUI()) << "the mouse over the button";
    Frames(1);
    EXPECT_FALSE(Utils::IsPointerOverUI()) << "the mouse beside it";
    Frames(1);
    // The mouse still rests beside the button, so this answer can come only from the finger.
    EXPECT_TRUE(Utils::IsPointerOverUI()) << "the first finger over it";
}

}  // namespace
