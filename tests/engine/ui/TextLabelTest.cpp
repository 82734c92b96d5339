/*
 * Checks labels by the geometry they put into a draw list, mostly without drawing anything. The
 * fixture sets up a 400 × 300 screen and an unscaled canvas, so label units are screen pixels with
 * y going up; a test changes a label, calls Build and reads commands, vertices or the rebuild
 * counter. A visible glyph or sprite is one quad of four vertices, so vertex counts stand for
 * character counts. Two tests leave this path: one sends text through the immediate-mode callback
 * and its own frame list, the other spawns labels and fonts from JSON content.
 */
#include "engine/ui/TextLabel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

class TextLabelTest : public tolm::testing::TestWorld {
protected:
    TextLabelTest() {
        ScreenInfo screen;
        // The screen is set before the canvas is made, and window and display get the same size.
        screen.width = screen.displayWidth = 400;
        screen.height = screen.displayHeight = 300;
        ScreenState::Of(World()).Set(screen);
        SceneObject& root = Make("Canvas");
        // With scaling off one canvas unit is one pixel, which puts the 200 × 100 label at (100,
        // 100) to (300, 200).
        root.Add<Canvas>()->scaleWithScreen = false;
        m_canvas = &root;
    }

    // A 200 × 100 label at the middle of the screen.
    TextLabel& MakeLabel(std::string_view text) {
        SceneObject& o = Make("Label", m_canvas);
        TextLabel* label = o.Add<TextLabel>();
        label->HostRect()->SizeDelta({200, 100});
        label->Text(std::string(text));
        return *label;
    }

    // Returns the one member list, so a reference kept from an earlier call shows the newest
    // build. Keep values, not the reference, to compare two builds.
    const UiDrawList& Build() {
        UiSystem::Of(World()).BuildDrawList(m_list);
        return m_list;
    }

    SceneObject* m_canvas = nullptr;
    UiDrawList m_list;
};

// Immediate-mode labels drawn by a component.
class GuiProbe : public Component {
    TOLM_CLASS(GuiProbe, Component)
public:
    Rect rect;
    std::string text;

protected:
    // Reads rect and text at each dispatch, so a test can change them between two frames and see
    // the new text drawn.
    void OnImmediateGui() override { Gui::Label(rect, text, 20, Color::white); }
};

TOLM_REFLECT(GuiProbe, "Tests.GuiProbe") {}

}  // namespace

