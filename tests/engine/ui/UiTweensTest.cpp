// Tweens of UI properties: each drives its widget through the widget's own
// setter, and dies quietly with the widget.

#include "engine/ui/UiTweens.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

// Runs each UI tween on a real widget in a test world and checks its value half way, at the end
// and after the widget is destroyed. A table hides the widget types behind Component, with
// functions that add the widget, start its tween and read the property back, so one loop covers
// them all. The tweens go into the world's own Tweens, and Frames moves them on. A separate test
// checks that fading an image also marks its mesh for rebuilding.
class UiTweensTest : public tolm::testing::TestWorld {
protected:
    Tweens& T() { return Tweens::Of(World()); }
};

TEST_F(UiTweensTest, EachTweenDrivesItsPropertyAndStopsWithItsWidget) {
    struct Case {
        const char* name;
        // Adds the widget, its property at `start`.
        std::function<Component*(SceneObject&, float start)> add;
        // The tween of the property to `end`.
        std::function<TweenHandle(Tweens&, Component&, float end)> tween;
        // Each case's functions cast the Component back to the type its own add created, so the
        // three must agree on that type.
        std::function<float(Component&)> read;
        float start;
        float end;
    };
    const Case cases[] = {
            {"anchored position x",
             [](SceneObject& o, float start) {
                 auto* r = o.Add<UiRect>();
                 r->AnchoredPosition({start, 7});
                 return r;
             },
             [](Tweens& t, Component& c, float end) {
                 // The other axis has the same value at the start and the end, so only the axis
                 // being read changes.
                 return UiTweens::AnchorPos(static_cast<UiRect&>(c), {end, 7}, 0.5f, t);
             },
             [](Component& c) { return static_cast<UiRect&>(c).AnchoredPosition().x; }, 10, 30},
            {"anchored position y",
             [](SceneObject& o, float start) {
                 auto* r = o.Add<UiRect>();
                 r->AnchoredPosition({-3, start});
                 return r;
             },
             [](Tweens& t, Component& c, float end) {
                 return UiTweens::AnchorPos(static_cast<UiRect&>(c), {-3, end}, 0.5f, t);
             },
             [](Component& c) { return static_cast<UiRect&>(c).AnchoredPosition().y; }, -4, 16},
            {"group alpha",
             [](SceneObject& o, float start) {
                 auto* g = o.Add<UiGroup>();
                 g->Alpha(start);
                 return g;
             },
             [](Tweens& t, Component& c, float end) { return UiTweens::Fade(static_cast<UiGroup&>(c), end, 0.5f, t); },
             [](Component& c) { return static_cast<UiGroup&>(c).Alpha(); }, 1, 0.2f},
            {"fill amount",
             [](SceneObject& o, float start) {
                 auto* i = o.Add<Image>();
                 i->type = ImageType::Filled;
                 i->FillAmount(start);
                 return i;
             },
             [](Tweens& t, Component& c, float end) {
                 return UiTweens::FillAmount(static_cast<Image&>(c), end, 0.5f, t);
             },
             [](Component& c) { return static_cast<Image&>(c).FillAmount(); }, 0, 0.8f},
            {"image alpha",
             [](SceneObject& o, float start) {
                 auto* i = o.Add<Image>();
                 i->color = Color(0.2f, 0.4f, 0.6f, start);
                 return i;
             },
             [](Tweens& t, Component& c, float end) {
                 return UiTweens::ImageAlpha(static_cast<Image&>(c), end, 0.5f, t);
             },
             [](Component& c) { return static_cast<Image&>(c).color.a; }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = Make(c.name);
        Component& widget = *c.add(o, c.start);
        bool killed = false;
        // Linear easing makes the half-way value plain arithmetic: from 10 to 30 it is 20 after a
        // quarter of a second.
        TweenHandle h = c.tween(T(), widget, c.end).Easing(Ease::Linear).OnKill([&] { killed = true; });
        Frames(15);  // a quarter of a second: half way
        EXPECT_NEAR(c.read(widget), c.start + (c.end - c.start) * 0.5f, 1e-3f);
        // That makes 35 frames, about 0.58 s, which is past the half second of the tween.
        Frames(20);
        EXPECT_FLOAT_EQ(c.read(widget), c.end);
        EXPECT_FALSE(h.IsActive());
        // The kill callback also runs when a tween simply completes, not just when it is stopped
        // early.
        EXPECT_TRUE(killed);

        // Back towards the start, the widget destroyed on the way: no callback.
        killed = false;
        TweenHandle back = c.tween(T(), widget, c.start).OnKill([&] { killed = true; });
        // Ten frames are about 0.17 s of the half second, so the tween is still running when its
        // widget goes.
        Frames(10);
        // Destroys the component and not its object. The widget reference must not be read from
        // here on.
        World().DestroyNow(&widget);
        // Runs past the time the tween would have ended, so a late write or callback would have
        // had its chance to happen.
        Frames(30);
        EXPECT_FALSE(back.IsActive());
        EXPECT_FALSE(killed);
    }
}

TEST_F(UiTweensTest, ImageAlphaKeepsTheColourAndAsksForARebuild) {
    SceneObject& o = Make("Image");
    auto* i = o.Add<Image>();
    i->color = Color(0.2f, 0.4f, 0.6f, 1);
    UiTweens::ImageAlpha(*i, 0, 0.5f, T()).Easing(Ease::Linear);
    // Lets the tween write once before the mesh is built, so the flag checked below is set by a
    // later step and not by the start.
    Frames(1);
    (void)i->Mesh();  // built: no longer dirty
    // Without this check the test could pass on a flag left over from creating the image.
    ASSERT_FALSE(i->VerticesDirty());
    Frames(1);
    EXPECT_TRUE(i->VerticesDirty());
    EXPECT_FLOAT_EQ(i->color.r, 0.2f);
    EXPECT_FLOAT_EQ(i->color.g, 0.4f);
    EXPECT_FLOAT_EQ(i->color.b, 0.6f);
    // Two frames into a fade of 30 the alpha has only begun to fall, so the test asks for a change
    // and not for an exact value.
    EXPECT_LT(i->color.a, 1.0f);
}

}  // namespace
}  // namespace engine
