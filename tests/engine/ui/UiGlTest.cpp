// The UI drawn by the OpenGL backend offscreen and read back.

#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/RenderFixture.h"

namespace ui_test {
namespace {

using namespace engine;
using render_test::Near;
using render_test::PixelAt;

// Pixels are read back after drawing, so the checks cover the whole way from the components to the
// OpenGL output.
class UiGlTest : public render_test::GlFixture {
protected:
    // A canvas one unit a pixel.
    Canvas& MakeCanvas() {
        Canvas* c = Make("Canvas").Add<Canvas>();
        c->scaleWithScreen = false;
        return *c;
    }
    Image& MakeImage(SceneObject& parent, Vector2 centre, Vector2 size, const Color& color) {
        SceneObject& o = Make("Image", &parent);
        UiRect* r = o.Add<UiRect>();
        // Both anchors sit in the parent's lower left corner, so the position is the image's
        // centre in pixels from there, and the size delta is its full size.
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = centre;
        r->sizeDelta = size;
        Image* image = o.Add<Image>();
        image->color = color;
        return *image;
    }
    // The scene is drawn first and the UI over it, so a pixel without UI shows the black
    // background. The list is built anew on each call, and changes to components show without a
    // frame being run.
    Bitmap DrawUi() {
        Draw();
        UiDrawList list;
        UiSystem::Of(World()).BuildDrawList(list);
        m_gl->DrawUi(list);
        return m_gl->ReadPixels();
    }
};

TEST_F(UiGlTest, AFilledBarShowsItsFillAndNothingBeyond) {
    Canvas& canvas = MakeCanvas();
    Image& bar = MakeImage(canvas.Host(), {32, 32}, {40, 10}, Color::red);  // x 12..52, y 27..37
    bar.type = ImageType::Filled;
    // Half of the 40 pixels from x = 12 ends at 32. The samples at 30 and 34 stay two pixels off
    // that edge, where rounding can't change them.
    bar.FillAmount(0.5f);  // x 12..32
    Bitmap image = DrawUi();
    for (int x : {13, 22, 30}) EXPECT_TRUE(Near(PixelAt(image, x, 32), Color::red)) << x;
    for (int x : {10, 34, 50}) EXPECT_TRUE(Near(PixelAt(image, x, 32), Color::black)) << x;
    EXPECT_TRUE(Near(PixelAt(image, 20, 25), Color::black));
    bar.FillAmount(1);
    EXPECT_TRUE(Near(PixelAt(DrawUi(), 50, 32), Color::red));
}

TEST_F(UiGlTest, AHoleMaskClearsTheCentreOfACoveringImage) {
    Canvas& canvas = MakeCanvas();
    MakeImage(canvas.Host(), {32, 32}, {64, 64}, Color::blue);
    Image& cover = MakeImage(canvas.Host(), {32, 32}, {40, 40}, Color::green);  // 12..52
    SceneObject& hole = Make("Hole", &cover.Host());
    UiRect* r = hole.Add<UiRect>();
    // The anchors are left at their defaults, which keep the hole in the middle of its parent at
    // any size.
    r->sizeDelta = {16, 16};  // centred on the cover: 24..40
    hole.Add<HoleMask>();
    Bitmap image = DrawUi();
    EXPECT_TRUE(Near(PixelAt(image, 32, 32), Color::blue)) << "the hole shows what is below";
    EXPECT_TRUE(Near(PixelAt(image, 45, 32), Color::green));
    EXPECT_TRUE(Near(PixelAt(image, 2, 2), Color::blue));
    r->sizeDelta = {36, 36};  // 14..50: the hole grows with its rect
    // The same pixel was green with the smaller hole, so the cover must have been cut again for
    // the new rect.
    EXPECT_TRUE(Near(PixelAt(DrawUi(), 45, 32), Color::blue));
}

TEST_F(UiGlTest, AnImageDrawsItsSpritesPartOfATextureAndFollowsTheTexturesChanges) {
    Texture& texture = World().CreateAsset<Texture>("Sheet");
    // Without smoothing a texel does not mix with its neighbour, so no green bleeds in at the
    // sprite's edge.
    texture.smooth = false;
    texture.Reset(4, 4, Color::green);
    // Columns 0 and 1 become red, while 2 and 3 stay green outside the sprite's rect.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) texture.Pixel(x, y, Color::red);
    texture.MarkChanged();
    Canvas& canvas = MakeCanvas();
    Image& image = MakeImage(canvas.Host(), {32, 32}, {32, 32}, Color::white);
    image.SetSprite(&Sprite::Make(texture, {0, 0, 2, 4}));
    Bitmap first = DrawUi();
    EXPECT_TRUE(Near(PixelAt(first, 20, 32), Color::red));
    // The image spans x 16 to 48. If the whole texture were stretched over it, x = 44 would fall
    // into the green half.
    EXPECT_TRUE(Near(PixelAt(first, 44, 32), Color::red)) << "only the sprite's left half of the texture";
    texture.Fill(Color::blue);
    // The texture has been drawn once already, so the mark is what tells the renderer that its
    // pixels are no longer the ones it used.
    texture.MarkChanged();
    EXPECT_TRUE(Near(PixelAt(DrawUi(), 20, 32), Color::blue));
}

}  // namespace
}  // namespace ui_test
