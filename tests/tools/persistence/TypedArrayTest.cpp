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

std::vector<std::uint8_t> Bytes(std::string_view text) {
    auto bytes = Base64Decode(text);
    EXPECT_TRUE(bytes) << text;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return Base64Encode(bytes); }

TEST(Base64, MatchesTheStandardVectorsBothWays) {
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
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(Bytes(Base64Encode(all)), all);
    EXPECT_EQ(Base64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    for (std::string_view bad :
         {"Zg=", "Zg", "Z===", "====", "Zm=v", "Zm9v\n", " Zm9v", "Zm9$", "Zg==Zg==", "Zm9v-_AA"})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(TypedArray, FloatFieldsAreLittleEndianSingles) {
    std::vector<float> v{1.0f, -2.0f};
    std::string text = EncodeNumericArray(TypedArrayCode::Float, v);
    EXPECT_EQ(text, "AAAAgD8AAADA");
    EXPECT_EQ(Bytes(text), (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}));
    EXPECT_EQ(DecodeFloatArray("k", text, TypedArrayCode::Float), v);
}

TEST(TypedArray, Int32FieldsAreLittleEndianTwosComplement) {
    std::vector<std::int32_t> v{1, -2, INT32_MIN};
    std::string text = EncodeNumericArray(TypedArrayCode::Int32, v);
    EXPECT_EQ(Bytes(text), (std::vector<std::uint8_t>{1, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}));
    EXPECT_EQ(DecodeInt32Array("k", text, TypedArrayCode::Int32), v);
}

TEST(TypedArray, OneByteArrayIsEmptyWithoutComplaint) {
    LogCapture log;
    std::string text = EncodeNumericArray(TypedArrayCode::Vector3, std::vector<float>{});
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
        LogCapture log;
        EXPECT_TRUE(DecodeFloatArray("hero", c.text, c.code).empty()) << c.what;
        ASSERT_EQ(log.Entries().size(), 1u) << c.what;
        EXPECT_EQ(log.Entries()[0].kind, LogKind::Error) << c.what;
        EXPECT_EQ(log.Entries()[0].text, c.message) << c.what;
    }
}

}  // namespace persistence_test
