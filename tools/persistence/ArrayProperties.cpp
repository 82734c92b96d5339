/*
 * Reads and writes whole arrays as single text entries in the shared settings store. A read
 * fetches the text, falls back to the default array when the key is absent, and otherwise hands
 * the text to the decoder for the array's layout. Numeric classes pass through a flat list of ints
 * or floats, with Fields describing how an element is split and rebuilt; bool and string arrays go
 * straight to their own codecs. Writes take the reverse path and replace the entry's text.
 */
#include "tools/persistence/ArrayProperties.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/content/FieldCheck.h"
#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"
#include "tools/persistence/TypedArray.h"

namespace PellkinTools::PrefsProperty {

// Both bounds are allowed, and 0 passes without a log. DefaultArray relies on this check before
// its cast to size_t, where -1 would become the largest possible count.
bool detail::CheckDefaultSize(const std::string& key, std::int32_t size) {
    if (size >= 0 && size <= kMaxDeclaredCount) return true;
    engine::Log::Error("The default size " + std::to_string(size) + " of " + key + " is outside 0 to " +
                       std::to_string(kMaxDeclaredCount) + "; reading it as an empty array");
    return false;
}

namespace {

engine::StoredSettings& Store() { return engine::StoredSettings::Shared(); }

// The text under key, or none when the key is absent. An entry of another
// kind reads as the empty text, as a string read of it would, which every
// layout's decoder reports as corrupt: the key is there, so its array is
// unreadable rather than defaulted.
std::optional<std::string> ReadText(const std::string& key) {
    std::optional<engine::StoredSettings::Entry> entry = Store().Find(key);
    if (!entry) return std::nullopt;
    if (entry->kind != engine::SettingKind::String) return std::string();
    return std::move(entry->stringValue);
}

// How one element of a numeric class maps to its fields.
template <class T>
struct Fields;

// In each specialisation Put must append exactly FieldsPerElement(kCode) fields in the order Make
// reads them back, or elements would be regrouped wrongly on the next read. Make does not check
// its pointer, so the caller must have that many fields left.
template <>
struct Fields<std::int32_t> {
    using Field = std::int32_t;
    static constexpr TypedArrayCode kCode = TypedArrayCode::Int32;
    static void Put(std::vector<Field>& out, std::int32_t v) { out.push_back(v); }
    static std::int32_t Make(const Field* f) { return f[0]; }
};
template <>
struct Fields<float> {
    using Field = float;
    static constexpr TypedArrayCode kCode = TypedArrayCode::Float;
    static void Put(std::vector<Field>& out, float v) { out.push_back(v); }
    static float Make(const Field* f) { return f[0]; }
};
template <>
struct Fields<engine::Vector2> {
    using Field = float;
    static constexpr TypedArrayCode kCode = TypedArrayCode::Vector2;
    // Flattening {1, 2} and {3, 4} gives 1, 2, 3, 4; Make at offset 2 then rebuilds {3, 4}.
    static void Put(std::vector<Field>& out, engine::Vector2 v) { out.insert(out.end(), {v.x, v.y}); }
    static engine::Vector2 Make(const Field* f) { return {f[0], f[1]}; }
};
template <>
struct Fields<engine::Vector3> {
    using Field = float;
    static constexpr TypedArrayCode kCode = TypedArrayCode::Vector3;
    static void Put(std::vector<Field>& out, engine::Vector3 v) { out.insert(out.end(), {v.x, v.y, v.z}); }
    static engine::Vector3 Make(const Field* f) { return {f[0], f[1], f[2]}; }
};
template <>
struct Fields<engine::Quaternion> {
    using Field = float;
    static constexpr TypedArrayCode kCode = TypedArrayCode::Quaternion;
    static void Put(std::vector<Field>& out, engine::Quaternion q) { out.insert(out.end(), {q.x, q.y, q.z, q.w}); }
    static engine::Quaternion Make(const Field* f) { return {f[0], f[1], f[2], f[3]}; }
};
template <>
struct Fields<engine::Color> {
    using Field = float;
    // Colours and quaternions both take four floats, so this code is what tells their entries
    // apart.
    static constexpr TypedArrayCode kCode = TypedArrayCode::Color;
    static void Put(std::vector<Field>& out, engine::Color c) { out.insert(out.end(), {c.r, c.g, c.b, c.a}); }
    static engine::Color Make(const Field* f) { return {f[0], f[1], f[2], f[3]}; }
};

// `defaults` gives the array for an absent key.
template <class T, class Defaults>
std::vector<T> ReadNumeric(const std::string& key, Defaults&& defaults) {
    std::optional<std::string> text = ReadText(key);
    // The callable runs only on this path, so a bad defaultSize is logged when the key is absent
    // and not when a stored entry is read.
    if (!text) return defaults();
    using F = Fields<T>;
    // The field type picks the decoder at compile time. A text the decoder rejects leaves this
    // empty, which makes the result an empty array rather than the default.
    std::vector<typename F::Field> fields;
    if constexpr (std::is_same_v<typename F::Field, float>)
        fields = DecodeFloatArray(key, *text, F::kCode);
    else
        fields = DecodeInt32Array(key, *text, F::kCode);
    // The decoder only accepts whole elements, so the division is exact.
    const auto per = static_cast<std::size_t>(FieldsPerElement(F::kCode));
    std::vector<T> values;
    values.reserve(fields.size() / per);
    // With 6 fields and 3 per element, i takes 0 and 3, giving two elements.
    for (std::size_t i = 0; i + per <= fields.size(); i += per) values.push_back(F::Make(fields.data() + i));
    return values;
}

// Flattens the elements in order, then stores them as one text. An empty array still writes an
// entry, so the next read gives an empty array and not defaultSize defaults.
template <class T>
void WriteNumeric(const std::string& key, const std::vector<T>& values) {
    using F = Fields<T>;
    std::vector<typename F::Field> fields;
    fields.reserve(values.size() * static_cast<std::size_t>(FieldsPerElement(F::kCode)));
    for (const T& v : values) F::Put(fields, v);
    Store().SetString(key, EncodeNumericArray(F::kCode, std::span<const typename F::Field>(fields)));
}

}  // namespace

// The numeric classes differ only in their element, so one pair of bodies
// serves them all.
#define TOLM_NUMERIC_ARRAY(Class, Element)                                                                             \
    Class::Array Class::PPGet() const {                                                                                \
        return ReadNumeric<Element>(key, [this] { return DefaultArray(); });                                           \
    }                                                                                                                  \
    void Class::PPSet(const Array& value) { WriteNumeric<Element>(key, value); }

// DefaultArray is a protected member, so PPGet passes ReadNumeric a lambda that can reach it. The
// lambda is used before PPGet returns, so capturing this is enough.
TOLM_NUMERIC_ARRAY(IntArray, std::int32_t)
TOLM_NUMERIC_ARRAY(FloatArray, float)
TOLM_NUMERIC_ARRAY(Vector2Array, engine::Vector2)
TOLM_NUMERIC_ARRAY(Vector3Array, engine::Vector3)
TOLM_NUMERIC_ARRAY(QuaternionArray, engine::Quaternion)
TOLM_NUMERIC_ARRAY(ColorArray, engine::Color)

#undef TOLM_NUMERIC_ARRAY

BoolArray::Array BoolArray::PPGet() const {
    std::optional<std::string> text = ReadText(key);
    if (!text) return DefaultArray();
    return DecodeBoolArray(key, *text);
}

void BoolArray::PPSet(const Array& value) {
    // A refused array (the encoder logged why) leaves the entry untouched.
    if (std::optional<std::string> text = EncodeBoolArray(key, value)) Store().SetString(key, *text);
}

StringArray::Array StringArray::PPGet() const {
    // No text means no key and gives the defaults; an empty text still goes to the decoder as a
    // corrupt entry.
    std::optional<std::string> text = ReadText(key);
    if (!text) return DefaultArray();
    return DecodeStringArray(key, *text);
}

void StringArray::PPSet(const Array& value) {
    // A refused array (the encoder logged why) leaves the entry untouched.
    if (std::optional<std::string> text = EncodeStringArray(key, value)) Store().SetString(key, *text);
}

// --- reflection ---

#define TOLM_REFLECT_ARRAY(Class)                                                                                      \
    TOLM_REFLECT_RECORD(Class, "PellkinTools.PrefsProperty." #Class) {                                                 \
        r.Field<&Class::key>("key");                                                                                   \
        r.Field<&Class::defaultValue>("defaultValue");                                                                 \
        r.Field<&Class::defaultSize>("defaultSize").Tag(engine::MustBeWithin(0, kMaxDeclaredCount));                   \
    }

// The tag repeats the bounds of CheckDefaultSize, so content and code obey one range.
// previousValue and the events are not reflected, so content cannot set them.
TOLM_REFLECT_ARRAY(IntArray)
TOLM_REFLECT_ARRAY(FloatArray)
TOLM_REFLECT_ARRAY(Vector2Array)
TOLM_REFLECT_ARRAY(Vector3Array)
TOLM_REFLECT_ARRAY(QuaternionArray)
TOLM_REFLECT_ARRAY(ColorArray)
TOLM_REFLECT_ARRAY(BoolArray)
TOLM_REFLECT_ARRAY(StringArray)

#undef TOLM_REFLECT_ARRAY

}  // namespace PellkinTools::PrefsProperty
