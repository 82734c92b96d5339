// Text drawn by the OpenGL backend offscreen and read back.

#include <gtest/gtest.h>

#include "engine/render/Bitmap.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/RenderFixture.h"

namespace {

using namespace engine;
using render_test::GlFixture;
using render_test::Near;
using render_test::PixelAt;

constexpr int kSize = GlFixture::kSize;
const char* const kBlock = "\xE2\x96\x88";  // U+2588, a glyph that fills its whole cell

class ImmediateBlock : public Component {
    TOLM_CLASS(ImmediateBlock, Component)
public:
    Color color = Color::green;

protected:
    // The label's area is the whole screen measured from the top, so the block of size 20 lands in
    // the top left corner.
    void OnImmediateGui() override { Gui::Label(Gui::FromTop(0, 0, kSize, kSize), kBlock, 20, color); }
};

// No members are registered; the test sets none by name.
TOLM_REFLECT(ImmediateBlock, "Tests.ImmediateBlock") {}

class TextGlTest : public GlFixture {
protected:
    // The cameras' image, the canvases over it, then immediate-mode labels.
    Bitmap DrawAll() {
        // The order matters: each stage paints over the one before, and the pixels are read only
        // after the last.
        RenderSystem& render = Render();
        render.Backend().Draw(render.Gather());
        UiDrawList list;
        UiSystem::Of(World()).BuildDrawList(list);
        render.Backend().DrawUi(list);
        World().DispatchImmediateGui();
        return m_gl->ReadPixels();
    }

    // A black background lets a test tell untouched pixels from drawn ones by colour alone.
    void Black() { MakeCamera().clearColor = Color::black; }
};

TEST_F(TextGlTest, ALabelDrawsItsColourWhereItsTextIsAndNothingElsewhere) {
    Black();
    SceneObject& root = Make("Canvas");
    // Without scaling, the font size of 40 does not depend on the size of the screen.
    root.Add<Canvas>()->scaleWithScreen = false;
    SceneObject& o = Make("Label", &root);
    TextLabel* label = o.Add<TextLabel>();
    // The label covers the whole canvas, so its alignment alone decides where the block appears.
    label->HostRect()->anchorMin = {0, 0};
    label->HostRect()->anchorMax = {1, 1};
    label->HostRect()->sizeDelta = {0, 0};
    label->fontSize = 40;
    label->alignment = TextAlignment::MiddleCenter;
    label->color = Color::red;
    label->Text(kBlock);

    Bitmap image = DrawAll();
    EXPECT_TRUE(Near(PixelAt(image, kSize / 2, kSize / 2), Color::red));
    // One pixel in from each corner: a block that was too large, or a filled label area, would
    // show here.
    for (auto [x, y] : {std::pair{1, 1}, {kSize - 2, 1}, {1, kSize - 2}, {kSize - 2, kSize - 2}})
        EXPECT_TRUE(Near(PixelAt(image, x, y), Color::black)) << x << ", " << y;

    // Pushed to the right edge, the block leaves the left half black.
    label->alignment = TextAlignment::MiddleRight;
    // Gives the label a frame to take up the new alignment before it is drawn again.
    Frames(1);
    image = DrawAll();
    EXPECT_TRUE(Near(PixelAt(image, kSize - 4, kSize / 2), Color::red));
    // The middle of the left half.
    EXPECT_TRUE(Near(PixelAt(image, kSize / 4, kSize / 2), Color::black));
}

TEST_F(TextGlTest, AnImmediateLabelDrawsAtTheTopLeftOfTheScreen) {
    Black();
    Make("Gui").Add<ImmediateBlock>();
    Frames(1);
    Bitmap image = DrawAll();
    // Rows of the image count from the bottom, so this pixel is 8 below the top edge and inside
    // the block.
    EXPECT_TRUE(Near(PixelAt(image, 4, kSize - 8), Color::green));
    // A label drawn upside down or measured from the bottom would colour this pixel.
    EXPECT_TRUE(Near(PixelAt(image, 4, 4), Color::black));
    // The block is one glyph wide, so the far end of its row stays black.
    EXPECT_TRUE(Near(PixelAt(image, kSize - 4, kSize - 8), Color::black));
}

}  // namespace
