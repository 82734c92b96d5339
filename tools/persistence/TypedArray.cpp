#include "tools/persistence/TypedArray.h"

#include <bit>
#include <optional>

#include "engine/core/Log.h"
#include "tools/persistence/Base64.h"

namespace PellkinTools::PrefsProperty {
namespace {

// Words are assembled byte by byte, never copied as host integers, so the
// stored bytes are little-endian on every host.
void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word >> 16));
    bytes.push_back(static_cast<std::uint8_t>(word >> 24));
}

std::uint32_t GetWord(const std::uint8_t* at) {
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
           (std::uint32_t(at[3]) << 24);
}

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
    int perElement = FieldsPerElement(code);
    std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(text);
    // Text that is not Base64 at all is as unreadable as a truncated array,
    // so it gets the same message and the same empty result.
    if (!bytes || bytes->empty() || perElement == 0 || (bytes->size() - 1) % (4 * perElement) != 0) {
        LogCorrupt(key);
        return fields;
    }
    if ((*bytes)[0] != static_cast<std::uint8_t>(code)) {
        engine::Log::Error(std::string(key) + " is not a " + std::string(CodeName(code)) + " array");
        return fields;
    }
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

}  // namespace PellkinTools::PrefsProperty
