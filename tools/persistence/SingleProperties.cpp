#include "tools/persistence/SingleProperties.h"

#include <array>
#include <optional>

#include "engine/storage/StoredSettings.h"
#include "tools/persistence/TypedArray.h"

namespace PellkinTools::PrefsProperty {
namespace {

engine::StoredSettings& Store() { return engine::StoredSettings::Shared(); }

// The first N floats of the Float array under key; none when the key is
// absent (the caller's default applies), the fallback when the entry holds
// fewer than N elements or cannot be read.
template <std::size_t N>
std::optional<std::array<float, N>> ReadFloats(const std::string& key, const std::array<float, N>& fallback) {
    // One lookup answers both "is it there" and "what does it hold".
    std::optional<engine::StoredSettings::Entry> entry = Store().Find(key);
    if (!entry) return std::nullopt;
    // An entry of another kind reads as the store's default for a string
    // read, the empty text, which the decoder reports as corrupt.
    std::string_view text = entry->kind == engine::SettingKind::String ? std::string_view(entry->stringValue) : "";
    std::vector<float> fields = DecodeFloatArray(key, text, TypedArrayCode::Float);
    if (fields.size() < N) return fallback;
    std::array<float, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = fields[i];
    return out;
}

template <std::size_t N>
void WriteFloats(const std::string& key, const std::array<float, N>& fields) {
    Store().SetString(key, EncodeNumericArray(TypedArrayCode::Float, fields));
}

std::int32_t LowHalf(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
std::int32_t HighHalf(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
}

}  // namespace

// --- native entries ---

std::int32_t Int::PPGet() const { return Store().GetInt(key, defaultValue); }
void Int::PPSet(std::int32_t value) { Store().SetInt(key, value); }

float Float::PPGet() const { return Store().GetFloat(key, defaultValue); }
void Float::PPSet(float value) { Store().SetFloat(key, value); }

std::string String::PPGet() const { return Store().GetString(key, defaultValue); }
void String::PPSet(std::string value) { Store().SetString(key, value); }

bool Bool::PPGet() const {
    // The default is passed through as 1 or 0, so an absent key gives it
    // back and any stored number but 1 reads false.
    return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}
void Bool::PPSet(bool value) { Store().SetInt(key, value ? 1 : 0); }

std::int64_t Long::PPGet() const {
    std::uint32_t low = static_cast<std::uint32_t>(Store().GetInt(LowKey(), LowHalf(defaultValue)));
    std::uint32_t high = static_cast<std::uint32_t>(Store().GetInt(HighKey(), HighHalf(defaultValue)));
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}
void Long::PPSet(std::int64_t value) {
    Store().SetInt(LowKey(), LowHalf(value));
    Store().SetInt(HighKey(), HighHalf(value));
}

// --- typed arrays ---

engine::Vector2 Vector2::PPGet() const {
    auto f = ReadFloats<2>(key, {0, 0});
    return f ? engine::Vector2((*f)[0], (*f)[1]) : defaultValue;
}
void Vector2::PPSet(engine::Vector2 v) { WriteFloats<2>(key, {v.x, v.y}); }

engine::Vector3 Vector3::PPGet() const {
    auto f = ReadFloats<3>(key, {0, 0, 0});
    return f ? engine::Vector3((*f)[0], (*f)[1], (*f)[2]) : defaultValue;
}
void Vector3::PPSet(engine::Vector3 v) { WriteFloats<3>(key, {v.x, v.y, v.z}); }

engine::Quaternion Quaternion::PPGet() const {
    auto f = ReadFloats<4>(key, {0, 0, 0, 1});
    return f ? engine::Quaternion((*f)[0], (*f)[1], (*f)[2], (*f)[3]) : defaultValue;
}
void Quaternion::PPSet(engine::Quaternion q) { WriteFloats<4>(key, {q.x, q.y, q.z, q.w}); }

engine::Color Color::PPGet() const {
    auto f = ReadFloats<4>(key, {0, 0, 0, 0});
    return f ? engine::Color((*f)[0], (*f)[1], (*f)[2], (*f)[3]) : defaultValue;
}
void Color::PPSet(engine::Color c) { WriteFloats<4>(key, {c.r, c.g, c.b, c.a}); }

// --- reflection ---

TOLM_REFLECT_RECORD(Int, "PellkinTools.PrefsProperty.Int") {
    r.Field<&Int::key>("key");
    r.Field<&Int::defaultValue>("defaultValue");
}
TOLM_REFLECT_RECORD(Float, "PellkinTools.PrefsProperty.Float") {
    r.Field<&Float::key>("key");
    r.Field<&Float::defaultValue>("defaultValue");
}
TOLM_REFLECT_RECORD(String, "PellkinTools.PrefsProperty.String") {
    r.Field<&String::key>("key");
    r.Field<&String::defaultValue>("defaultValue");
}
TOLM_REFLECT_RECORD(Bool, "PellkinTools.PrefsProperty.Bool") {
    r.Field<&Bool::key>("key");
    r.Field<&Bool::defaultValue>("defaultValue");
}
TOLM_REFLECT_RECORD(Long, "PellkinTools.PrefsProperty.Long") {
    r.Field<&Long::key>("key");
    r.Field<&Long::defaultValue>("defaultValue");
}
TOLM_REFLECT_RECORD(Vector2, "PellkinTools.PrefsProperty.Vector2") {
    r.Field<&Vector2::key>("key");
    r.Field<&Vector2::defaultValue>("defaultValue");
}
TOLM_REFLECT_RECORD(Vector3, "PellkinTools.PrefsProperty.Vector3") {
    r.Field<&Vector3::key>("key");
    r.Field<&Vector3::defaultValue>("defaultValue");
}
TOLM_REFLECT_RECORD(Quaternion, "PellkinTools.PrefsProperty.Quaternion") {
    r.Field<&Quaternion::key>("key");
    r.Field<&Quaternion::defaultValue>("defaultValue");
}
TOLM_REFLECT_RECORD(Color, "PellkinTools.PrefsProperty.Color") {
    r.Field<&Color::key>("key");
    r.Field<&Color::defaultValue>("defaultValue");
}

}  // namespace PellkinTools::PrefsProperty
