/*
 * Converts arrays of numbers, bools and strings to and from the text of one settings entry.
 * Numeric and bool arrays become a type code byte followed by their data, all in Base64; string
 * arrays put the code and the lengths in Base64 and append the strings as plain text after a '|'.
 * The decoders check the shape and the code byte before reading elements, and on bad input log an
 * error naming the key and return an empty array. An empty result alone therefore does not tell a
 * caller whether the entry was empty or unreadable.
 */
#include "tools/persistence/TypedArray.h"

#include <bit>
#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "tools/persistence/Base64.h"

namespace PellkinTools::PrefsProperty {
namespace {

// Words are assembled byte by byte, never copied as host integers, so the
// stored bytes are little-endian on every host.
void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    // The cast keeps the low eight bits, so 1.0f (0x3F800000) is stored as 00 00 80 3F.
    bytes.push_back(static_cast<std::uint8_t>(word));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word >> 16));
    bytes.push_back(static_cast<std::uint8_t>(word >> 24));
}

// Reads four bytes with no bounds check, so callers must have checked the size. Each byte is
// widened to unsigned before the shift, because a promoted signed int could be shifted into its
// sign bit.
std::uint32_t GetWord(const std::uint8_t* at) {
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
           (std::uint32_t(at[3]) << 24);
}

// Takes a flat run of fields, so two Vector3 values arrive as six floats. Callers must pass whole
// elements, since Decode rejects a partial one. The bit cast keeps the exact pattern, including
// NaN and negative zero.
template <class Field>
std::string Encode(TypedArrayCode code, std::span<const Field> fields) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(1 + 4 * fields.size());
    bytes.push_back(static_cast<std::uint8_t>(code));
    for (Field f : fields) PutWord(bytes, std::bit_cast<std::uint32_t>(f));
    return Base64Encode(bytes);
}

template <class Field>
std::vector<Field> Decode(std::string_view key, std::string_view text, TypedArrayCode code) {
    std::vector<Field> fields;
    // Zero for Bool and String, which are not plain words. The check below tests for zero before
    // using it as a divisor, and for empty bytes before subtracting one from the size. A Vector3
    // element takes 12 bytes, so 25 bytes pass as two elements and 21 fail.
    int perElement = FieldsPerElement(code);
    std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(text);
    // Text that is not Base64 at all is as unreadable as a truncated array,
    // so it gets the same message and the same empty result.
    if (!bytes || bytes->empty() || perElement == 0 || (bytes->size() - 1) % (4 * perElement) != 0) {
        LogCorrupt(key);
        return fields;
    }
    // Only this byte tells apart types of equal size, such as Quaternion and Color. A wrong type
    // whose size does not fit was already reported as corrupt above.
    if ((*bytes)[0] != static_cast<std::uint8_t>(code)) {
        engine::Log::Error(std::string(key) + " is not a " + std::string(CodeName(code)) + " array");
        return fields;
    }
    // Counts fields, not elements: two Vector3 values give 6. A lone code byte gives 0, a valid
    // empty array with nothing logged.
    std::size_t count = (bytes->size() - 1) / 4;
    fields.reserve(count);
    for (std::size_t i = 0; i < count; ++i) fields.push_back(std::bit_cast<Field>(GetWord(bytes->data() + 1 + 4 * i)));
    return fields;
}

}  // namespace

std::string_view CodeName(TypedArrayCode code) {
    switch (code) {
    case TypedArrayCode::Float:
        return "Float";
    case TypedArrayCode::Int32:
        return "Int32";
    case TypedArrayCode::Bool:
        return "Bool";
    case TypedArrayCode::String:
        return "String";
    case TypedArrayCode::Vector2:
        return "Vector2";
    case TypedArrayCode::Vector3:
        return "Vector3";
    case TypedArrayCode::Quaternion:
        return "Quaternion";
    case TypedArrayCode::Color:
        return "Color";
    }
    // Reached only by a value outside the enumerators.
    return "Unknown";
}

