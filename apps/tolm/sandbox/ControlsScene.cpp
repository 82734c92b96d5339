// The UI controls: a button that counts its clicks, a toggle, a slider with
// its value, a drop-down, a text input, and a log in a scroll view that
// every control writes to (it keeps the newest line in view while it is
// scrolled to the bottom).

#include <cmath>
#include <string>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DropDown.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"

namespace sandbox {

using namespace engine;

namespace {

// The palette of the scene. kWell backs the log, the toggle's box, the slider's track and the
// drop-down; kAccent marks the button, the checkmark and the slider's fill.
const Color kPanel{0.18f, 0.2f, 0.28f, 0.95f};
const Color kWell{0.08f, 0.08f, 0.1f, 0.9f};
const Color kAccent{0.3f, 0.6f, 0.95f, 1};
const Color kText{0.92f, 0.93f, 0.96f, 1};

// Creates a child of `parent` and sets its layout. Where the two anchors differ on an axis, the
// size is added to the span between them, so a negative size leaves a margin; where they coincide,
// it is the size itself.
UiRect& Rect(World& world, SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
             Vector2 position, Vector2 size) {
    UiRect* r = world.CreateObject(name, &parent).Add<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return *r;
}

// Puts the image on the same object as the rectangle, so a caller can still change the layout
// through HostRect, as the drop-down does.
Image& Fill(World& world, SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
            Vector2 position, Vector2 size, const Color& color) {
    Image* image = Rect(world, parent, name, anchorMin, anchorMax, pivot, position, size).Host().Add<Image>();
    image->color = color;
    return *image;
}

// A row of the panel: a band `height` tall whose top is `top` below the panel's top.
Image& Row(World& world, SceneObject& panel, const char* name, float top, float height, const Color& color) {
    // The anchors span the panel's top edge and y grows upwards, hence the minus. The width is the
    // panel's less 40, which leaves 20 on each side. The log, with top 520 and height 400, reaches
    // from 520 to 920 below the panel's top.
    return Fill(world, panel, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, -top}, {-40, height}, color);
}

// The text stretches over its whole parent, so where a label sits is decided by the parent and the
// left inset.
TextLabel& Label(World& world, SceneObject& parent, const char* name, std::string text, float size,
                 TextAlignment alignment, Vector2 inset = {10, 0}, const Color& color = kText) {
    UiRect& r = Rect(world, parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    // x: the left inset (the right one is 10), y: top and bottom.
    r.OffsetMin({inset.x, inset.y});
    r.OffsetMax({-10, -inset.y});
    TextLabel* label = r.Host().Add<TextLabel>();
    label->fontSize = size;
    label->alignment = alignment;
    label->color = color;
    // Labels lie on top of the controls; as they take no pointer hits, a click on the button's
    // text reaches the button.
    label->raycastTarget = false;
    label->Text(std::move(text));
    return *label;
}

// Adds a line to the log (a one-column grid in the scroll view's content).
void AddLine(const Ref<UiRect>& content, std::string line) {
    // Callbacks hold the content through a Ref, so a line that arrives after the content is gone
    // is dropped.
    UiRect* c = content.Get();
    if (!c) return;
    World& world = World::Current();
    // The line gets no position or size here; the grid on the content lays it out.
    UiRect& r = *world.CreateObject("Line", &c->Host()).Add<UiRect>();
    TextLabel* label = r.Host().Add<TextLabel>();
    label->fontSize = 15;
    label->alignment = TextAlignment::MiddleLeft;
    // A long line runs on to the right instead of wrapping, since a cell is only one line high.
    label->horizontalOverflow = HorizontalOverflow::Overflow;
    label->color = kText;
    label->raycastTarget = false;
    label->Text(std::move(line));
}

// Rounds to two decimals, then strips the zeros that to_string pads with: 6.5 becomes "6.500000"
// and then "6.5". For 10 the stripping stops at the point, giving "10.", and the point is removed
// next, so the zero of the 10 survives.
std::string Number(float v) {
    std::string s = std::to_string(std::round(v * 100) / 100);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

TOLM_SANDBOX_SCENE(controls, "UI controls: button, toggle, slider, drop-down, text input and a scrolling log") {
    Camera& camera = MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f});
    camera.clearColor = {0.12f, 0.14f, 0.20f, 1};

    Canvas* canvas = world.CreateObject("Canvas").Add<Canvas>();
    SceneObject& root = canvas->Host();
    // Fills the canvas except for a margin of 10 on each side.
    Image& panel = Fill(world, root, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-20, -20}, kPanel);
    SceneObject& p = panel.Host();
    Label(world, Rect(world, p, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -14}, {0, 40}).Host(), "Title", "Controls", 26,
          TextAlignment::MiddleCenter);

    // The log first, so that every control can write to it.
    Image& viewport = Row(world, p, "Log", 520, 400, kWell);
    // Starts with no height and hangs from the viewport's top edge, so it grows downwards as
    // fitContentHeight makes room for the lines.
    UiRect& content = Rect(world, viewport.Host(), "Content", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0});
    auto* grid = content.Host().Add<GridLayout>();
    grid->cellSize = {480, 22};
    grid->padding = {10, 0, 10, 6};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 1;
    auto* scroll = viewport.Host().Add<ScrollView>();
    scroll->content = &content;
    scroll->fitContentHeight = true;
    scroll->bottomPadding = 6;
    scroll->followEnd = true;
    Ref<UiRect> log(&content);
    // Forty lines of 22 need at least 880 against a viewport of 400, so there is something to
    // scroll from the start.
    for (int i = 1; i <= 40; ++i) AddLine(log, "Log line " + std::to_string(i) + ": drag or turn the wheel to scroll");

    // A button that counts.
    Image& buttonBack = Row(world, p, "ButtonRow", 70, 60, {0, 0, 0, 0});
    // Fixed at 220 wide on the row's left and as tall as the row. The count's inset of 240 below
    // leaves a gap of 20 beside it, so the two numbers belong together.
    Image& buttonImage = Fill(world, buttonBack.Host(), "Button", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {220, 0}, kAccent);
    Label(world, buttonImage.Host(), "Label", "Press me", 20, TextAlignment::MiddleCenter);
    TextLabel& count = Label(world, buttonBack.Host(), "Count", "0 clicks", 18, TextAlignment::MiddleLeft, {240, 0});
    auto* button = buttonImage.Host().Add<Button>();
    Ref<TextLabel> countRef(&count);
    // The count lives on the heap because the lambda cannot change a value it captured by copy;
    // copies of the callback also share the one count.
    auto clicks = std::make_shared<int>(0);
    button->OnClick().Add([countRef, clicks, log] {
        ++*clicks;
        if (TextLabel* c = countRef.Get()) c->Text(std::to_string(*clicks) + (*clicks == 1 ? " click" : " clicks"));
        AddLine(log, "Button clicked (" + std::to_string(*clicks) + ")");
    });

    // A toggle with a checkmark.
    Image& toggleRow = Row(world, p, "ToggleRow", 145, 50, {0, 0, 0, 0});
    Image& box = Fill(world, toggleRow.Host(), "Box", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {44, 44}, kWell);
    // Stretched over the box less 14, which makes a mark 30 wide in a box of 44.
    Image& check = Fill(world, box.Host(), "Check", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-14, -14}, kAccent);
    check.raycastTarget = false;
    auto* toggle = box.Host().Add<Toggle>();
    toggle->checkmark = &check;
    // The listener is added further down, so the starting state writes no line to the log.
    toggle->SetOnSilently(true);
    Label(world, toggleRow.Host(), "Label", "Sound effects", 18, TextAlignment::MiddleLeft, {60, 0});
    toggle->OnValueChanged().Add([log](bool on) { AddLine(log, std::string("Sound effects ") + (on ? "on" : "off")); });

    // A slider with a fill, a handle and its value.
    Image& sliderRow = Row(world, p, "SliderRow", 215, 40, {0, 0, 0, 0});
    Image& track = Fill(world, sliderRow.Host(), "Slider", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {340, 16}, kWell);
    // Fill and handle are not placed for a value here; the slider receives them below as fillRect
    // and handleRect. The fill takes no pointer hits, so a press on it reaches the track, which
    // carries the slider.
    Image& fill = Fill(world, track.Host(), "Fill", {0, 0}, {0, 1}, {0, 0.5f}, {}, {0, 0}, kAccent);
    fill.raycastTarget = false;
    UiRect& handleArea = Rect(world, track.Host(), "Handle Area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    // The 18 is added to the track's height of 16, so the handle is 34 tall and stands out 9 above
    // and below.
    Image& handle = Fill(world, handleArea.Host(), "Handle", {0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {22, 18}, kText);
    auto* slider = track.Host().Add<Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->fillRect = fill.HostRect();
    slider->handleRect = handle.HostRect();
    slider->tintTarget = &handle;
    // No listener is attached yet, so the label's first text, "Speed 6.5", is written by hand and
    // must be changed together with this value.
    slider->SetValueSilently(6.5f);
    TextLabel& sliderValue =
            Label(world, sliderRow.Host(), "Value", "Speed 6.5", 18, TextAlignment::MiddleLeft, {360, 0});
    Ref<TextLabel> sliderValueRef(&sliderValue);
    slider->OnValueChanged().Add([sliderValueRef](float v) {
        if (TextLabel* l = sliderValueRef.Get()) l->Text("Speed " + Number(v));
    });

    // A drop-down.
    Image& dropImage = Row(world, p, "DropDown", 285, 50, kWell);
    // Turns the full-width row into a box 300 wide at the left. The pivot moves to the top left
    // corner, so x is now the left edge: 20 matches the margin of the other rows, and -285 repeats
    // the row's top.
    dropImage.HostRect()->anchorMax = {0, 1};
    dropImage.HostRect()->sizeDelta = {300, 50};
    dropImage.HostRect()->pivot = {0, 1};
    dropImage.HostRect()->anchoredPosition = {20, -285};
    auto* drop = dropImage.Host().Add<DropDown>();
    drop->caption = &Label(world, dropImage.Host(), "Caption", "", 18, TextAlignment::MiddleLeft, {12, 0});
    // The options go in before a value is set, so that the index has an option to refer to.
    drop->AppendOptions(std::vector<std::string>{"Easy", "Normal", "Hard", "Nightmare"});
    drop->SetValueSilently(1);
    // The captured Ref hides the raw pointer of the same name, so the callback can tell whether
    // the drop-down still exists. Without a selected option it logs the number alone.
    drop->OnValueChanged().Add([log, drop = Ref<DropDown>(drop)](int v) {
        const DropDownOption* o = drop.Get() ? drop->Selected() : nullptr;
        AddLine(log, "Difficulty: " + std::to_string(v) + " " + (o ? o->text : std::string()));
    });
    Label(world, dropImage.Host(), "Arrow", "v", 18, TextAlignment::MiddleRight, {12, 0});

    // A text input, being edited.
    Image& field = Row(world, p, "Input", 360, 50, {0.95f, 0.95f, 0.97f, 1});
    TextLabel& hint = Label(world, field.Host(), "Placeholder", "Type your name...", 18, TextAlignment::MiddleLeft,
                            {10, 0}, {0.5f, 0.5f, 0.55f, 1});
    auto* input = field.Host().Add<TextInput>();
    input->placeholder = &hint;
    input->maxLength = 24;
    // The input already has its text label once it is added, so only the size is set; the
    // placeholder is the label made above.
    input->textLabel->fontSize = 18;
    input->OnEditDone().Add([log](const std::string& t) { AddLine(log, "Name entered: " + t); });
    input->SetTextSilently("Player One");
    input->BeginEdit();
    // Selects "One": in "Player One" it starts at index 7, and 10 is the end of the text. The edit
    // is begun first, and a different name needs different bounds.
    input->Select(7, 10);

    // Sits between the input and the log although it is created last: its top is 430 and its
    // height 60, so it ends at 490, above the log's 520.
    Label(world, Rect(world, p, "Hint", {0, 1}, {1, 1}, {0.5f, 1}, {0, -430}, {-40, 60}).Host(), "Hint",
          "Click the controls; Enter ends the edit. The log below follows its newest line.", 15,
          TextAlignment::MiddleLeft, {0, 0}, {0.7f, 0.72f, 0.8f, 1});
}

}  // namespace sandbox
