/*
 * Checks the text form that numeric, bool and string arrays are saved in, byte by byte and back
 * again. Numeric and bool entries are Base64 over a type code followed by the data, while a string
 * entry keeps only its code and lengths in Base64 and puts the text itself after a bar. The layout
 * tests lean on the codec that the Base64 tests pin down: Bytes opens an entry for comparison, and
 * Text builds damaged entries from raw bytes. A refused array entry is judged by an empty result
 * together with exactly one captured log message.
 */
#include "tools/persistence/TypedArray.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tools/persistence/Base64.h"

namespace persistence_test {

using namespace PellkinTools::PrefsProperty;
using engine::LogCapture;
using engine::LogKind;

// A failed decode records a test failure and then yields an empty vector, so the caller's own
// comparison still runs instead of reading an optional that holds nothing.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    auto bytes = Base64Decode(text);
    EXPECT_TRUE(bytes) << text;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// Taking a vector lets a case pass a braced list such as {2, 10, 0, 0, 0, 0xFF} and so spell out
// an entry byte by byte, damaged ones included.
std::string Text(const std::vector<std::uint8_t>& bytes) { return Base64Encode(bytes); }

// Repeats a whole string, which the fill constructor of std::string can't do for a character of
// several bytes such as 😀. Zero or a negative n gives an empty string.
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Base64, MatchesTheStandardVectorsBothWays) {
    // Plain lengths 0 to 6 meet each remainder modulo 3 at least twice, so endings with no, one
    // and two padding characters all appear.
    const std::vector<std::pair<std::string, std::string>> cases = {
            {"", ""},
            {"f", "Zg=="},
            {"fo", "Zm8="},
            {"foo", "Zm9v"},
            {"foob", "Zm9vYg=="},
            {"fooba", "Zm9vYmE="},
            {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Base64Encode(bytes), encoded);
        EXPECT_EQ(Bytes(encoded), bytes) << encoded;
    }
    // Every byte value and both index-62/63 symbols.
    std::vector<std::uint8_t> all;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(Bytes(Base64Encode(all)), all);
    // The bits 11111011 11111111 split into 111110, 111111 and 1111 filled up with two zeros,
    // which are the values 62, 63 and 60, written as +, / and 8.
    EXPECT_EQ(Base64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    // Each byte sequence may have only one accepted spelling. Besides wrong padding, whitespace
    // and the URL alphabet, that rules out leftover bits that aren't zero: in "Zh==" the h is 33,
    // binary 100001, and its low four bits belong to no byte.
    for (std::string_view bad : {"Zg=", "Zg", "Z===", "====", "Zm=v", "Zm9v\n", " Zm9v", "Zm9$", "Zg==Zg==", "Zm9v-_AA",
                                 "Zh==", "Zm9=", "AAAAgD8AAAB="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(TypedArray, FloatFieldsAreLittleEndianSingles) {
    std::vector<float> v{1.0f, -2.0f};
    std::string text = EncodeNumericArray(TypedArrayCode::Float, v);
    EXPECT_EQ(text, "AAAAgD8AAADA");
    // The leading 0 is the Float code. 1.0f has the bits 0x3F800000, stored low byte first as 00
    // 00 80 3F, and -2.0f has 0xC0000000. Nine bytes in all make twelve characters with no
    // padding.
    EXPECT_EQ(Bytes(text), (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}));
    EXPECT_EQ(DecodeFloatArray("k", text, TypedArrayCode::Float), v);
}

TEST(TypedArray, Int32FieldsAreLittleEndianTwosComplement) {
    std::vector<std::int32_t> v{1, -2, INT32_MIN};
    std::string text = EncodeNumericArray(TypedArrayCode::Int32, v);
    // After the Int32 code 1 come four bytes for each value, low byte first: -2 is 0xFFFFFFFE and
    // so starts with FE, and INT32_MIN is 0x80000000 and so ends with 80.
    EXPECT_EQ(Bytes(text), (std::vector<std::uint8_t>{1, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}));
    EXPECT_EQ(DecodeInt32Array("k", text, TypedArrayCode::Int32), v);
}

TEST(TypedArray, OneByteArrayIsEmptyWithoutComplaint) {
    LogCapture log;
    std::string text = EncodeNumericArray(TypedArrayCode::Vector3, std::vector<float>{});
    // An empty array still stores its type code, here 5 for Vector3. That one byte is what
    // separates it from an entry with no bytes at all, which counts as corrupt.
    EXPECT_EQ(Bytes(text), std::vector<std::uint8_t>{5});
    EXPECT_TRUE(DecodeFloatArray("k", text, TypedArrayCode::Vector3).empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST(TypedArray, BadEntriesReadEmptyWithOneMessage) {
    struct Case {
        const char* what;
        std::string text;
        TypedArrayCode code;
        std::string message;
    };
    const std::string corrupt = "Corrupt preference file for hero";
    // What follows the code byte must be a whole number of elements before the code is compared.
    // The Float array read as Vector2 has 8 such bytes, one full Vector2, so it gets as far as the
    // type message. The same 8 bytes don't fill the 12 of a Vector3 and give the corrupt message.
    const std::vector<Case> cases = {
            {"an Int32 array read as Float", Text({1, 0, 0, 0, 0}), TypedArrayCode::Float, "hero is not a Float array"},
            {"a Float array read as Vector2", Text({0, 1, 2, 3, 4, 5, 6, 7, 8}), TypedArrayCode::Vector2,
             "hero is not a Vector2 array"},
            {"6 bytes", Text({0, 0, 0, 128, 63, 0}), TypedArrayCode::Float, corrupt},
            // The length is checked before the code, with the expected code's fields.
            {"a Vector2 element read as Vector3", Text({4, 0, 0, 0, 0, 0, 0, 0, 0}), TypedArrayCode::Vector3, corrupt},
            {"no bytes at all", "", TypedArrayCode::Float, corrupt},
            {"text that is not Base64", "AAAAgD8AAADA!", TypedArrayCode::Float, corrupt},
            {"Base64 missing its padding", "AAAAgD8AAAA", TypedArrayCode::Float, corrupt},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the messages of earlier cases out of the count.
        LogCapture log;
        EXPECT_TRUE(DecodeFloatArray("hero", c.text, c.code).empty()) << c.what;
        // This has to be an ASSERT: with no entry logged, the Entries()[0] below would read past
        // the end.
        ASSERT_EQ(log.Entries().size(), 1u) << c.what;
        EXPECT_EQ(log.Entries()[0].kind, LogKind::Error) << c.what;
        EXPECT_EQ(log.Entries()[0].text, c.message) << c.what;
    }
}

TEST(BoolArray, PacksBitsLeastSignificantFirstAfterTheCount) {
    // The bytes are 2 for the code, 3 0 0 0 for the count, low byte first, and 5 for the bits:
    // elements 0 and 2 set 1 + 4.
    EXPECT_EQ(EncodeBoolArray("k", {true, false, true}), "AgMAAAAF");
    // value_or turns a refusal into an empty string, which decodes to no bytes and so can't match
    // the five expected here.
    EXPECT_EQ(Bytes(EncodeBoolArray("k", {}).value_or("")), (std::vector<std::uint8_t>{2, 0, 0, 0, 0}));
    // Past the bound on declared counts too: the stored bits hold them.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 100u, (1u << 20) + 1, 3u << 20}) {
        std::vector<bool> v(n);
        // This is true at every third index. A period of 3 doesn't line up with the 8 bits of a
        // byte, so neighbouring full bytes differ and a shifted or swapped one shows up.
        for (std::size_t i = 0; i < n; ++i) v[i] = (i * 7) % 3 == 0;
        LogCapture log;
        EXPECT_EQ(DecodeBoolArray("k", EncodeBoolArray("k", v).value_or("")), v) << n;
        EXPECT_TRUE(log.Entries().empty()) << n;
    }
    LogCapture log;
    // A count past the stored bits reads as many elements, the extra ones
    // false; stored bits past the count are ignored.
    EXPECT_EQ(DecodeBoolArray("k", Text({2, 10, 0, 0, 0, 0xFF})),
              (std::vector<bool>{true, true, true, true, true, true, true, true, false, false}));
    EXPECT_EQ(DecodeBoolArray("k", Text({2, 2, 0, 0, 0, 0xFF, 0xFF})), (std::vector<bool>{true, true}));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(StringArray, LengthBytesThenBarThenTheStrings) {
    const std::vector<std::string> ab{"ab", "c"};
    // "AwIB" holds the bytes 3, 2, 1: the string array code, then one length for each string. The
    // text after the bar has no separators, so the lengths alone divide it.
    EXPECT_EQ(EncodeStringArray("k", ab), "AwIB|abc");
    EXPECT_EQ(EncodeStringArray("k", std::vector<std::string>{}), "Aw==|");
    EXPECT_TRUE(DecodeStringArray("k", "Aw==|").empty());
    EXPECT_EQ(DecodeStringArray("k", "AwIB|abc and what follows is ignored"), ab);

    // Lengths count UTF-16 units: "é" is one, "😀" (beyond U+FFFF) two.
    const std::vector<std::string> mixed{"a|b", "", "é😀", std::string(255, 'x'), std::string(85, '\x7f')};
    std::optional<std::string> text = EncodeStringArray("k", mixed);
    ASSERT_TRUE(text);
    // Cutting at the first bar is enough even though "a|b" contains one, because Base64 has no bar
    // among its symbols. Each length must fit one byte, which is why 255 is the longest string
    // allowed.
    EXPECT_EQ(Bytes(text->substr(0, text->find('|'))), (std::vector<std::uint8_t>{3, 3, 0, 3, 255, 85}));
    EXPECT_EQ(DecodeStringArray("k", *text), mixed);

    struct Refused {
        std::vector<std::string> values;
        std::string message;
    };
    // The second case has 128 + 64 = 192 characters but 128 + 64 * 2 = 256 UTF-16 units, one too
    // many, so counting characters would wrongly let it through. In the third, \xC3 opens a
    // two-byte sequence that never finishes.
    const std::vector<Refused> refused = {
            {{"ok", std::string(256, 'x')}, "Strings cannot be longer than 255 characters when setting k"},
            {{std::string(128, 'a') + Repeat("😀", 64)}, "Strings cannot be longer than 255 characters when setting k"},
            {{"ok", "\xC3"}, "Strings must be valid UTF-8 when setting k"},
    };
    for (const Refused& r : refused) {
        LogCapture log;
        // Encoding refuses the whole array for one bad string, even when a good one such as "ok"
        // comes before it.
        EXPECT_FALSE(EncodeStringArray("k", r.values));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text, r.message);
    }
}

// Entries a hand edit, a bad disk or a hostile file could leave: each reads
// empty with its one message, and none makes the read allocate by what it
// declares.
TEST(PersistedArrayLayouts, HostileEntriesReadEmptyWithOneMessage) {
    enum Layout { kBool, kString };
    struct Case {
        const char* what;
        Layout layout;
        std::string text;
        std::string message;
    };
    const std::string corrupt = "Corrupt preference file for k";
    // Builds a bool entry that declares w elements, low byte first, and stores no bits for them.
    auto word = [](std::uint32_t w) {
        return std::vector<std::uint8_t>{2, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                         static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
    };
    // The string cases fail in stages: finding the bar, decoding the lengths, checking the code,
    // then cutting the text. A length that would take one unit of 😀, which has two, is refused
    // rather than rounded.
    const std::vector<Case> cases = {
            {"empty bool entry", kBool, "", corrupt},
            {"four bytes", kBool, Text({2, 3, 0, 0}), corrupt},
            {"bool entry that is not Base64", kBool, "AgMAAAAF!", corrupt},
            {"bool entry with bad padding bits", kBool, "AgMAAAAFAB==", corrupt},
            {"Float code read as bools", kBool, Text({0, 3, 0, 0, 0, 5}), "k is not a boolean array"},
            {"negative count", kBool, Text(word(0xFFFFFFFF)), corrupt},
            {"count of 2^31 - 1", kBool, Text(word(0x7FFFFFFF)), corrupt},
            {"count one past the bound", kBool, Text(word(kMaxDeclaredCount + 1)), corrupt},
            {"count past the bound and one past the stored bits", kBool,
             [&] {
                 // A count above the bound is accepted only if the stored bits cover it. With a
                 // bound divisible by 8, the bytes added below hold kMaxDeclaredCount + 8 bits,
                 // one fewer than the count declared here.
                 std::vector<std::uint8_t> bytes = word(kMaxDeclaredCount + 9);
                 bytes.resize(bytes.size() + kMaxDeclaredCount / 8 + 1, 0xFF);
                 return Text(bytes);
             }(),
             corrupt},
            {"no bar", kString, "AwIBabc", corrupt},
            {"three characters before the bar", kString, "Aw=|", corrupt},
            {"lengths that are not Base64", kString, "Aw!=|x", corrupt},
            {"padding only", kString, "====|", corrupt},
            {"Int32 code read as strings", kString, Text({1, 1}) + "|a", "k is not a string array"},
            {"text ends inside a string", kString, Text({3, 2}) + "|a", corrupt},
            {"text ends before a string", kString, Text({3, 1, 1}) + "|a", corrupt},
            {"invalid UTF-8", kString, Text({3, 1}) + "|\xFF", corrupt},
            {"an overlong encoding", kString, Text({3, 1}) + "|\xC0\xAF", corrupt},
            {"a lone surrogate", kString, Text({3, 1}) + "|\xED\xA0\x80", corrupt},
            {"a length that splits a pair", kString, Text({3, 1}) + "|😀", corrupt},
            {"255 declared, 1 there", kString, Text({3, 255}) + "|a", corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        if (c.layout == kBool)
            EXPECT_TRUE(DecodeBoolArray("k", c.text).empty());
        else
            EXPECT_TRUE(DecodeStringArray("k", c.text).empty());
        // The ASSERT leaves the test before Entries()[0] could be read from an empty list, and the
        // trace above names the case that stopped it.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].kind, LogKind::Error);
        EXPECT_EQ(log.Entries()[0].text, c.message);
    }
}

}  // namespace persistence_test
