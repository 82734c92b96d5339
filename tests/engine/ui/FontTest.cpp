/*
 * Rasterises glyphs through a live test world and reads them back from the atlas texture, pixel by
 * pixel. Glyph() returns a position in the atlas, which CoverageOf() turns into a sum of alpha and
 * a whiteness flag, so tests compare real ink as well as numbers. The loading tests compare Font
 * pointers and the captured log instead. The growth test relies on order: it samples a glyph,
 * fills the atlas, then looks the same glyph up again.
 */
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "tests/support/TestWorld.h"

using engine::Font;
using engine::GlyphInfo;
using engine::Texture;

namespace {

class FontTest : public tolm::testing::TestWorld {};

// Coverage summed over a glyph's box in the atlas, and whether every
// covered pixel is white (so vertex colours tint it).
struct Coverage {
    float sum = 0.0f;
    bool white = true;
};

// Both ranges are half-open, so a glyph of zero width or height gives a sum of 0 and leaves white
// true.
Coverage CoverageOf(const Texture& atlas, const GlyphInfo& g) {
    Coverage c;
    for (int y = g.atlasY; y < g.atlasY + g.height; ++y)
        for (int x = g.atlasX; x < g.atlasX + g.width; ++x) {
            engine::Color p = atlas.Pixel(x, y);
            c.sum += p.a;
            if (p.a > 0.0f && (p.r < 0.99f || p.g < 0.99f || p.b < 0.99f)) c.white = false;
        }
    return c;
}

}  // namespace

TEST_F(FontTest, GlyphsAreWhiteCoverageInTheAtlas) {
    Font* font = Font::Default();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->Valid());
    GlyphInfo a = font->Glyph(U'A', 32.0f, false);
    ASSERT_GT(a.width, 10);
    ASSERT_GT(a.height, 15);
    EXPECT_GT(a.advance, 15.0f);
    EXPECT_FLOAT_EQ(a.bottom, 0.0f);  // 'A' sits on the baseline
    Coverage c = CoverageOf(*font->Atlas(), a);
    // At least a fifth of the box must be inked: a 20 by 24 box needs a sum above 96.
    EXPECT_GT(c.sum, a.width * a.height * 0.2f);
    EXPECT_TRUE(c.white);

    GlyphInfo bold = font->Glyph(U'A', 32.0f, true);
    // Folds the position into one number, unique while atlasX stays below 10000, so bold and
    // regular must occupy different places.
    EXPECT_NE(bold.atlasX + bold.atlasY * 10000, a.atlasX + a.atlasY * 10000);
    EXPECT_GT(CoverageOf(*font->Atlas(), bold).sum, c.sum);

    GlyphInfo space = font->Glyph(U' ', 32.0f, false);
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0.0f);

    engine::FontMetrics m = font->Metrics(32.0f, false);
    EXPECT_GT(m.ascender, 20.0f);
    EXPECT_GT(m.descender, 3.0f);
    EXPECT_GE(m.lineHeight, m.ascender + m.descender - 1.0f);
}

TEST_F(FontTest, FontsAreCachedPerWorld) {
    Font* a = Font::Load(Font::DefaultFile().string());
    EXPECT_EQ(Font::Load(Font::DefaultFile().string()), a);
    EXPECT_EQ(Font::Default(), Font::Load(""));
    EXPECT_NE(Font::Default(), a);  // another path, another font
}

TEST_F(FontTest, AMissingFileLogsOnceAndFallsBackToTheDefaultFace) {
    engine::LogCapture log;
    Font* font = Font::Load("fonts/NoSuchFont.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->Valid());
    EXPECT_GT(font->Glyph(U'x', 16.0f, false).width, 0);
    // The fallback is remembered under the path that was asked for, which is why a second load
    // adds no second error.
    EXPECT_EQ(Font::Load("fonts/NoSuchFont.ttf"), font);
    EXPECT_EQ(log.CountOf(engine::LogKind::Error), 1);
    EXPECT_TRUE(log.Contains("NoSuchFont.ttf"));
}

// Filling the first atlas grows it; glyphs placed before keep their pixels
// and the generation tells layouts their coordinates moved.
TEST_F(FontTest, AFullAtlasGrowsAndKeepsItsGlyphs) {
    Font* font = Font::Default();
    GlyphInfo first = font->Glyph(U'W', 60.0f, false);
    // Summed before the loop below, while the atlas still has its first size.
    float before = CoverageOf(*font->Atlas(), first).sum;
    std::uint64_t generation = font->Generation();
    ASSERT_EQ(font->Atlas()->Width(), Font::kFirstAtlasSize);
    for (char32_t c = U'A'; c <= U'Z'; ++c) font->Glyph(c, 90.0f, true);
    EXPECT_GT(font->Atlas()->Width(), Font::kFirstAtlasSize);
    EXPECT_NE(font->Generation(), generation);
    GlyphInfo again = font->Glyph(U'W', 60.0f, false);
    // Pixel positions stay put; what goes stale is a position divided by the atlas size, as x =
    // 100 is 0.1 of a width of 1000 but 0.05 of 2000.
    EXPECT_EQ(again.atlasX, first.atlasX);
    EXPECT_EQ(again.atlasY, first.atlasY);
    EXPECT_FLOAT_EQ(CoverageOf(*font->Atlas(), again).sum, before);
}
