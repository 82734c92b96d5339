/*
 * Runs TextLayout directly, without a label or canvas: Update() takes text, settings and a box,
 * and the tests inspect the resulting quads, line count and preferred size. Expected heights come
 * from the default font's metrics, so they hold whatever face is in use. Update() returns whether
 * it laid the text out again, which also depends on the font's atlas, shared by the layouts in a
 * world. Several tests fill that atlas on purpose to make earlier layouts stale. The last test
 * covers the UTF-8 decoder alone.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "tests/support/TestWorld.h"

using engine::HorizontalOverflow;
using engine::Rect;
using engine::TextAlignment;
using engine::TextLayout;
using engine::TextSettings;
using engine::Vector2;
using engine::VerticalOverflow;

namespace {

class TextLayoutTest : public tolm::testing::TestWorld {
protected:
    // The box around every quad.
    static Rect Bounds(const TextLayout& layout) {
        // Starts inside out so that the first quad sets all four sides; with no quads the box
        // stays inverted.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& q : layout.Quads()) {
            x0 = std::min(x0, q.rect.xMin());
            y0 = std::min(y0, q.rect.yMin());
            x1 = std::max(x1, q.rect.xMax());
            y1 = std::max(y1, q.rect.yMax());
        }
        return Rect::MinMaxRect(x0, y0, x1, y1);
    }

    TextSettings Settings(float size = 20.0f) {
        TextSettings s;
        s.fontSize = size;
        return s;
    }
};

}  // namespace

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInTheBox) {
    const Vector2 box{200, 100};
    float line = engine::Font::Default()->Metrics(20.0f, false).lineHeight;
    struct Case {
        TextAlignment alignment;
        int column, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
    };
    const Case cases[] = {
            {TextAlignment::UpperLeft, 0, 0},  {TextAlignment::UpperCenter, 1, 0},  {TextAlignment::UpperRight, 2, 0},
            {TextAlignment::MiddleLeft, 0, 1}, {TextAlignment::MiddleCenter, 1, 1}, {TextAlignment::MiddleRight, 2, 1},
            {TextAlignment::LowerLeft, 0, 2},  {TextAlignment::LowerCenter, 1, 2},  {TextAlignment::LowerRight, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        TextLayout layout;
        TextSettings s = Settings();
        s.alignment = c.alignment;
        layout.Update("Hem", s, box);
        ASSERT_EQ(layout.Quads().size(), 3u);
        Rect b = Bounds(layout);
        // Picks the edge that the alignment should pin. For LowerRight, column 2 compares xMax
        // with 200 and row 2 compares yMin with 0; y grows upwards, so the upper row uses yMax and
        // 100.
        const float edgeX[] = {b.xMin(), b.center().x, b.xMax()};
        const float edgeY[] = {b.yMax(), b.center().y, b.yMin()};
        const float wantX[] = {0, 100, 200}, wantY[] = {100, 50, 0};
        EXPECT_NEAR(edgeX[c.column], wantX[c.column], 3.0f) << b;
        // The vertical tolerance is a third of a line, because alignment places whole lines and
        // the letters' ink does not fill a line's height.
        EXPECT_NEAR(edgeY[c.row], wantY[c.row], line / 3) << b;
        EXPECT_TRUE(b.yMin() >= 0.0f && b.yMax() <= 100.0f) << b;
    }
}

TEST_F(TextLayoutTest, WrapBreaksBetweenWordsAndInsideLongOnes) {
    TextSettings s = Settings();
    TextLayout probe;
    // The box is wide enough not to wrap, so the preferred width is that of exactly two words.
    probe.Update("aaa bbb", s, {1000, 1000});
    float twoWords = probe.PreferredSize().x;

    TextLayout layout;
    // Two units more than two words leaves no room for a third, so "ccc" moves to a second line
    // whatever the font's widths are.
    layout.Update("aaa bbb ccc", s, {twoWords + 2.0f, 1000});
    EXPECT_EQ(layout.LineCount(), 2);
    EXPECT_LE(Bounds(layout).xMax(), twoWords + 2.0f + 0.5f);
    EXPECT_EQ(layout.Quads().size(), 9u);  // the spaces draw nothing

    s.horizontalOverflow = HorizontalOverflow::Overflow;
    layout.Update("aaa bbb ccc", s, {twoWords + 2.0f, 1000});
    EXPECT_EQ(layout.LineCount(), 1);
    EXPECT_GT(Bounds(layout).xMax(), twoWords + 2.0f);

    s.horizontalOverflow = HorizontalOverflow::Wrap;
    // There is no space to break at, so the word itself is split to fit 40. Twelve quads
    // afterwards show that no letter was lost at a break.
    layout.Update("abcdefghijkl", s, {40, 1000});
    EXPECT_GE(layout.LineCount(), 3);
    EXPECT_LE(Bounds(layout).xMax(), 40.5f);
    EXPECT_EQ(layout.Quads().size(), 12u);
}

TEST_F(TextLayoutTest, TruncateDropsLinesThatDoNotFitButKeepsTheFirst) {
    TextSettings s = Settings();
    float line = engine::Font::Default()->Metrics(20.0f, false).lineHeight;
    TextLayout layout;
    // Two lines fit in a height of 2.5 lines; the third would end at 3 and is dropped whole.
    layout.Update("a\nb\nc", s, {100, line * 2.5f});
    EXPECT_EQ(layout.LineCount(), 2);
    EXPECT_EQ(layout.Quads().size(), 2u);
    // The preferred size still counts the dropped line, so a parent can learn how much room the
    // text wants.
    EXPECT_NEAR(layout.PreferredSize().y, line * 3, 0.01f);

    // A height of 2 is less than one line, yet the first line stays.
    layout.Update("a\nb\nc", s, {100, 2});
    EXPECT_EQ(layout.LineCount(), 1);

    s.verticalOverflow = VerticalOverflow::Overflow;
    layout.Update("a\nb\nc", s, {100, 2});
    EXPECT_EQ(layout.LineCount(), 3);
    EXPECT_EQ(layout.Quads().size(), 3u);
    // Overflowing lines continue below the box, whose bottom is at y = 0.
    EXPECT_LT(Bounds(layout).yMin(), 0.0f);
}

TEST_F(TextLayoutTest, LinesFollowLineSpacingAndTheirTallestRun) {
    TextSettings s = Settings();
    s.verticalOverflow = VerticalOverflow::Overflow;
    engine::Font* font = engine::Font::Default();
    float small = font->Metrics(20.0f, false).lineHeight, big = font->Metrics(40.0f, false).lineHeight;
    TextLayout layout;
    // The middle line mixes sizes 40 and 20 and takes the height of the larger. The final line
    // break opens a third, empty line, which has the height of the base size.
    layout.Update("a\n<size=40>b</size>c\n", s, {100, 100});
    EXPECT_EQ(layout.LineCount(), 3);
    EXPECT_NEAR(layout.PreferredSize().y, small + big + small, 0.01f);
    s.lineSpacing = 2.0f;
    layout.Update("a\nb", s, {100, 100});
    // Spacing multiplies the height of both lines: 2 lines times 2 gives 4 single heights.
    EXPECT_NEAR(layout.PreferredSize().y, small * 4, 0.01f);
}

TEST_F(TextLayoutTest, SizesPastTheLargestRasterAreScaledUp) {
    TextLayout at200, at400;
    at200.Update("I", Settings(200), {2000, 2000});
    at400.Update("I", Settings(400), {2000, 2000});
    ASSERT_EQ(at200.Quads().size(), 1u);
    ASSERT_EQ(at400.Quads().size(), 1u);
    // Twice the font size must give twice the quad, within a few pixels because glyph boxes are
    // whole pixels before scaling.
    EXPECT_NEAR(at400.Quads()[0].rect.height, 2 * at200.Quads()[0].rect.height, 4.0f);
    EXPECT_NEAR(at400.PreferredSize().y, 2 * at200.PreferredSize().y, 2.0f);
    // The raster in the atlas stays within the limit although the quad on the screen is larger.
    EXPECT_LE(at400.Quads()[0].atlasHeight, static_cast<int>(engine::Font::kMaxPixelSize));
}

TEST_F(TextLayoutTest, ColoursComeFromTagsOrTheLabel) {
    TextLayout layout;
    layout.Update("a<color=#FF000080>b</color>", Settings(), {100, 100});
    ASSERT_EQ(layout.Quads().size(), 2u);
    const engine::Color label{0, 0, 1, 0.5f};
    EXPECT_EQ(layout.Quads()[0].ColorUnder(label), label);
    // The tag's red, green and blue replace the label's, but the two alphas multiply: 0.5 times
    // 128/255 is about 0.25.
    EXPECT_TRUE(engine::Approximately(layout.Quads()[1].ColorUnder(label), {1, 0, 0, 0.5f * 128 / 255.0f}));
}

TEST_F(TextLayoutTest, SpritesAreGlyphsAsTallAsTheLine) {
    engine::Texture& sheet = World().CreateAsset<engine::Texture>("sheet");
    sheet.Reset(8, 4, engine::Color::red);  // a 2:1 picture
    // An empty result means the name is unknown. The lambda refers to the sheet by reference,
    // which lives in the world for the whole test.
    engine::SpriteLookup lookup = [&](std::string_view name) -> std::optional<engine::InlineSprite> {
        if (name != "wide") return std::nullopt;
        return engine::InlineSprite{&sheet, Rect(0, 0, 8, 4)};
    };
    engine::Font* font = engine::Font::Default();
    engine::FontMetrics m = font->Metrics(20.0f, false);
    TextLayout layout;
    layout.Update("<sprite name=wide><sprite name=none>", Settings(), {200, 100}, lookup);
    // Two sprite tags give one quad, since the name that was not found draws nothing.
    ASSERT_EQ(layout.Quads().size(), 1u);
    const engine::TextQuad& q = layout.Quads()[0];
    EXPECT_NEAR(q.rect.height, m.ascender + m.descender, 0.01f);
    // The width follows the picture's 8 by 4 shape, twice the height chosen for the line.
    EXPECT_NEAR(q.rect.width, q.rect.height * 2, 0.01f);
    EXPECT_EQ(q.ColorUnder(engine::Color::blue), engine::Color::white);  // its own pixels, untinted
    // The picture was copied into the atlas, so it draws with the glyphs.
    engine::Color p = font->Atlas()->Pixel(q.atlasX + 1, q.atlasY + 1);
    EXPECT_EQ(p, engine::Color::red);
}

TEST_F(TextLayoutTest, LaysOutAgainOnlyWhenSomethingChanged) {
    TextLayout layout;
    TextSettings s = Settings();
    // True means the layout was redone, false that the previous quads were kept.
    EXPECT_TRUE(layout.Update("Hello", s, {100, 50}));
    EXPECT_FALSE(layout.Update("Hello", s, {100, 50}));
    EXPECT_TRUE(layout.Update("Hello!", s, {100, 50}));
    // The wider box counts as a change even though the text fits on one line in both.
    EXPECT_TRUE(layout.Update("Hello!", s, {120, 50}));
    s.alignment = TextAlignment::LowerRight;
    EXPECT_TRUE(layout.Update("Hello!", s, {120, 50}));
    EXPECT_FALSE(layout.Update("Hello!", s, {120, 50}));
    // The atlas moving makes the texture coordinates stale.
    for (char32_t c = U'A'; c <= U'Z'; ++c) engine::Font::Default()->Glyph(c, 120.0f, true);
    // The arguments are the same as in the call before; the change comes from the font's
    // generation, which the large bold glyphs advanced.
    EXPECT_TRUE(layout.Update("Hello!", s, {120, 50}));
}

// When even the largest atlas is full it starts again; a layout made before
// lays out again and finds its glyphs rasterised anew, where they now are.
TEST_F(TextLayoutTest, AClearedAtlasIsRefilledByTheLayoutsThatNeedIt) {
    engine::Font* font = engine::Font::Default();
    TextLayout layout;
    TextSettings s = Settings(40);
    layout.Update("Ok", s, {200, 100});
    std::uint64_t generation = font->Generation();
    int grownTo = 0;
    // Asks for sizes 256, 255, 254 and so on, odd ones in bold, so the requests are for new glyphs
    // that need space. It stops when the atlas is narrower than the widest seen, the sign that it
    // started again; the lower bound of 100 ends the loop if that never happens.
    for (int size = 256; size > 100 && font->Atlas()->Width() >= grownTo; --size) {
        grownTo = std::max(grownTo, font->Atlas()->Width());
        for (char32_t c = U'A'; c <= U'Z'; ++c) font->Glyph(c, static_cast<float>(size), (size & 1) != 0);
    }
    ASSERT_EQ(grownTo, engine::Font::kMaxAtlasSize);
    ASSERT_LT(font->Atlas()->Width(), engine::Font::kMaxAtlasSize);  // it started again
    ASSERT_NE(font->Generation(), generation);

    EXPECT_TRUE(layout.Update("Ok", s, {200, 100}));
    ASSERT_EQ(layout.Quads().size(), 2u);
    const engine::TextQuad& o = layout.Quads()[0];
    // Asks for the same character, size and style as the layout's first glyph, so both must name
    // the same place in the refilled atlas.
    engine::GlyphInfo now = font->Glyph(U'O', 40.0f, false);
    EXPECT_EQ(o.atlasX, now.atlasX);
    EXPECT_EQ(o.atlasY, now.atlasY);
    // Samples the middle of the O one row above its lower edge, where the stroke is, to show that
    // the coordinates lead to real ink and not just to matching numbers.
    EXPECT_GT(font->Atlas()->Pixel(o.atlasX + o.atlasWidth / 2, o.atlasY + 1).a, 0.5f);  // the bottom of the O
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    // Covers sequences of one to four bytes: "a", U+00E9, U+20AC and U+1F600.
    EXPECT_EQ(engine::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), U"a\u00E9\u20AC\U0001F600");
    // A lead byte with nothing after it becomes one replacement character.
    EXPECT_EQ(engine::DecodeUtf8("\xC3"), U"\uFFFD");
    // Each rejected byte is replaced on its own and decoding resumes at the next, so the "!"
    // survives.
    EXPECT_EQ(engine::DecodeUtf8("\xC0\xAF!"), U"\uFFFD\uFFFD!");          // overlong
    EXPECT_EQ(engine::DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
}
