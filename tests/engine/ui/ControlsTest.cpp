// Buttons, toggles, sliders and drop-downs driven by scripted pointers.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/PersistentCalls.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/DropDown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiGroup.h"
#include "tests/support/UiFixture.h"

namespace ui_test {

// The target of authored calls: records them in order with run-time ones.
class CallProbe : public engine::Component {
    TOLM_CLASS(CallProbe, engine::Component)
public:
    // Each entry ends with a space, so one string comparison checks which calls ran, how often and
    // in what order.
    std::string log;
    void Hit() { log += "authored "; }
};

// The template test names the type by this string, and authored calls find Hit by its registered
// name, so a change to either string must be made in the tests too.
TOLM_REFLECT(CallProbe, "ui_test.CallProbe") { t.Method("Hit", &CallProbe::Hit); }

namespace {

using namespace engine;

// Puts one control on a lazily made canvas and drives it through the world's input system. Events
// are fed first and frames run after them, so a test checks a control's reaction only once Frames
// has returned.
class ControlsTest : public UiFixture {
protected:
    // The input system is looked up on each call, so this still reaches the right one after
    // RebuildWorld.
    void Feed(const InputEvent& e) { InputSystem::Of(World()).Feed(e); }
    // A press at `down`, a move to `up` and the release there, a frame each.
    void Press(Vector2 down, Vector2 up) {
        Feed(InputEvent::Mouse(InputEventType::MouseDown, down));
        Frames(1);
        Feed(InputEvent::Mouse(InputEventType::MouseMove, up));
        Frames(1);
        Feed(InputEvent::Mouse(InputEventType::MouseUp, up));
        Frames(1);
    }
    // With both points equal the move in the middle covers no distance, so this is a press and
    // release on one spot.
    void Click(Vector2 at) { Press(at, at); }

    // Adds T to the object of a new white image, which gives the control its area on the screen
    // and a graphic to tint. The first call makes the canvas and later calls share it.
    template <class T>
    T& MakeControl(Vector2 centre, Vector2 size) {
        Canvas& canvas = m_canvas ? *m_canvas : MakeCanvas();
        m_canvas = &canvas;
        Image& back = MakeImage(canvas.Host(), centre, size, Color::white, "Control");
        return *back.Host().Add<T>();
    }

