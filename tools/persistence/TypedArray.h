#pragma once
// The typed array encoding: how vectors, quaternions, colours and the
// persisted arrays are kept in one string entry of the stored settings.
//
// The entry's text is the Base64 (Base64.h) of a byte array whose byte 0 is
// the element type code. For the numeric codes the elements follow back to
// back, each its fields in order, every field 4 bytes little-endian whatever
// the host: IEEE 754 single precision for floats, two's complement for
// Int32. So n elements of f fields take 1 + 4·f·n bytes. Vector2 (1, −2)
// stored as a Float array is 00 | 00 00 80 3F | 00 00 00 C0, "AAAAgD8AAADA".
//
// Bool and String arrays have layouts of their own on the same codes and
// Base64 (EncodeBoolArray, EncodeStringArray below).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PellkinTools::PrefsProperty {

enum class TypedArrayCode : std::uint8_t {
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
};

// "Float", "Int32", "Bool", "String", "Vector2", "Vector3", "Quaternion",
// "Color": the name the wrong-code message gives.
std::string_view CodeName(TypedArrayCode code);

// Fields per element of a numeric code (1, 1, 2, 3, 4, 4); 0 for Bool and
// String, whose layouts are not field based.
int FieldsPerElement(TypedArrayCode code);

// The Base64 text of a numeric typed array: the code, then `fields` (every
// element's fields, element after element) as 4-byte little-endian words.
// The caller passes a multiple of the code's field count.
std::string EncodeNumericArray(TypedArrayCode code, std::span<const float> fields);
std::string EncodeNumericArray(TypedArrayCode code, std::span<const std::int32_t> fields);

// Decodes the text stored under `key` (named in the messages) as a numeric
// typed array of `code`, into its fields, element after element. Empty on
// failure, with one error logged:
//   "Corrupt preference file for " + key        when the text is not Base64
//                                               or its length after byte 0
//                                               is not whole elements (an
//                                               empty text included)
//   key + " is not a " + CodeName(code) + " array"   when byte 0 is another code
// The caller settles absent keys first: those read as empty, silently.
std::vector<float> DecodeFloatArray(std::string_view key, std::string_view text, TypedArrayCode code);
std::vector<std::int32_t> DecodeInt32Array(std::string_view key, std::string_view text, TypedArrayCode code);

// The corrupt-entry message, for the layouts that report it too.
void LogCorrupt(std::string_view key);

// --- bool arrays --------------------------------------------------------------------
// Base64 of: code 2 | the count n, 4 bytes little-endian signed | ceil(n/8)
// bytes of bits, element i being bit i mod 8 (least significant first) of
// byte i / 8, unused high bits 0. (true, false, true) is "AgMAAAAF".

// The most elements a read makes that the entry's bytes do not hold: a
// bool count past the stored bits, or an absent key's defaultSize
// (ArrayProperties.h). A hand-edited entry must not make a read allocate
// gigabytes. Far above any array a game keeps; arrays actually stored may be
// longer, since what they take is in the entry.
inline constexpr std::int32_t kMaxDeclaredCount = 1 << 20;

// The entry's text, or none (nothing to store) with one error logged when
// the count does not fit its 4 bytes, so the array could not be read back:
//   "Bool arrays cannot hold more than 2147483647 elements when setting " + key
std::optional<std::string> EncodeBoolArray(std::string_view key, const std::vector<bool>& values);

// Exactly n elements; those past the stored bits are false and stored bits
// past n are ignored. So every array EncodeBoolArray stores reads back.
// Empty on failure, with one error logged:
//   "Corrupt preference file for " + key    not Base64, fewer than 5 bytes, a
//                                           count below 0, or one above both
//                                           kMaxDeclaredCount and the stored
//                                           bits
//   key + " is not a boolean array"         byte 0 is not 2
std::vector<bool> DecodeBoolArray(std::string_view key, std::string_view text);

// --- string arrays ------------------------------------------------------------------
// The Base64 of [3, len0, len1, ...], then "|", then the strings back to back.
// Each len is one byte: the string's length in UTF-16 code units (a
// character beyond U+FFFF counts two), 0 to 255. The strings are UTF-8. So
// ("ab", "c") is "AwIB|abc" and the empty array "Aw==|".

// The entry's text, or none (nothing to store) with one error logged:
//   "Strings cannot be longer than 255 characters when setting " + key
//   "Strings must be valid UTF-8 when setting " + key
std::optional<std::string> EncodeStringArray(std::string_view key, std::span<const std::string> values);

// The strings; text after the last one is ignored. Empty on failure, with
// one error logged:
//   "Corrupt preference file for " + key    no "|", fewer than 4 characters
//                                           before it, not Base64, invalid
//                                           UTF-8, or the text ends (or a
//                                           length splits a character) before
//                                           a string is complete
//   key + " is not a string array"          byte 0 is not 3
// Linear in the text; what it allocates is in proportion to the text's size.
std::vector<std::string> DecodeStringArray(std::string_view key, std::string_view text);

}  // namespace PellkinTools::PrefsProperty