// The colour tag is never closed and runs to the end of the text. Tags draw nothing themselves, so
// three letters give 12 vertices: the first eight for "ab" in the label's blue, the last four for
// "c" in red.
TEST_F(TextLabelTest, OneCommandWithTheAtlasAndTheColoursOfLabelAndTags) {
    TextLabel& label = MakeLabel("ab<color=#FF0000>c");
    label.color = Color::blue;
    const UiDrawList& list = Build();
    // Both colours share one command because the colour is stored in the vertices and the glyphs
    // come from one atlas.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, label.GetFont()->Atlas());
    ASSERT_EQ(list.vertices.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(list.vertices[i].color, i < 8 ? Color::blue : Color::red) << i;
    // Upper-left in the rect: the screen rect is (100, 100) to (300, 200).
    Rect screen = label.HostRect()->ScreenRect();
    for (const UiVertex& v : list.vertices) {
        EXPECT_GE(v.position.x, screen.xMin());
        EXPECT_LT(v.position.x, screen.xMin() + 60);
        EXPECT_LE(v.position.y, screen.yMax());
        EXPECT_GT(v.position.y, screen.yMax() - 30);
    }
}

TEST_F(TextLabelTest, LaysOutAgainOnlyWhenSomethingChanged) {
    TextLabel& label = MakeLabel("Hello");
    Build();
    // The counter is taken after the first build, so the checks below don't depend on how many
    // layouts the set-up needed.
    std::uint64_t built = label.Rebuilds();
    Frames(1);
    Build();
    EXPECT_EQ(label.Rebuilds(), built);
    // Setting the same text again is not a change and must not cost a layout.
    label.Text("Hello");
    Build();
    EXPECT_EQ(label.Rebuilds(), built);
    label.Text("World");
    Build();
    EXPECT_EQ(label.Rebuilds(), built + 1);
    // A field written directly is noticed at the end of the frame.
    label.alignment = TextAlignment::MiddleCenter;
    // The alignment is a plain field with no setter to mark the label, so a frame has to end
    // before the build. The text and size setters around it need no frame.
    Frames(1);
    Build();
    EXPECT_EQ(label.Rebuilds(), built + 2);
    label.HostRect()->SizeDelta({150, 100});
    Build();
    EXPECT_EQ(label.Rebuilds(), built + 3);
}

TEST_F(TextLabelTest, PreferredSizeAndWrapFollowTheRect) {
    TextLabel& label = MakeLabel("one two three four five six");
    // The label's font size is left alone, so the checks hold as long as an untouched label uses
    // 14.
    float line = label.GetFont()->Metrics(14.0f, false).lineHeight;
    EXPECT_GT(label.PreferredWidth(), 100.0f);
    // The label is 200 wide here and the text fits on one line, so the preferred height is one
    // line height.
    EXPECT_NEAR(label.PreferredHeight(), line, 0.01f);
    // At 60 wide the text wraps, and the height becomes the line height times the line count. No
    // build comes between, so measuring has to notice the new rect by itself.
    label.HostRect()->SizeDelta({60, 100});
    EXPECT_GT(label.LineCount(), 2);
    EXPECT_NEAR(label.PreferredHeight(), line * label.LineCount(), 0.01f);
}

TEST_F(TextLabelTest, SpritesComeFromTheSheetAndKeepTheirPixels) {
    Texture& pixels = World().CreateAsset<Texture>("icons");
    pixels.Reset(16, 16, Color::green);
    SpriteSheet& sheet = World().CreateAsset<SpriteSheet>("sheet");
    sheet.texture = &pixels;
    sheet.Add("leaf", Rect(0, 0, 16, 16));
    TextLabel& label = MakeLabel("<sprite name=leaf>");
    label.color = Color(1, 0, 0, 0.5f);
    label.spriteSheet = &sheet;
    const UiDrawList& list = Build();
    ASSERT_EQ(list.vertices.size(), 4u);
    // A sprite takes only the alpha of the label's colour: red at 0.5 becomes white at 0.5, so the
    // icon keeps its own colours but fades with the text.
    EXPECT_EQ(list.vertices[0].color, Color(1, 1, 1, 0.5f));
    const Texture* atlas = list.commands[0].texture;
    // Vertices 0 and 2 are opposite corners of the quad, so their average is its middle. Scaled by
    // the atlas size it names a texel well inside the sprite, away from its edges.
    Vector2 uv = (list.vertices[0].uv + list.vertices[2].uv) * 0.5f;
    // The texel is read from the command's own texture, so green here means the sprite's pixels
    // are in the atlas that the label draws with.
    EXPECT_EQ(atlas->Pixel(static_cast<int>(uv.x * atlas->Width()), static_cast<int>(uv.y * atlas->Height())),
              Color::green);
}

TEST_F(TextLabelTest, ImmediateLabelsDrawFromTheTopOfTheirRect) {
    Rect rect = Gui::FromTop(10, 10, 400, 20);
    // FromTop measures down from the top of the screen: 300 − 10 − 20 = 270 for the lower edge.
    EXPECT_EQ(rect, Rect(10, 270, 400, 20));
    GuiProbe* probe = Make("Probe").Add<GuiProbe>();
    probe->rect = rect;
    probe->text = "16.7 ms (60 fps)";
    Frames(1);  // callbacks start on the object's first frame
    World().DispatchImmediateGui();
    const UiDrawList& list = Gui::FrameDrawList();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, Font::Default()->Atlas());
    // Start values that the first vertex replaces, since positions here lie above 0 and far below
    // 1e9.
    float top = 0, left = 1e9f;
    for (const UiVertex& v : list.vertices) {
        top = std::max(top, v.position.y);
        left = std::min(left, v.position.x);
        EXPECT_EQ(v.color, Color::white);
    }
    // The rect's top is 270 + 20 = 290; the text must stay under it but begin within 10 pixels of
    // it.
    EXPECT_LE(top, 290.0f);
    EXPECT_GT(top, 280.0f);
    EXPECT_NEAR(left, 10.0f, 3.0f);
    // A new frame starts a new list.
    Frames(1);
    probe->text = "x";
    World().DispatchImmediateGui();
    // One visible character is one quad. Anything left from the longer text of the frame before
    // would raise the count.
    EXPECT_EQ(Gui::FrameDrawList().vertices.size(), 4u);
}