    // Null until the first MakeControl. It points into the current world, so a test that rebuilds
    // the world must reset it before making another control.
    Canvas* m_canvas = nullptr;
};

TEST_F(ControlsTest, AButtonClicksOnlyWhenPressAndReleaseLandOnItAndItIsInteractable) {
    Button& button = MakeControl<Button>({100, 100}, {100, 50});
    CallProbe* probe = Make("Probe").Add<CallProbe>();
    // An authored call holds a target and a method name, not a function pointer; the name is the
    // one registered for CallProbe.
    PersistentCall call;
    call.target = probe;
    call.method = "Hit";
    button.onClick.calls.push_back(call);
    // Added after the authored call. The expected "authored runtime " also fixes the order:
    // authored calls run before run-time listeners.
    button.OnClick().Add([probe] { probe->log += "runtime "; });

    // The button is 100 by 50 around (100, 100), so it covers x from 50 to 150 and y from 75 to
    // 125; the second point is well outside.
    const Vector2 on{100, 100}, off{300, 300};
    struct Case {
        const char* what;
        Vector2 down, up;
        bool interactable, groupInteractable;
        const char* expected;
    };
    // The first case clicks, and each other case changes just one thing about it, so a failure
    // points to the condition that was ignored.
    const Case cases[] = {
            {"press and release on it", on, on, true, true, "authored runtime "},
            {"released beside it", on, off, true, true, ""},
            {"pressed beside it", off, on, true, true, ""},
            {"not interactable", on, on, false, true, ""},
            {"in a group that is not interactable", on, on, true, false, ""},
    };
    // The group sits on the button's own object and stays there for every case; only its flag
    // changes.
    UiGroup* group = button.Host().Add<UiGroup>();
    for (const Case& c : cases) {
        // The button and probe are shared by the cases, so an earlier click would otherwise be
        // counted again.
        probe->log.clear();
        button.Interactable(c.interactable);
        group->interactable = c.groupInteractable;
        Press(c.down, c.up);
        EXPECT_EQ(probe->log, c.expected) << c.what;
    }
}

TEST_F(ControlsTest, AButtonTintsItsGraphicByState) {
    Button& button = MakeControl<Button>({100, 100}, {100, 50});
    Image& image = *button.Host().Get<Image>();
    image.color = Color(1, 0.5f, 0, 1);
    button.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    button.disabledColor = Color(1, 1, 1, 0.25f);
    Frames(1);
    EXPECT_EQ(button.State(), ControlState::Normal);
    // In the normal state the tint leaves the image's own colour as it was set.
    EXPECT_EQ(image.color, Color(1, 0.5f, 0, 1));

    Feed(InputEvent::Mouse(InputEventType::MouseDown, {100, 100}));
    Frames(1);
    EXPECT_EQ(button.State(), ControlState::Pressed);
    EXPECT_TRUE(button.IsPressed());
    // The state's colour multiplies the image's own, channel by channel: 1 × 0.5, 0.5 × 0.5 and 0
    // × 0.5, with alpha 1 × 1.
    EXPECT_EQ(image.color, Color(0.5f, 0.25f, 0, 1));

    Feed(InputEvent::Mouse(InputEventType::MouseUp, {100, 100}));
    Frames(1);
    EXPECT_EQ(button.State(), ControlState::Highlighted);  // the mouse still hovers

    // The pointer leaves before the button is disabled, so that once enabled again the button is
    // not hovered and goes back to its plain colour.
    Feed(InputEvent::Mouse(InputEventType::MouseMove, {400, 400}));
    button.Interactable(false);
    Frames(1);
    EXPECT_EQ(button.State(), ControlState::Disabled);
    // Only alpha changes, 1 × 0.25. Red is 1 again and not 0.5, which shows that each tint starts
    // from the original colour and tints do not pile up.
    EXPECT_EQ(image.color, Color(1, 0.5f, 0, 0.25f));
    button.Interactable(true);
    Frames(1);
    EXPECT_EQ(image.color, Color(1, 0.5f, 0, 1)) << "back to the colour it had";
}

TEST_F(ControlsTest, AToggleFlipsOnClickAndShowsItsCheckmark) {
    Toggle& toggle = MakeControl<Toggle>({100, 100}, {40, 40});
    Image& mark = MakeImage(toggle.Host(), {0, 0}, {20, 20}, Color::white, "Check");
    toggle.checkmark = &mark;
    std::vector<bool> seen;
    toggle.OnValueChanged().Add([&](bool on) { seen.push_back(on); });
    Frames(1);
    // Nothing here switches the mark off by hand: the toggle starts off and has hidden its
    // checkmark by the end of the first frame.
    EXPECT_FALSE(mark.Enabled());

    Click({100, 100});
    EXPECT_TRUE(toggle.On());
    EXPECT_TRUE(mark.Enabled());
    Click({100, 100});
    EXPECT_FALSE(toggle.On());
    // Turns the toggle on without an event, so the call after it finds the value already true.
    toggle.SetOnSilently(true);
    toggle.On(true);  // no change, no event
    // The silent change still updates the checkmark, and does so at once, as no frame has run
    // since.
    EXPECT_TRUE(mark.Enabled());
    // Only the two clicks were reported.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ControlsTest, ASliderFollowsThePointerAlongItsTrack) {
    // A 200-wide track from x = 170 to 370.
    struct Case {
        const char* what;
        float min, max;
        bool integers;
        SliderDirection direction;
        float start;
        std::vector<float> xs;  // press at the first, move through the rest, release at the last
        std::vector<float> expected;
    };
    // The value is min + (x - 170) / 200 × (max - min), with the fraction held to 0..1. So 320
    // gives 0.75 and 420 gives 1. For 0 to 20 in whole numbers, 274 gives 10.4, rounded to 10, and
    // 276 gives 10.6, rounded to 11. From right to left the fraction is reversed: 170 is the
    // maximum, 180, and 270 the middle, 0.
    const Case cases[] = {
            {"left to right", 0, 1, false, SliderDirection::LeftToRight, 0, {220, 320, 420}, {0.25f, 0.75f, 1}},
            {"small moves count before a drag starts",
             0,
             100,
             false,
             SliderDirection::LeftToRight,
             0,
             {270, 274},
             {50, 52}},
            {"whole numbers", 0, 20, true, SliderDirection::LeftToRight, 5, {274, 276, 100}, {10, 11, 0}},
            {"right to left", -180, 180, false, SliderDirection::RightToLeft, 90, {170, 270}, {180, 0}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh world, so no slider or held pointer is carried over from the case
        // before.
        RebuildWorld();
        // The old canvas went with its world; without this MakeControl would build on a dangling
        // pointer.
        m_canvas = nullptr;
        Slider& slider = MakeControl<Slider>({270, 300}, {200, 20});
        slider.minValue = c.min;
        slider.maxValue = c.max;
        slider.integersOnly = c.integers;
        slider.direction = c.direction;
        // The start value differs from the first expected one in every case, so the press itself
        // must raise an event.
        slider.SetValueSilently(c.start);
        std::vector<float> seen;
        slider.OnValueChanged().Add([&](float v) { seen.push_back(v); });
        Feed(InputEvent::Mouse(InputEventType::MouseDown, {c.xs.front(), 300}));
        Frames(1);
        EXPECT_TRUE(slider.IsPressed()) << c.what;
        // Starts at 1 because the press has already used the first x.
        for (std::size_t i = 1; i < c.xs.size(); ++i) {
            Feed(InputEvent::Mouse(InputEventType::MouseMove, {c.xs[i], 300}));
            Frames(1);
        }
        // The release is where the pointer already is, so it adds no event: each case expects as
        // many values as it has positions.
        Feed(InputEvent::Mouse(InputEventType::MouseUp, {c.xs.back(), 300}));
        Frames(1);
        EXPECT_FALSE(slider.IsPressed()) << c.what;
        // Stops the test on a mismatch, since the loop below indexes the expected values by the
        // number seen.
        ASSERT_EQ(seen.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.expected[i], 1e-4f) << c.what << " #" << i;
    }
}

TEST_F(ControlsTest, ASliderClampsItsValueAndPlacesFillAndHandle) {
    Slider& slider = MakeControl<Slider>({270, 300}, {200, 20});
    UiRect& fill = MakeRect(slider.Host(), {0, 0}, {0, 0}, {0, 0}, "Fill");
    // The fill spans the slider's full height and starts with no width; the slider sets its right
    // anchor to the position.
    fill.AnchorMax({0, 1});
    UiRect& handleArea = MakeRect(slider.Host(), {0, 0}, {0, 0}, {0, 0}, "Handle Area");
    // The area stretches over the whole slider, so an anchor fraction inside it is also a fraction
    // of the track.
    handleArea.AnchorMax({1, 1});
    UiRect& handle = MakeRect(handleArea.Host(), {0, 0}, {10, 0}, {0, 0}, "Handle");
    handle.AnchorMax({0, 1});
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    slider.minValue = 10;
    slider.maxValue = 20;
    int events = 0;
    slider.OnValueChanged().Add([&](float) { ++events; });

    slider.Value(12.5f);
    // (12.5 - 10) / (20 - 10) = 0.25. The fill's right anchor and the handle's left anchor take
    // this fraction, while their vertical anchors keep their values.
    EXPECT_FLOAT_EQ(slider.Position(), 0.25f);
    EXPECT_EQ(fill.anchorMax, Vector2(0.25f, 1));
    EXPECT_EQ(handle.anchorMin, Vector2(0.25f, 0));
    // Clamped to the maximum, 20. This is a change from 12.5, so it raises the second event.
    slider.Value(99);
    EXPECT_FLOAT_EQ(slider.Value(), 20);
    slider.Value(20);  // unchanged: no event
    slider.SetValueSilently(15);
    EXPECT_EQ(events, 2);
    // The value was silently set to 15, above the new maximum, so it drops to 12.
    slider.MaxValue(12);  // the value follows the range, with an event
    EXPECT_FLOAT_EQ(slider.Value(), 12);
    EXPECT_EQ(events, 3);

    // Grabbing the handle beside its centre (x = 270 at the middle) does not make it jump.
    slider.Position(0.5f);
    // Lets the handle be laid out at its new place, x from 265 to 275, so that the press at 273
    // lands on it.
    Frames(1);
    Feed(InputEvent::Mouse(InputEventType::MouseDown, {273, 300}));
    Frames(1);
    EXPECT_FLOAT_EQ(slider.Position(), 0.5f);
    Feed(InputEvent::Mouse(InputEventType::MouseMove, {293, 300}));
    Frames(1);
    // The 3 units between the press and the handle's centre are kept during the drag: (293 - 3 -
    // 170) / 200 = 0.6. Without them it would be 0.615.
    EXPECT_NEAR(slider.Position(), 0.6f, 1e-4f);
}

TEST_F(ControlsTest, ADropDownOpensAListAndAChosenItemBecomesItsValue) {
    // Covers y from 580 to 620, so its lower edge is where the list begins.
    DropDown& drop = MakeControl<DropDown>({270, 600}, {200, 40});
    SceneObject& captionObject = Make("Caption", &drop.Host());
    UiRect* captionRect = captionObject.Add<UiRect>();
    captionRect->AnchorMin({0, 0});
    captionRect->AnchorMax({1, 1});
    captionRect->SizeDelta({0, 0});
    drop.caption = captionObject.Add<TextLabel>();
    drop.AppendOptions(std::vector<std::string>{"Small", "Medium", "Large"});
    std::vector<int> seen;
    drop.OnValueChanged().Add([&](int v) { seen.push_back(v); });
    Frames(1);
    // With no value set, the first option is selected and its text is copied to the caption.
    EXPECT_EQ(drop.caption->text, "Small");

    // The list opens below: rows of 40 from y = 580 down.
    Click({270, 600});
    ASSERT_TRUE(drop.IsShown());
    EXPECT_NE(drop.ItemButton(2), nullptr);
    // Two rows down and half a row more: y = 480, the middle of the third row, which is option 2.
    Click({270, 580 - 2 * 40 - 20});
    EXPECT_FALSE(drop.IsShown());
    EXPECT_EQ(drop.Value(), 2);
    EXPECT_EQ(drop.caption->text, "Large");

    // A press beside the open list closes it without a choice.
    Click({270, 600});
    ASSERT_TRUE(drop.IsShown());
    // Outside both the control and its list, which lie between x = 170 and 370.
    Click({30, 30});
    EXPECT_FALSE(drop.IsShown());
    EXPECT_EQ(drop.Value(), 2);

    drop.Value(7);  // clamped to the last option: unchanged
    drop.Value(0);
    // Holds the list choice and the change to 0; the clamped 7 equalled the current value, 2, and
    // raised nothing.
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));

