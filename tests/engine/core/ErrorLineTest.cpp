/*
 * Checks that ErrorLine turns any text into one line of valid UTF-8 no longer than
 * kMaxErrorLineBytes. Short inputs are compared with their exact results. Long ones are checked by
 * their properties: size, start, end, the mark at the cut, and IsUtf8 as a judge that shares no
 * code with ErrorLine.
 */
#include "engine/core/ErrorLine.h"

#include <gtest/gtest.h>
#include <string>

using engine::ErrorLine;
using engine::kMaxErrorLineBytes;

namespace {

// Whether the text is valid UTF-8 (what a JSON report accepts).
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot start a character: a continuation byte, or 0xC0 and
        // 0xC1, which could only start an overlong form.
        std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

TEST(ErrorLine, LeavesAPlainLineAsItWasAndMakesAnyOtherOneLineOfValidText) {
    struct Case {
        std::string text, line;
    };
    // Each bad byte gets its own U+FFFD, so ED A0 80 gives three. The text with a NUL passes its
    // length, 3 + 1 + 4 = 8, or the string would end at the NUL.
    const Case cases[] = {
            {"t.json: /events/0/button: expected a button from 0 to 2",
             "t.json: /events/0/button: expected a button from 0 to 2"},
            {"héllo → ✓ 😀", "héllo → ✓ 😀"},
            {"a\nb\r\tc", "a\\nb\\r\\tc"},
            {std::string("nul\0here", 8), "nul\\u0000here"},
            {"esc\x1b", "esc\\u001b"},
            {"cut \xC3", "cut \xEF\xBF\xBD"},                // a character cut short
            {"stray \x80 byte", "stray \xEF\xBF\xBD byte"},  // a lone continuation byte
            {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
            {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorLine(c.text), c.line) << c.text;
}

TEST(ErrorLine, ALongTextKeepsItsStartAndEndWithinTheBoundAndNeverSplitsACharacter) {
    // Two-, three- and four-byte characters at every alignment against the cut.
    for (const std::string filler : {"é", "€", "😀", "a", "\n"}) {
        for (std::size_t pad = 0; pad < 4; ++pad) {
            const std::string text = "file.json: " + std::string(pad, 'x');
            std::string middle;
            while (middle.size() < 200'000) middle += filler;
            const std::string line = ErrorLine(text + middle + ": the message");
            SCOPED_TRACE(filler + " " + std::to_string(pad));
            EXPECT_LE(line.size(), kMaxErrorLineBytes);
            // At most seven bytes may stay unused, which leaves room for whole characters dropped
            // on either side of the cut.
            EXPECT_GT(line.size(), kMaxErrorLineBytes - 8) << "the room is used";
            EXPECT_TRUE(IsUtf8(line));
            EXPECT_EQ(line.find('\n'), std::string::npos);
            EXPECT_EQ(line.rfind("file.json: ", 0), 0u) << line;
            EXPECT_TRUE(line.ends_with(": the message")) << line;
            EXPECT_NE(line.find("…"), std::string::npos);
        }
    }
    // Just over the bound, the start and the end do not overlap.
    std::string over;
    // Stops at exactly kMaxErrorLineBytes + 1 bytes, the shortest text that has to be cut.
    for (int i = 0; over.size() <= kMaxErrorLineBytes; ++i) over += std::to_string(i % 10);
    const std::string line = ErrorLine(over);
    EXPECT_EQ(line.substr(0, 10), over.substr(0, 10));
    EXPECT_TRUE(line.ends_with(over.substr(over.size() - 10)));
    EXPECT_LE(line.size(), kMaxErrorLineBytes);
}
