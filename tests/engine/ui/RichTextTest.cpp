/*
 * Feeds markup strings to ParseRichText() and compares the runs that come back, each a piece of
 * text or a sprite name with the style in force there. Parsing starts from kBase, and the expected
 * runs are built by Style() and Text(), so a test spells out just what a tag changes. Text that
 * fails to parse as a tag must come back unchanged and in the base style.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

using engine::Color;
using engine::ParseRichText;
using engine::TextRun;
using engine::TextStyle;

namespace {

const TextStyle kBase{14.0f, Color::white, false, false};

// Without a tag colour the run stays white with tagColor unset; with one, the colour and the flag
// are set together.
TextStyle Style(float size, bool bold, const Color* tag = nullptr) {
    TextStyle s{size, Color::white, bold, false};
    if (tag) {
        s.color = *tag;
        s.tagColor = true;
    }
    return s;
}

TextRun Text(std::string text, TextStyle style) { return {std::move(text), style, false}; }

}  // namespace

TEST(RichText, NestedTagsGiveOneRunPerStyle) {
    const Color red{1, 0, 0, 1};
    // Style changes stack: "a" is bold 14, "b" bold 20, "c" bold 20 red, and the three closing
    // tags in a row bring "d" back to the base without leaving empty runs.
    auto runs = ParseRichText("<b>a<size=20>b<color=#FF0000>c</color></size></b>d", kBase);
    std::vector<TextRun> expected{Text("a", Style(14, true)), Text("b", Style(20, true)),
                                  Text("c", Style(20, true, &red)), Text("d", kBase)};
    EXPECT_EQ(runs, expected);
}

// What is not a tag we know is drawn exactly as written.
TEST(RichText, UnknownAndMalformedTagsStayText) {
    const char* cases[] = {"<i>x</i>", "<size=abc>x",     "<size=-3>x",   "<size=>x",  "</b>x",           "</color>x",
                           "a<b",      "<color=#12345>x", "<color=red>x", "<sprite>x", "<sprite name=>x", "a < b > c"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto runs = ParseRichText(text, kBase);
        // A rejected tag must not split the text around it, so even "a < b > c" stays a single
        // run.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].text, text);
        EXPECT_EQ(runs[0].style, kBase);
    }
    // A stray '<' before a real tag does not swallow it.
    auto runs = ParseRichText("1<2<b>x", kBase);
    std::vector<TextRun> expected{Text("1<2", kBase), Text("x", Style(14, true))};
    EXPECT_EQ(runs, expected);
}

// The tweak console closes the size and leaves the colour open.
TEST(RichText, ColourLeftOpenRunsToTheEnd) {
    const Color grey{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    auto runs = ParseRichText("<size=20>Name</size>\n<size=9><color=#808080>desc</size> more", kBase);
    // Size and colour unwind separately: the closing size tag returns " more" to 14 although the
    // colour opened after it is still active and keeps the run grey.
    std::vector<TextRun> expected{Text("Name", Style(20, false)), Text("\n", kBase),
                                  Text("desc", Style(9, false, &grey)), Text(" more", Style(14, false, &grey))};
    EXPECT_EQ(runs, expected);
}

TEST(RichText, ColourWithAlphaAndFractionalSize) {
    auto runs = ParseRichText("<size=15.75><color=#00FF0080>x", kBase);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FLOAT_EQ(runs[0].style.size, 15.75f);
    // The last two hex digits are alpha: 80 is 128 of 255, about 0.5.
    EXPECT_TRUE(engine::Approximately(runs[0].style.color, Color(0, 1, 0, 128 / 255.0f)));
}

TEST(RichText, SpriteTagsAreItemsOfTheirOwn) {
    auto runs = ParseRichText("a<sprite name=heart><size=30><sprite name=\"coin\">b", kBase);
    // The size tag makes no run of its own, yet its 30 applies to the coin and to "b" after it.
    // The sprite name is accepted with or without quotes.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], Text("a", kBase));
    EXPECT_TRUE(runs[1].sprite);
    EXPECT_EQ(runs[1].text, "heart");
    EXPECT_TRUE(runs[2].sprite);
    EXPECT_EQ(runs[2].text, "coin");
    EXPECT_FLOAT_EQ(runs[2].style.size, 30.0f);
    EXPECT_EQ(runs[3], Text("b", Style(30, false)));
}

TEST(RichText, ParsingOffKeepsTagsAsText) {
    auto runs = ParseRichText("<b>x</b>", kBase, false);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], Text("<b>x</b>", kBase));
    EXPECT_TRUE(ParseRichText("", kBase).empty());
}
