// The two joystick skins on a screen-overlay canvas: sizes from the
// movement circle, placement in screen pixels, the Stretchy stick's stretch
// and turn, and the display fades.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "tests/tools/input/TouchFixture.h"
#include "tools/input/VirtualJoystick.h"
#include "tools/input/skins/Default.h"
#include "tools/input/skins/Stretchy.h"

namespace PellkinTools::VirtualJoysticks::test {
namespace {

using engine::UiGroup;
using engine::UiRect;
using engine::Vector2;
using Skins::Default;
using Skins::LimitTypes;
using Skins::Stretchy;

constexpr float kPxPerCm = 160 / 2.54f;

// The pointers below belong to the latest rig only. Rig starts a fresh world, so a pointer or skin
// reference kept from an earlier call must not be used after the next one.
class JoystickSkinTest : public TouchInput::test::TouchFixture {
protected:
    // A joystick with a skin of type S under a canvas whose reference
    // resolution is 540×960, on a screen `scale` times that. The joystick's
    // root rect sits at (150, 200) canvas units from the bottom-left corner.
    template <class S>
    S& Rig(JoystickTypes type, float scale = 1, void (*configure)(S&) = nullptr) {
        // Lets a loop call Rig once per table row and number its scripted frames from the start
        // again.
        Reset();
        // Scale 2 gives a 1080×1920 screen, on which the root's (150, 200) canvas units land at
        // pixel (300, 400).
        UseScreen(static_cast<int>(540 * scale), static_cast<int>(960 * scale));
        engine::SceneObject& canvas = Make("Canvas");
        canvas.Add<engine::Canvas>();
        root = AddRect(Make("Joystick", &canvas), {0, 0}, {150, 200});
        group = root->Host().Add<UiGroup>();
        center = AddRect(Make("Center", &root->Host()), {0.5f, 0.5f}, {});
        stick = AddRect(Make("Stick", &root->Host()), {0.5f, 0.5f}, {});
        // The skin and its four references are in place before the joystick component joins the
        // same object.
        S* skin = root->Host().Add<S>();
        skin->mainGroup = group;
        skin->rootRect = root;
        skin->centerRect = center;
        skin->stickRect = stick;
        if (configure) configure(*skin);
        joystick = root->Host().Add<VirtualJoystick>();
        // Setting the type after Add is early enough, because the joystick is not activated until
        // the first frame runs.
        joystick->joystickType = type;
        return *skin;
    }

    static UiRect* AddRect(engine::SceneObject& o, Vector2 anchor, Vector2 position) {
        UiRect* r = o.Add<UiRect>();
        // With both anchors on one point the rect does not stretch with its parent, so sizeDelta
        // is its whole size and the tests can compare SizeDelta directly.
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = position;
        // A placeholder that matches none of the expected sizes, so a skin that left the rect
        // alone would fail the size checks.
        r->sizeDelta = {10, 10};
        return r;
    }