int FieldsPerElement(TypedArrayCode code) {
    switch (code) {
    case TypedArrayCode::Float:
    case TypedArrayCode::Int32:
        return 1;
    case TypedArrayCode::Vector2:
        return 2;
    case TypedArrayCode::Vector3:
        return 3;
    case TypedArrayCode::Quaternion:
    case TypedArrayCode::Color:
        return 4;
    // Bools are packed as bits and strings vary in length, so neither has a fixed field count.
    case TypedArrayCode::Bool:
    case TypedArrayCode::String:
        return 0;
    }
    return 0;
}

std::string EncodeNumericArray(TypedArrayCode code, std::span<const float> fields) { return Encode(code, fields); }

std::string EncodeNumericArray(TypedArrayCode code, std::span<const std::int32_t> fields) {
    return Encode(code, fields);
}

std::vector<float> DecodeFloatArray(std::string_view key, std::string_view text, TypedArrayCode code) {
    return Decode<float>(key, text, code);
}

std::vector<std::int32_t> DecodeInt32Array(std::string_view key, std::string_view text, TypedArrayCode code) {
    return Decode<std::int32_t>(key, text, code);
}

void LogCorrupt(std::string_view key) { engine::Log::Error("Corrupt preference file for " + std::string(key)); }

// --- bool arrays ---------------------------------------------------------------------

std::optional<std::string> EncodeBoolArray(std::string_view key, const std::vector<bool>& values) {
    // The count is read back as a signed 32-bit number, so a larger one would turn negative and be
    // rejected.
    constexpr auto kMaxCount = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (values.size() > kMaxCount) {
        engine::Log::Error("Bool arrays cannot hold more than " + std::to_string(kMaxCount) +
                           " elements when setting " + std::string(key));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // One code byte, four count bytes, then the bits rounded up to whole bytes: ten bools take 5 +
    // 2 = 7.
    bytes.reserve(5 + (values.size() + 7) / 8);
    bytes.push_back(static_cast<std::uint8_t>(TypedArrayCode::Bool));
    PutWord(bytes, static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each group of eight starts from a zero byte, so only true values need writing. The
        // lowest bit comes first: true, false, true gives 5.
        if (i % 8 == 0) bytes.push_back(0);
        if (values[i]) bytes.back() = static_cast<std::uint8_t>(bytes.back() | (1u << (i % 8)));
    }
    return Base64Encode(bytes);
}

std::vector<bool> DecodeBoolArray(std::string_view key, std::string_view text) {
    std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(text);
    // Five bytes are the code and the count, which is a complete empty array. This check also
    // keeps the subtraction of 5 below from wrapping.
    if (!bytes || bytes->size() < 5) {
        LogCorrupt(key);
        return {};
    }
    if ((*bytes)[0] != static_cast<std::uint8_t>(TypedArrayCode::Bool)) {
        engine::Log::Error(std::string(key) + " is not a boolean array");
        return {};
    }
    const auto count = static_cast<std::int32_t>(GetWord(bytes->data() + 1));
    const std::size_t stored = bytes->size() - 5;
    // A count the stored bits hold costs no more than the entry itself.
    if (count < 0 || (count > kMaxDeclaredCount && static_cast<std::size_t>(count) > 8 * stored)) {
        LogCorrupt(key);
        return {};
    }
    // A count up to kMaxDeclaredCount is accepted even when the data is short, and elements past
    // the stored bits stay false. With one data byte, index 8 onward is false. Larger counts must
    // be backed by data, which limits what a short entry can allocate.
    std::vector<bool> values(static_cast<std::size_t>(count), false);
    for (std::size_t i = 0; i < values.size() && i / 8 < stored; ++i) values[i] = ((*bytes)[5 + i / 8] >> (i % 8)) & 1u;
    return values;
}

// --- string arrays -----------------------------------------------------------------

namespace {

// The length in bytes of the UTF-8 sequence at the start of `text` and the
// UTF-16 code units it stands for; {0, 0} when it is not a valid sequence
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF
// or cut short).
struct Utf8Step {
    std::size_t bytes = 0;
    int units = 0;
};

// The text must not be empty, as the first byte is read unchecked; both callers test for that.
Utf8Step NextCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Tests the bound before reading, so the range checks on byte(1) are safe once this has
    // passed.
    const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return {1, 1};
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? Utf8Step{2, 1} : Utf8Step{};
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return {};
        if (b0 == 0xE0 && byte(1) < 0xA0) return {};   // overlong
        if (b0 == 0xED && byte(1) >= 0xA0) return {};  // a surrogate
        return {3, 1};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return {};
        if (b0 == 0xF0 && byte(1) < 0x90) return {};   // overlong
        if (b0 == 0xF4 && byte(1) >= 0x90) return {};  // beyond U+10FFFF
        // Characters above U+FFFF take a surrogate pair in UTF-16, hence two units.
        return {4, 2};
    }
    return {};
}