    // Moves off 0 first, so that the check after clearing proves the value was reset.
    drop.Value(1);
    drop.ClearOptions();
    EXPECT_EQ(drop.Value(), 0);
    EXPECT_EQ(drop.caption->text, "");
    drop.AppendOptions(std::vector<std::string>{"One"});
    // The value is still 0, so the first option added to an empty list shows in the caption
    // without being chosen.
    EXPECT_EQ(drop.caption->text, "One");
}

TEST_F(ControlsTest, ControlsLoadFromATemplateAndTheirCopiesWork) {
    Resources::Root(DataDir() / "content");
    std::filesystem::create_directories(DataDir() / "content" / "ui");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Load reads it. References such as "#Volume/Fill" are paths from the template's root.
    std::ofstream(DataDir() / "content" / "ui" / "Menu.json", std::ios::binary) << R"({"kind": "template",
      "root": {"name": "Menu", "components": [{"type": "Canvas"}], "children": [
        {"name": "Probe", "components": [{"type": "ui_test.CallProbe"}]},
        {"name": "Play", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [100, 50]},
          {"type": "Image"},
          {"type": "Button", "pressedColor": "#808080", "onClick": {"calls": [{"target": "#Probe", "method": "Hit"}]}}]},
        {"name": "Volume", "components": [
          {"type": "UiRect"}, {"type": "Image"},
          {"type": "Slider", "maxValue": 10, "integersOnly": true, "value": 3.7, "fillRect": "#Volume/Fill"}],
          "children": [{"name": "Fill", "components": [{"type": "UiRect"}]}]},
        {"name": "Name", "components": [{"type": "UiRect"}, {"type": "Image"},
          {"type": "TextInput", "text": "Ann", "maxLength": 8, "contentType": "Any"}]},
        {"name": "Mode", "components": [{"type": "UiRect"}, {"type": "Image"},
          {"type": "DropDown", "options": [{"text": "Walk"}, {"text": "Run"}], "value": 1}]}]}})";
    ContentErrors errors;
    auto* tmpl = dynamic_cast<SceneObject*>(Resources::Load("ui/Menu", errors));
    // Reports every load error by its text before the check below can end the test.
    for (const ContentError& e : errors) ADD_FAILURE() << e.Text();
    ASSERT_TRUE(tmpl);
    // Everything from here on is checked on the copy, so references must have been redirected from
    // the template's objects to the copy's.
    SceneObject* menu = Spawn(*tmpl);
    ASSERT_TRUE(menu);
    Frames(1);
    // Paths start below the spawned menu, with a slash between parent and child.
    auto find = [&](const char* path) { return &menu->GetTransform().Find(path)->Host(); };

    Click({100, 100});
    EXPECT_EQ(find("Probe")->Get<CallProbe>()->log, "authored ") << "the copy's call names the copy's probe";
    // Hex 80 is 128 of 255 in each channel; alpha is not written in the template and comes out as
    // 1.
    EXPECT_EQ(find("Play")->Get<Button>()->pressedColor, Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));

    Slider* slider = find("Volume")->Get<Slider>();
    // The authored 3.7 is rounded because the slider takes whole numbers only.
    EXPECT_FLOAT_EQ(slider->Value(), 4);
    EXPECT_EQ(slider->fillRect.Get(), find("Volume/Fill")->Get<UiRect>());
    // 4 of 10: loading alone places the fill, with no change of value at run time.
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.4f);

    SceneObject* name = find("Name");
    // The template gives the input no label of its own, so the input has to supply one and show
    // the authored text in it.
    EXPECT_EQ(name->Get<TextInput>()->textLabel->text, "Ann");
    EXPECT_EQ(name->GetAllInChildren<TextLabel>().size(), 1u) << "one label, not one per copy";
    EXPECT_EQ(name->GetAllInChildren<TextCaret>().size(), 1u);

    // Options count from zero, so value 1 is the second.
    EXPECT_EQ(find("Mode")->Get<DropDown>()->Selected()->text, "Run");
    // The resources are reached through static calls and not through the world, so they are
    // cleared here to keep them from later tests.
    Resources::Clear();
}

}  // namespace
}  // namespace ui_test
