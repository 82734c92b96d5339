// The UI tween animations: their values, the lazily found target
// component, a missing one, and FadeTween's Display and UpdateUiGroup.

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TestWorld.h"
#include "tools/tweens/TweenSequence.h"
#include "tools/tweens/UiTweens.h"

namespace PellkinTools::TweenAnimations {
namespace {

// Runs real tween components on scene objects in a test world and reads the result back from the
// UI component they animate. Fader builds the object that most tests need, a FadeTween beside its
// UiGroup, while the table test builds its own object for each tween kind. A test either sets an
// end value directly or starts a play, steps frames or seconds, and compares. The timing checks
// expect a default play to be half way after 30 frames.
class UiTweenTest : public tolm::testing::TestWorld {
protected:
    // A fade from 0.2 to 0.8 on a new object with a group.
    FadeTween& Fader() {
        engine::SceneObject& o = Make("Panel");
        // The tween's uiGroup is left unset here, so the first call that needs the group has to
        // look it up on the host.
        o.Add<engine::UiGroup>();
        auto* f = o.Add<FadeTween>();
        f->startAlpha = 0.2f;
        f->endAlpha = 0.8f;
        return *f;
    }
    // Reads the host's own group and not f.uiGroup, so a test can tell the two apart once uiGroup
    // points elsewhere.
    static float Alpha(const FadeTween& f) { return f.Host().Get<engine::UiGroup>()->alpha; }
};

// Each kind: SetToStartValue both ways, then a play each way; values read
// as the x and y of a vector (the floats in x).
TEST_F(UiTweenTest, EveryUiKindSetsAndReachesItsValues) {
    struct Case {
        // Serves as the trace label and the object's name; the component itself comes from add.
        const char* kind;
        // Adds the target component and the tween and fills in the tween's two values. The base
        // pointer it returns lets the loop drive the kinds alike.
        std::function<TweenAnimation*(engine::SceneObject&)> add;
        std::function<engine::Vector2(const engine::SceneObject&)> read;
        engine::Vector2 start, end;
    };
    const std::vector<Case> cases = {
            {"AnchorPosTween",
             [](engine::SceneObject& o) {
                 o.Add<engine::UiRect>();
                 auto* a = o.Add<AnchorPosTween>();
                 a->startPosition = {-40, 10};
                 a->endPosition = {60, -30};
                 return a;
             },
             [](const engine::SceneObject& o) { return o.Get<engine::UiRect>()->AnchoredPosition(); },
             {-40, 10},
             {60, -30}},
            {"FadeTween",
             [](engine::SceneObject& o) {
                 o.Add<engine::UiGroup>();
                 auto* a = o.Add<FadeTween>();
                 a->startAlpha = 0.25f;
                 a->endAlpha = 0.75f;
                 return a;
             },
             [](const engine::SceneObject& o) {
                 // The y of 0 matches the 0 in start and end, so for the float kinds only x is
                 // really tested.
                 return engine::Vector2{o.Get<engine::UiGroup>()->alpha, 0};
             },
             {0.25f, 0},
             {0.75f, 0}},
            {"FillAmountTween",
             [](engine::SceneObject& o) {
                 auto* image = o.Add<engine::Image>();
                 image->type = engine::ImageType::Filled;
                 auto* a = o.Add<FillAmountTween>();
                 a->startFillAmount = 0.1f;
                 a->endFillAmount = 0.9f;
                 return a;
             },
             [](const engine::SceneObject& o) {
                 return engine::Vector2{o.Get<engine::Image>()->FillAmount(), 0};
             },
             {0.1f, 0},
             {0.9f, 0}},
    };
    auto expectNear = [](engine::Vector2 a, engine::Vector2 b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        engine::SceneObject& o = Make(c.kind);
        TweenAnimation* a = c.add(o);
        // The end comes first, so the start check below proves a write and can't pass on a value
        // left from creation. It also leaves the object at the start for the play.
        a->SetToEndValue();
        expectNear(c.read(o), c.end);
        a->SetToStartValue();
        expectNear(c.read(o), c.start);
        // The first argument picks the direction: true runs from start to end, false runs back.
        a->Play(true, false);
        Frames(30);
        // Half way the mean of both ends is expected: (-40, 10) and (60, -30) give (10, -10), and
        // the two float kinds give 0.5.
        expectNear(c.read(o), (c.start + c.end) * 0.5f);
        // This runs past the end of the play, so the value must also hold there.
        Seconds(0.6);
        expectNear(c.read(o), c.end);
        a->Play(false, false);
        Seconds(1.1);
        expectNear(c.read(o), c.start);
    }
}

TEST_F(UiTweenTest, TheTargetIsFoundOnTheObjectOnceAndKept) {
    FadeTween& f = Fader();
    // Adding the component looks nothing up; the reference stays null until a call needs it.
    EXPECT_EQ(f.uiGroup.Get(), nullptr);
    f.SetToStartValue();
    EXPECT_EQ(f.uiGroup.Get(), f.Host().Get<engine::UiGroup>());

    // A group set by hand (here on another object) is the one used.
    engine::SceneObject& other = Make("Other");
    auto* elsewhere = other.Add<engine::UiGroup>();
    f.uiGroup = elsewhere;
    f.SetToEndValue();
    EXPECT_FLOAT_EQ(elsewhere->alpha, 0.8f);
    // The 0.2 is left from SetToStartValue above: the host's own group must not receive the end
    // value.
    EXPECT_FLOAT_EQ(Alpha(f), 0.2f);
}

TEST_F(UiTweenTest, AMissingTargetWarnsOnceAndAnimatesNothing) {
    engine::LogCapture log;
    auto* f = Make("Bare").Add<FadeTween>();
    // Play, Stop, UpdateUiGroup and Display all need the group. Without it they must return
    // quietly, and the two that give a handle give an inactive one.
    engine::TweenHandle h = f->Play(true, true);
    EXPECT_FALSE(h.IsActive());
    f->Stop(true);
    f->UpdateUiGroup(false);
    EXPECT_FALSE(f->Display(true, true).IsActive());
    // A count of 1 after four calls shows that the warning is not repeated for each call.
    EXPECT_EQ(log.CountOf(engine::LogKind::Warning, "FadeTween on 'Bare': the object has no UiGroup"), 1);

    // In a sequence the part is left out; the rest plays.
    auto* s = Make("Sequence").Add<TweenSequence>();
    // The first part names the bare tween, the second is a pause of 0.5 s without a tween. A total
    // of exactly 0.5 shows that the part left out adds no time.
    s->sequenceParts = {{AddMethod::Append, 0, f, 0, {}}, {AddMethod::AppendInterval, 0, {}, 0.5f, {}}};
    EXPECT_FLOAT_EQ(s->Play().Duration(), 0.5f);
    Frames(40);
}

TEST_F(UiTweenTest, DisplayWithoutFadeJumps) {
    struct Case {
        bool value;
        float alpha;
    };
    for (const Case& c : {Case{true, 0.8f}, Case{false, 0.2f}}) {
        SCOPED_TRACE(c.value ? "show" : "hide");
        FadeTween& f = Fader();
        // Showing goes to endAlpha and hiding to startAlpha, written within the call, so no frame
        // has to run before the check.
        engine::TweenHandle h = f.Display(c.value, false);
        EXPECT_FALSE(h.IsActive());
        EXPECT_FLOAT_EQ(Alpha(f), c.alpha);
    }
}

TEST_F(UiTweenTest, DisplayWithFadeIsABareTweenThatPlayAndStopLeaveAlone) {
    FadeTween& f = Fader();
    f.SetToEndValue();
    engine::TweenHandle fade = f.Display(false, true);
    EXPECT_TRUE(fade.IsActive());
    EXPECT_FLOAT_EQ(Alpha(f), 0.8f);  // no jump: it fades from where it is

    // A second tween on the same alpha, stopped before a frame runs so that it can't disturb the
    // values read below. Stop ends what Play began and leaves the fade running.
    engine::TweenHandle played = f.Play(true, false);
    f.Stop(false);
    EXPECT_FALSE(played.IsActive());
    EXPECT_TRUE(fade.IsActive());
    // No ease of the component's: the library's default shapes it.
    Frames(30);
    // The fade covers 0.6, from 0.8 down to 0.2. If the ease gave 0.5 at half time, the alpha
    // would be 0.8 - 0.3 = 0.5.
    EXPECT_NEAR(Alpha(f), 0.8f - 0.6f * engine::EaseValue(engine::kDefaultEase, 0.5f), 1e-3f);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(Alpha(f), 0.2f);
}

TEST_F(UiTweenTest, UpdateUiGroupSetsBothInputFlags) {
    FadeTween& f = Fader();
    auto* g = f.Host().Get<engine::UiGroup>();
    f.UpdateUiGroup(false);
    EXPECT_FALSE(g->interactable);
    EXPECT_FALSE(g->blocksRaycasts);
    // After the false above, the true checks can't pass on flags that were never written.
    f.UpdateUiGroup(true);
    EXPECT_TRUE(g->interactable);
    EXPECT_TRUE(g->blocksRaycasts);
}

}  // namespace
}  // namespace PellkinTools::TweenAnimations