    VirtualJoystick* joystick = nullptr;
    UiRect* root = nullptr;
    UiRect* center = nullptr;
    UiRect* stick = nullptr;
    UiGroup* group = nullptr;
};

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectNear(Vector2 actual, Vector2 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// Ties matter to the skin sizes: at screen scale 2 the ring diameter is 63 and half of it is 31.5,
// which has to become 32. The values 125.98 and 0.49 are not ties and go to the nearest whole
// number.
TEST_F(JoystickSkinTest, RoundingTakesHalvesToTheEvenNeighbour) {
    struct Case {
        float value, rounded;
    };
    for (const Case& c : std::vector<Case>{
                 {2.5f, 2}, {3.5f, 4}, {62.5f, 62}, {31.5f, 32}, {-2.5f, -2}, {125.98f, 126}, {0.49f, 0}, {7, 7}})
        EXPECT_EQ(Skin::RoundHalfToEven(c.value), c.rounded) << c.value;
}

// The ring is D for Center, D + S for EdgeOut and D - S for EdgeIn. At scale 1 that is 126, 126 +
// 63 = 189 and 126 - 63 = 63. At scale 2 EdgeOut gives 63 + 32 = 95, which shows that the rounded
// parts are added: the unrounded sum, about 94.49, would give 94.
TEST_F(JoystickSkinTest, DefaultSizesTheRingFromTheMovementCircle) {
    struct Case {
        LimitTypes limit;
        float screenScale;
        float ring, stick;
    };
    // D = 1 cm × 2 × 62.99 px / canvas scale, S = D / 2 (both rounded).
    for (const Case& c : std::vector<Case>{{LimitTypes::Center, 1, 126, 63},
                                           {LimitTypes::EdgeOut, 1, 189, 63},
                                           {LimitTypes::EdgeIn, 1, 63, 63},
                                           {LimitTypes::Center, 2, 63, 32},
                                           {LimitTypes::EdgeOut, 2, 95, 32}}) {
        SCOPED_TRACE(static_cast<int>(c.limit));
        SCOPED_TRACE(c.screenScale);
        Default& skin = Rig<Default>(JoystickTypes::Fixed, c.screenScale);
        // Has to come before the frame below, after which the sizes are read.
        skin.SetLimitType(c.limit);
        Frames(1);
        EXPECT_EQ(center->SizeDelta(), (Vector2{c.ring, c.ring}));
        EXPECT_EQ(stick->SizeDelta(), (Vector2{c.stick, c.stick}));
    }
}

// Finger positions are screen pixels at both scales, while the rest position is in canvas units
// and grows with the screen. The move of (30, -20) is about 36 pixels long, inside the 62.99 pixel
// circle, so the stick is not held back and sits right under the finger.
TEST_F(JoystickSkinTest, DefaultPlacesRingOnTheBaseAndStickUnderTheFingerInScreenPixels) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        Rig<Default>(JoystickTypes::Default, scale);
        Frames(1);
        Vector2 rest{150 * scale, 200 * scale};
        EXPECT_EQ(joystick->StartPosition(), rest);
        ExpectNear(center->ScreenPosition(), rest, 1e-3f, "ring at rest");
        Down(2, 0, {300, 500});
        Move(3, 0, {330, 480});
        Frames(2);
        ExpectNear(center->ScreenPosition(), {300, 500}, 1e-3f, "ring");
        ExpectNear(stick->ScreenPosition(), {330, 480}, 1e-3f, "stick");
    }
}

// The table splits the types by the alpha they have once activated with no touch: Fixed and Reset
// show at once, Default and Follow stay at 0.
TEST_F(JoystickSkinTest, OnlyFixedAndResetJoysticksShowTheirSkinWithoutAFinger) {
    struct Case {
        JoystickTypes type;
        float alphaActive;
    };
    for (const Case& c : std::vector<Case>{{JoystickTypes::Default, 0},
                                           {JoystickTypes::Follow, 0},
                                           {JoystickTypes::Fixed, 1},
                                           {JoystickTypes::Reset, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Rig<Stretchy>(c.type);
        EXPECT_EQ(group->Alpha(), 0) << "hidden until activated";
        Frames(1);
        EXPECT_EQ(group->Alpha(), c.alphaActive);
        // Alpha is read straight after this call with no frame in between, so hiding on
        // deactivation must not depend on a fade.
        joystick->Deactivate();
        EXPECT_EQ(group->Alpha(), 0);
    }
}

// Entry i of alpha holds frame i + 1, so alpha[1] is the frame of the touch and alpha[3] the frame
// of the release. The finger is up before the six-frame fade-in can finish.
TEST_F(JoystickSkinTest, AQuickTapFadesInThenOutFromTheAlphaReached) {
    Rig<Default>(JoystickTypes::Default);
    Down(2, 0, {300, 500});
    Up(4, 0, {300, 500});
    std::vector<float> alpha;
    for (int frame = 1; frame <= 14; ++frame) {
        Frames(1);
        alpha.push_back(group->Alpha());
    }
    // Frames 2 and 3 fade in (0.1 s is six frames), frame 4 turns it round.
    EXPECT_EQ(alpha[0], 0);
    EXPECT_GT(alpha[1], 0);
    EXPECT_GT(alpha[2], alpha[1]);
    EXPECT_LT(alpha[2], 1);
    // Lower than the frame before yet still above 0: the fade-out goes on from the alpha reached,
    // without jumping to 1 first or dropping to 0 at once.
    EXPECT_LT(alpha[3], alpha[2]);
    EXPECT_GT(alpha[3], 0);
    // Equal neighbours are allowed because alpha stays at 0 once the fade-out is done.
    for (std::size_t i = 4; i < alpha.size(); ++i) EXPECT_LE(alpha[i], alpha[i - 1]) << "frame " << i + 1;
    EXPECT_EQ(alpha.back(), 0);
}

TEST_F(JoystickSkinTest, ACancelledTouchFadesTheSkinOut) {
    Rig<Default>(JoystickTypes::Default);
    Down(2, 0, {300, 500});
    Move(3, 0, {360, 500});
    // Frames 2 to 11 leave ten frames for a six-frame fade-in, so alpha is 1 just before the
    // cancel. The ten frames that start with frame 12 are enough for the fade-out as well.
    Cancel(12, 0);
    Frames(11);
    EXPECT_EQ(group->Alpha(), 1);
    Frames(10);
    EXPECT_EQ(group->Alpha(), 0);
}

TEST_F(JoystickSkinTest, DeactivatingDuringAFadeInKeepsTheSkinHidden) {
    Rig<Default>(JoystickTypes::Default);
    Down(2, 0, {300, 500});
    Frames(2);
    // Makes sure a fade is under way; otherwise the check at the end would pass without testing
    // anything.
    ASSERT_GT(group->Alpha(), 0);
    joystick->Deactivate();
    // Longer than a whole fade, so a fade-in that was still running would have raised alpha by
    // now.
    Frames(10);
    EXPECT_EQ(group->Alpha(), 0);
}

TEST_F(JoystickSkinTest, ATypeChangedToFixedShowsFromTheNextActivation) {
    Rig<Default>(JoystickTypes::Default);
    Frames(1);
    joystick->SetJoystickType(JoystickTypes::Fixed);
    // The finger lands on the rest position, where a Fixed joystick accepts it. The touch is
    // taken, yet alpha stays 0, because the new type shows the skin only on activation.
    Down(3, 0, {150, 200});
    Frames(4);
    EXPECT_TRUE(joystick->IsFingerOnScreen());
    EXPECT_EQ(group->Alpha(), 0);
    joystick->Deactivate();
    joystick->Activate();
    // Full alpha right after Activate, with no frame run: a Fixed skin appears without a fade-in.
    EXPECT_EQ(group->Alpha(), 1);
}

TEST_F(JoystickSkinTest, StretchyStickStretchesAndTurnsTowardsTheInput) {
    // Both directions have length 1 (0.36 + 0.64 = 1), so they can be compared with the Up vectors
    // below and scaled by a plain distance.
    for (Vector2 direction : {Vector2{1, 0}, Vector2{-0.6f, 0.8f}}) {
        SCOPED_TRACE(direction.x);
        Rig<Stretchy>(JoystickTypes::Fixed);
        Frames(1);
        // The ring is half of the 126 pixel movement circle, the same size as the stick, unlike
        // the Default skin's Center ring.
        EXPECT_EQ(center->SizeDelta(), (Vector2{63, 63}));
        EXPECT_EQ(stick->SizeDelta(), (Vector2{63, 63}));
        Vector2 rest{150, 200};
        Down(2, 0, rest);
        // Two centimetres is twice the movement radius, so the input is limited to length 1 and
        // the stretch is at its largest.
        Move(3, 0, rest + direction * (2 * kPxPerCm));
        Frames(2);
        // Full input: 1 + (1 / 0.5) × 1 times the rest height, on the base.
        EXPECT_FLOAT_EQ(stick->HostTransform().LocalScale().y, 3);
        EXPECT_FLOAT_EQ(stick->HostTransform().LocalScale().x, 1);
        // The stick stays on the base and points at the finger by turning and stretching, where
        // the Default skin moves it under the finger.
        ExpectNear(stick->ScreenPosition(), rest, 1e-3f, "stick on the base");
        engine::Vector3 stickUp = stick->HostTransform().Up();
        engine::Vector3 ringUp = center->HostTransform().Up();
        ExpectNear({stickUp.x, stickUp.y}, direction, 1e-4f, "stick up along the input");
        ExpectNear({-ringUp.x, -ringUp.y}, direction, 1e-4f, "ring down along the input");

        // Released at the same point as the last move, so the lift brings no new direction.
        // Afterwards the stretch is gone but the turn is kept.
        Up(4, 0, rest + direction * (2 * kPxPerCm));
        Frames(2);
        EXPECT_FLOAT_EQ(stick->HostTransform().LocalScale().y, 1);
        stickUp = stick->HostTransform().Up();
        ExpectNear({stickUp.x, stickUp.y}, direction, 1e-4f, "the last turn stays");
    }
}

// These tests go through the content loader instead of setting fields in code, so they also cover
// field names, enum names and references between objects as a template file spells them.
class JoystickContentTest : public TouchInput::test::TouchFixture {
protected:
    // The content root has to be set before a load, since "ui/Pad" is looked up below it.
    JoystickContentTest() { UseContent(DataDir() / "content"); }

    // A pad template: a canvas, and under it a joystick with a Stretchy skin
    // whose stickFactorRadius is `factor`.
    void WritePad(const std::string& factor) {
        std::filesystem::path file = DataDir() / "content" / "ui" / "Pad.json";
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it. The factor is pasted in as raw text and must be a
        // valid JSON number.
        std::ofstream(file, std::ios::binary) << R"({"kind": "template", "root": {"name": "Pad",
          "components": [{"type": "Canvas"}],
          "children": [{"name": "Joystick", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 200]},
            {"type": "UiGroup"},
            {"type": "PellkinTools.VirtualJoysticks.Skins.Stretchy", "stickFactorRadius": )"
                                              << factor << R"(,
             "mainGroup": "#Joystick", "rootRect": "#Joystick",
             "centerRect": "#Joystick/Ring", "stickRect": "#Joystick/Stick", "displayAnimationDuration": 0.2},
            {"type": "PellkinTools.VirtualJoysticks.VirtualJoystick", "movementRadius": 0.5,
             "joystickType": "Reset", "followSmoothTime": 0.3, "fixedExtraRadius": 0.25,
             "deadZoneType": "Every", "deadZoneRadius": 0.2}],
            "children": [{"name": "Ring", "components": [{"type": "UiRect"}]},
                         {"name": "Stick", "components": [{"type": "UiRect", "pivot": [0.5, 0]}]}]}]}})";
    }
};

