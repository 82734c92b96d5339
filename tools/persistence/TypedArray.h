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
// Bool and String arrays have layouts of their own, built on the same codes
// and Base64 helpers by the persisted arrays.

#include <cstdint>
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

}  // namespace PellkinTools::PrefsProperty