// UTF-16 code units of a UTF-8 string, or -1 when it is not valid UTF-8.
long Utf16Length(std::string_view text) {
    long units = 0;
    while (!text.empty()) {
        Utf8Step step = NextCharacter(text);
        // A zero step must end the loop, which would otherwise never advance.
        if (step.bytes == 0) return -1;
        units += step.units;
        text.remove_prefix(step.bytes);
    }
    return units;
}

}  // namespace

std::optional<std::string> EncodeStringArray(std::string_view key, std::span<const std::string> values) {
    std::vector<std::uint8_t> lengths;
    lengths.reserve(1 + values.size());
    lengths.push_back(static_cast<std::uint8_t>(TypedArrayCode::String));
    std::size_t total = 0;
    for (const std::string& value : values) {
        long units = Utf16Length(value);
        if (units < 0) {
            engine::Log::Error("Strings must be valid UTF-8 when setting " + std::string(key));
            return std::nullopt;
        }
        // Each length is stored in one byte. The limit counts UTF-16 units, so 127 characters
        // above U+FFFF fit (254) and 128 do not.
        if (units > 255) {
            engine::Log::Error("Strings cannot be longer than 255 characters when setting " + std::string(key));
            return std::nullopt;
        }
        lengths.push_back(static_cast<std::uint8_t>(units));
        total += value.size();
    }
    std::string text = Base64Encode(lengths);
    text.reserve(text.size() + 1 + total);
    // Base64 has no '|', so the first one is the separator even when the strings contain more.
    text += '|';
    for (const std::string& value : values) text += value;
    return text;
}

std::vector<std::string> DecodeStringArray(std::string_view key, std::string_view text) {
    const std::size_t bar = text.find('|');
    // Even the code byte alone takes four characters of padded Base64.
    if (bar == std::string_view::npos || bar < 4) {
        LogCorrupt(key);
        return {};
    }
    std::optional<std::vector<std::uint8_t>> lengths = Base64Decode(text.substr(0, bar));
    if (!lengths || lengths->empty()) {
        LogCorrupt(key);
        return {};
    }
    if ((*lengths)[0] != static_cast<std::uint8_t>(TypedArrayCode::String)) {
        engine::Log::Error(std::string(key) + " is not a string array");
        return {};
    }
    std::string_view rest = text.substr(bar + 1);
    std::vector<std::string> values;
    values.reserve(lengths->size() - 1);
    // Strings are cut from the front of `rest` in order, so each start depends on all earlier
    // lengths. Text left after the last one is ignored.
    for (std::size_t i = 1; i < lengths->size(); ++i) {
        std::size_t bytes = 0;
        // Walks characters until their units reach the stored length, then cuts by bytes. Length 3
        // over a two-byte character and a four-byte one counts 1 + 2 units and takes 6 bytes.
        // Length 0 reads nothing.
        for (int units = 0; units < (*lengths)[i];) {
            // Ends early, is not UTF-8, or the length would split a pair.
            Utf8Step step = bytes < rest.size() ? NextCharacter(rest.substr(bytes)) : Utf8Step{};
            if (step.bytes == 0 || units + step.units > (*lengths)[i]) {
                LogCorrupt(key);
                // One bad string discards the whole array, including those already read.
                return {};
            }
            units += step.units;
            bytes += step.bytes;
        }
        values.emplace_back(rest.substr(0, bytes));
        rest.remove_prefix(bytes);
    }
    return values;
}

}  // namespace PellkinTools::PrefsProperty