TEST_F(TextLabelTest, LabelsAndFontsLoadAsContent) {
    Resources::Root(DataDir() / "content");
    auto write = [&](const std::string& path, std::string_view json) {
        std::filesystem::path file = DataDir() / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is loaded.
        std::ofstream(file, std::ios::binary) << json;
    };
    // Content names its files inside its root: the system's font is copied in.
    std::filesystem::create_directories(DataDir() / "content" / "fonts");
    // This overload throws when the source is missing or the target already exists, so the test
    // needs this font on the machine and a fresh data directory.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                               DataDir() / "content" / "fonts" / "DejaVuSerif.ttf");
    write("fonts/Serif", R"({"kind": "asset", "type": "Font", "fields": {"file": "fonts/DejaVuSerif.ttf"}})");
    // Names a font file that is not written anywhere, to show what a label does with a face that
    // can't be read.
    write("fonts/Broken", R"({"kind": "asset", "type": "Font", "fields": {"file": "fonts/Missing.ttf"}})");
    write("ui/Title", R"({"kind": "template", "root": {"name": "Title", "components": [
        {"type": "UiRect", "sizeDelta": [300, 60]},
        {"type": "TextLabel", "text": "<b>Level</b> 1", "font": "@fonts/Serif", "fontSize": 30, "color": "#FFCC00",
         "alignment": "MiddleCenter", "horizontalOverflow": "Overflow", "verticalOverflow": "Overflow",
         "richText": false, "lineSpacing": 1.5}],
      "children": [{"name": "Hint", "components": [{"type": "TextLabel", "font": "@fonts/Broken"}]}]}})");
    // Made before the load, because the missing font is reported while the content is read or
    // used, and the count below has to include it.
    LogCapture log;
    ContentErrors errors;
    auto* tmpl = dynamic_cast<SceneObject*>(Resources::Load("ui/Title", errors));
    // Reports each content error before the assertion stops the test. The unreadable font must not
    // show up here: it is logged, and the template still loads.
    for (const ContentError& e : errors) ADD_FAILURE() << e.Text();
    ASSERT_TRUE(tmpl);
    SceneObject* title = World().Spawn(*tmpl, m_canvas);
    ASSERT_TRUE(title);
    TextLabel* label = title->Get<TextLabel>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Text(), "<b>Level</b> 1");
    EXPECT_EQ(label->alignment, TextAlignment::MiddleCenter);
    EXPECT_EQ(label->horizontalOverflow, HorizontalOverflow::Overflow);
    EXPECT_EQ(label->verticalOverflow, VerticalOverflow::Overflow);
    EXPECT_FALSE(label->richText);
    EXPECT_FLOAT_EQ(label->lineSpacing, 1.5f);
    ASSERT_TRUE(label->font.Get());
    EXPECT_NE(label->GetFont(), Font::Default());
    // The text has 14 characters, and the space gives no quad, which leaves 13. The child label
    // has no text and adds nothing.
    EXPECT_TRUE(label->GetFont()->Valid());
    // Tags off: every character of the markup is drawn.
    EXPECT_EQ(Build().vertices.size(), 4u * 13);

    TextLabel* hint = title->GetTransform().Find("Hint")->Host().Get<TextLabel>();
    ASSERT_TRUE(hint && hint->font.Get());
    EXPECT_TRUE(hint->GetFont()->Valid());  // the default face stands in
    // One message in all, although the broken font is both loaded and asked for its face.
    EXPECT_EQ(log.CountOf(LogKind::Error, "Missing.ttf"), 1);
    // Resources is reached through static calls, so what was loaded is dropped here, not left for
    // the next test.
    Resources::Clear();
}