TEST_F(JoystickContentTest, AJoystickWithItsSkinLoadsFromATemplate) {
    WritePad("0.25");
    engine::ContentErrors errors;
    auto* tmpl = dynamic_cast<engine::SceneObject*>(engine::Resources::Load("ui/Pad", errors));
    // Prints the loader's own messages before the assertion below ends the test, so a failure
    // shows its cause.
    for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
    ASSERT_TRUE(tmpl);
    engine::SceneObject* pad = engine::Spawn(*tmpl);
    ASSERT_TRUE(pad);
    engine::SceneObject& node = pad->GetTransform().Find("Joystick")->Host();
    auto* joystick = node.Get<VirtualJoystick>();
    auto* skin = node.Get<Stretchy>();
    ASSERT_TRUE(joystick && skin);
    // The template names neither of these two links. They are checked before any frame runs, so
    // they must already be set when Spawn returns.
    EXPECT_EQ(joystick->virtualJoystickSkin.Get(), skin);
    EXPECT_EQ(skin->virtualJoystick.Get(), joystick);
    EXPECT_EQ(joystick->JoystickType(), JoystickTypes::Reset);
    EXPECT_EQ(joystick->deadZoneType, DeadZoneTypes::Every);
    EXPECT_FLOAT_EQ(joystick->deadZoneRadius, 0.2f);
    EXPECT_FLOAT_EQ(joystick->followSmoothTime, 0.3f);
    EXPECT_FLOAT_EQ(joystick->fixedExtraRadius, 0.25f);
    EXPECT_FLOAT_EQ(skin->displayAnimationDuration, 0.2f);

    Frames(1);
    // D = 0.5 cm × 2 × 62.99 px = 63; ring and stick 0.25 × 63 = 15.75 → 16.
    EXPECT_TRUE(joystick->IsActivated());
    // The inverse of stickFactorRadius: 1 / 0.25 = 4.
    EXPECT_FLOAT_EQ(skin->scaleFactor, 4);
    EXPECT_EQ(node.GetTransform().Find("Ring")->Host().Get<UiRect>()->SizeDelta(), (Vector2{16, 16}));
    EXPECT_EQ(joystick->StartPosition(), (Vector2{150, 200}));
    EXPECT_EQ(node.Get<UiGroup>()->Alpha(), 1);  // Reset: always shown
}

// A factor of 1.5 makes the whole load return null instead of being clamped, and the first error
// has to name the field.
TEST_F(JoystickContentTest, AStickFactorAboveOneFailsTheFile) {
    WritePad("1.5");
    engine::ContentErrors errors;
    EXPECT_FALSE(engine::Resources::Load("ui/Pad", errors));
    // Stops the test here if there is no error, because front() on an empty list is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().Text().find("stickFactorRadius"), std::string::npos) << errors.front().Text();
}

}  // namespace
}  // namespace PellkinTools::VirtualJoysticks::test
