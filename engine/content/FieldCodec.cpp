/*
 * Converts between JSON and memory described by reflection, with one visitor per direction.
 * ReadJsonFields matches an object's members to fields and calls ReadJsonValue, whose JsonReader
 * comes back to ReadJsonFields for nested records, so both share one ReadContext that gathers
 * errors, skipped members and unresolved references. Reading goes on after a bad field, so one
 * pass can report many problems, and values already stored stay stored. References to objects are
 * only queued, with the address they belong in. JsonWriter does the reverse, passing one error
 * string through the whole walk, where a non-empty string means failure.
 */
#include "engine/content/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>

#include "engine/content/FieldCheck.h"
#include "engine/core/ReflectedValue.h"
#include "engine/math/Scalar.h"

namespace engine {
namespace {

std::string Expected(const char* what, const Json& got, const ReadContext& ctx) {
    return std::string("expected ") + what + ", got " + ctx.Describe(got);
}

// How JSON, which has no non-finite numbers, holds them in save data.
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";

// The non-finite number a save spells as `json`, if it is one of the three.
std::optional<double> NonFinite(const Json& json) {
    if (!json.is_string()) return std::nullopt;
    const std::string& s = json.get_ref<const std::string&>();
    if (s == kNaN) return std::numeric_limits<double>::quiet_NaN();
    if (s == kInfinity) return std::numeric_limits<double>::infinity();
    if (s == kMinusInfinity) return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// A number; a non-finite one only from save data.
bool ReadNumber(const Json& json, double& out, const std::string& path, ReadContext& ctx, const char* what) {
    if (ctx.saveData) {
        if (std::optional<double> v = NonFinite(json)) {
            out = *v;
            return true;
        }
    }
    if (!json.is_number()) {
        ctx.Error(path, Expected(what, json, ctx));
        return false;
    }
    out = json.get<double>();
    if (!std::isfinite(out)) {
        ctx.Error(path, std::string("expected ") + what + ", got a number out of range");
        return false;
    }
    return true;
}

// A number that fits a float (ReadNumber, then the float's range).
bool ReadFloat(const Json& json, float& out, const std::string& path, ReadContext& ctx) {
    double d;
    if (!ReadNumber(json, d, path, ctx, "a number")) return false;
    // Non-finite values get past ReadNumber only from a save and convert to float as they are, so
    // the range test is for finite ones: 1e39 is above the float maximum of about 3.4e38 and is
    // refused.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
        ctx.Error(path, "expected a number within float range, got " + json.dump());
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

template <class I>
bool ReadInteger(const Json& json, I& out, const std::string& path, ReadContext& ctx) {
    const char* what = "an integer";
    if (json.is_number_integer()) {
        // An unsigned value is a number_integer too, so it is handled first: above 2^63 - 1,
        // get<int64_t> would wrap to a negative number. For an int, 3000000000 exceeds 2147483647
        // and is refused here.
        if (json.is_number_unsigned()) {
            auto u = json.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
                ctx.Error(path, std::string("expected ") + what + " within range, got " + json.dump());
                return false;
            }
            out = static_cast<I>(u);
            return true;
        }
        auto i = json.get<std::int64_t>();
        if (i < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
            i > static_cast<std::int64_t>(std::numeric_limits<I>::max())) {
            ctx.Error(path, std::string("expected ") + what + " within range, got " + json.dump());
            return false;
        }
        out = static_cast<I>(i);
        return true;
    }
    if (json.is_number_float()) {
        double d = json.get<double>();
        // Whole numbers in decimal form count as integers: 1e3 reads as 1000, while 2.5 falls
        // through to the type error. The range test must come before the cast, because converting
        // an out-of-range double to an integer is undefined.
        if (std::isfinite(d) && std::trunc(d) == d) {
            // min() is a power of two, exact as a double; max() may round up
            // to -min(), which no longer fits.
            constexpr double low = static_cast<double>(std::numeric_limits<I>::min());
            if (d >= low && d < -low) {
                out = static_cast<I>(d);
                return true;
            }
            ctx.Error(path, std::string("expected ") + what + " within range, got " + json.dump());
            return false;
        }
    }
    ctx.Error(path, Expected(what, json, ctx));
    return false;
}

// Needs an array of exactly out.size() numbers. It stops at the first bad component, by which time
// the ones before it are already in `out`.
bool ReadFloats(const Json& json, std::span<float> out, const std::string& path, ReadContext& ctx, const char* what) {
    if (!json.is_array() || json.size() != out.size()) {
        ctx.Error(path, Expected(what, json, ctx));
        return false;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!ReadFloat(json[i], out[i], JsonPointer(path, i), ctx)) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Components go into a local array first, so `out` changes only when the whole colour has been
// read. Array components are not clamped to 0..1.
bool ReadColor(const Json& json, Color& out, const std::string& path, ReadContext& ctx) {
    const char* what = "a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
    if (json.is_string()) {
        const std::string& s = json.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            // Two digits per channel: 7 characters give i = 0 to 2 and leave alpha at 1, 9
            // characters add i = 3 for alpha. "#FF8000" becomes 1, 128/255 (about 0.502), 0, 1.
            // After a bad digit the loop runs on, but `ok` keeps the result from being used.
            for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
                if (hi < 0 || lo < 0) ok = false;
                c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = Color{c[0], c[1], c[2], c[3]};
                return true;
            }
        }
        ctx.Error(path, Expected(what, json, ctx));
        return false;
    }
    float c[4] = {0, 0, 0, 1};
    if (json.is_array() && json.size() == 3) {
        if (!ReadFloats(json, std::span(c, 3), path, ctx, what)) return false;
    } else if (!ReadFloats(json, c, path, ctx, what)) {
        return false;
    }
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

bool ReadQuaternion(const Json& json, Quaternion& out, const std::string& path, ReadContext& ctx) {
    const char* what = "a rotation: [x, y, z] in degrees or [x, y, z, w]";
    float v[4];
    if (json.is_array() && json.size() == 3) {
        if (!ReadFloats(json, std::span(v, 3), path, ctx, what)) return false;
        out = Quaternion::Euler(v[0], v[1], v[2]);
        return true;
    }
    if (!ReadFloats(json, v, path, ctx, what)) return false;
    // Saved values read back as they were written, whatever their length.
    if (ctx.saveData) {
        // Returning here also keeps NaN and infinity, which only a save can hold, away from the
        // length test below.
        out = Quaternion{v[0], v[1], v[2], v[3]};
        return true;
    }
    // In double: squares of large floats overflow a float.
    double x = v[0], y = v[1], z = v[2], w = v[3];
    // [0, 0, 0, 2] has length 2 and becomes [0, 0, 0, 1]. Below 1e-6 the division would only
    // magnify rounding noise, or divide by zero.
    double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length < 1e-6) {
        ctx.Error(path, "expected a rotation, got a zero quaternion");
        return false;
    }
    // A unit quaternion (as saved) is kept as it is, so that it reads back
    // exactly; only authored ones that are off are normalised.
    if (std::fabs(length - 1) <= 1e-6)
        out = Quaternion{v[0], v[1], v[2], v[3]};
    else
        out = Quaternion{static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length),
                         static_cast<float>(w / length)};
    return true;
}

// Reads one JSON value into the value visited (ReadJsonValue).
struct JsonReader {
    const Json& json;
    const std::string& path;
    ReadContext& ctx;

    bool operator()(bool& out) const {
        if (!json.is_boolean()) {
            ctx.Error(path, Expected("true or false", json, ctx));
            return false;
        }
        out = json.get<bool>();
        return true;
    }
    bool operator()(int& out) const { return ReadInteger(json, out, path, ctx); }
    bool operator()(std::int64_t& out) const { return ReadInteger(json, out, path, ctx); }
    bool operator()(float& out) const { return ReadFloat(json, out, path, ctx); }
    bool operator()(double& out) const { return ReadNumber(json, out, path, ctx, "a number"); }
    bool operator()(std::string& out) const {
        if (!json.is_string()) {
            ctx.Error(path, Expected("a string", json, ctx));
            return false;
        }
        out = json.get<std::string>();
        return true;
    }
    bool operator()(Vector2& v) const { return ReadFloats(json, Floats(v), path, ctx, "[x, y]"); }
    bool operator()(Vector3& v) const { return ReadFloats(json, Floats(v), path, ctx, "[x, y, z]"); }
    bool operator()(Vector4& v) const { return ReadFloats(json, Floats(v), path, ctx, "[x, y, z, w]"); }
    bool operator()(Rect& r) const { return ReadFloats(json, Floats(r), path, ctx, "[x, y, width, height]"); }
    bool operator()(Quaternion& q) const { return ReadQuaternion(json, q, path, ctx); }
    bool operator()(Color& c) const { return ReadColor(json, c, path, ctx); }
    bool operator()(EnumView<void> value) const {
        const EnumInfo& info = value.Info();
        std::string names;
        for (const auto& [name, v] : info.values) names += (names.empty() ? "" : ", ") + name;
        // A name or its number is accepted, but the number must belong to a named value: with only
        // 0 and 1 declared, 2 is an error. Set runs after the lookup, so a bad value leaves the
        // enum as it was.
        if (json.is_string()) {
            if (auto v = info.ValueOf(json.get_ref<const std::string&>())) {
                value.Set(*v);
                return true;
            }
        } else if (json.is_number_integer()) {
            std::int64_t v = json.get<std::int64_t>();
            if (info.NameOf(v)) {
                value.Set(v);
                return true;
            }
        }
        ctx.Error(path, "expected one of " + names + " (" + info.fullName + "), got " + ctx.Describe(json));
        return false;
    }
    bool operator()(RecordView<void> record) const {
        if (!json.is_object()) {
            ctx.Error(path, Expected("an object", json, ctx));
            return false;
        }
        std::vector<const FieldInfo*> fields;
        record.ForEachField([&](const FieldInfo& f, void*) { fields.push_back(&f); });
        return ReadJsonFields(json, fields, record.Address(), false, record.Info().fullName, path, ctx);
    }
    bool operator()(ListView<void> list) const {
        if (!json.is_array()) {
            ctx.Error(path, Expected("an array", json, ctx));
            return false;
        }
        // Sized once, before the elements are read, because reference elements queue their own
        // address and a later resize could move them.
        list.Resize(json.size());
        bool ok = true;
        // The visit stands before `&& ok`, so later elements are still read, and their errors
        // reported, after one has failed.
        for (std::size_t i = 0; i < json.size(); ++i)
            ok = VisitValue(list.Element(), list.At(i), JsonReader{json[i], JsonPointer(path, i), ctx}) && ok;
        return ok;
    }
    bool operator()(RefView<void> ref) const {
        if (json.is_null()) {
            ref.Set(nullptr);
            return true;
        }
        if (json.is_string()) {
            const std::string& s = json.get_ref<const std::string&>();
            // Only the prefix is checked here. The text is queued with the slot's address and the
            // slot keeps its old value, so that address must stay valid until the reference is
            // resolved.
            if (!s.empty() && (s[0] == '#' || s[0] == '@')) {
                if (!ctx.refs) {
                    ctx.Error(path, "references to objects cannot appear here");
                    return false;
                }
                ctx.refs->push_back({&ref.Type(), ref.Address(), s, path});
                return true;
            }
        }
        ctx.Error(path, Expected("null, \"#Path/In/This/File\" or \"@file/path\"", json, ctx));
        return false;
    }
};

// Writes the value visited as JSON (WriteJsonValue); on failure sets
// `error` and gives null.
struct JsonWriter {
    // Records and lists test this after a nested visit and stop at the first failure.
    std::string& error;

    Json operator()(const bool& value) const { return value; }
    Json operator()(const int& value) const { return value; }
    Json operator()(const std::int64_t& value) const { return value; }
    Json operator()(const std::string& text) const { return text; }
    Json operator()(const float& value) const { return Number(value); }
    Json operator()(const double& value) const { return Number(value); }
    template <FloatStruct T>
    Json operator()(const T& value) const {
        Json a = Json::array();
        for (float f : Floats(value)) a.push_back(Number(f));
        return a;
    }
    Json operator()(EnumView<const void> value) const {
        // Reading accepts only values with a name; writing another one
        // would make a file that does not read back.
        std::int64_t v = value.Get();
        if (const std::string* name = value.Info().NameOf(v)) return *name;
        error = std::to_string(v) + " is not a value of " + value.Info().fullName;
        return nullptr;
    }
    Json operator()(RecordView<const void> record) const {
        Json o = Json::object();
        const bool written = record.ForEachField([&](const FieldInfo& f, const void* at) {
            Json v = VisitValue(*f.type, at, *this);
            if (!error.empty()) {
                // Levels add their place as the failure comes back up: a bad enum value 7 at index
                // 2 of a field `modes` gives "modes: [2]: 7 is not a value of ...".
                error = f.name + ": " + error;
                return false;
            }
            o[f.name] = std::move(v);
            return true;
        });
        if (!written) return nullptr;
        return o;
    }
    Json operator()(ListView<const void> list) const {
        Json a = Json::array();
        const std::size_t n = list.Size();
        for (std::size_t i = 0; i < n; ++i) {
            Json v = VisitValue(list.Element(), list.At(i), *this);
            if (!error.empty()) {
                error = "[" + std::to_string(i) + "]: " + error;
                return nullptr;
            }
            a.push_back(std::move(v));
        }
        return a;
    }
    // Null is both the output for an empty reference and the result on failure, so callers must
    // look at `error`, not at the JSON.
    Json operator()(RefView<const void> ref) const {
        if (ref.Get()) error = "a reference to a live object cannot be written";
        return nullptr;
    }

    // Floats as their shortest decimal, which reads back as the same float.
    template <class T>
    static Json Number(T value) {
        if (std::isnan(value)) return kNaN;
        if (std::isinf(value)) return value > 0 ? kInfinity : kMinusInfinity;
        // Widening 0.1f to double would print 0.10000000149011612, hence the separate path for
        // floats.
        if constexpr (std::is_same_v<T, float>)
            return ShortestDecimal(value);
        else
            return value;
    }
};

}  // namespace

namespace {

// Levenshtein distance, ignoring ASCII case.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // One row of the edit table is enough: row[j] is the distance from the first i characters of
    // `a` to the first j of `b`.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` holds the previous row's entry for j - 1, which row[j - 1] no longer has. For
        // "ab" against "b" the row goes 0 1, then 1 1, then 2 1, and the result is 1.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string NameChoices(std::string_view asked, const std::vector<std::string_view>& names) {
    constexpr std::size_t kAll = 8, kClosest = 5;
    std::vector<std::string_view> shown = names;
    // Up to 8 names are listed whole, in their given order; from 9 on, the 5 nearest are shown,
    // followed by an ellipsis. kClosest must not exceed kAll + 1, or the loop could run past the
    // end of `ranked`.
    if (names.size() > kAll) {
        std::vector<std::pair<std::size_t, std::size_t>> ranked;  // distance, index
        for (std::size_t i = 0; i < names.size(); ++i) ranked.emplace_back(EditDistance(asked, names[i]), i);
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        shown.clear();
        for (std::size_t i = 0; i < kClosest; ++i) shown.push_back(names[ranked[i].second]);
    }
    std::string out;
    for (std::string_view name : shown) out += (out.empty() ? "" : ", ") + std::string(name);
    if (shown.size() < names.size()) out += ", …";
    return out;
}

// Keeps the order of type.Fields() and returns pointers, not copies.
std::vector<const FieldInfo*> SerializedFields(const TypeInfo& type) {
    std::vector<const FieldInfo*> out;
    for (const FieldInfo* f : type.Fields())
        if (f->IsSerialized()) out.push_back(f);
    return out;
}

bool ReadJsonValue(const Json& json, const TypeDesc& type, void* at, const std::string& path, ReadContext& ctx) {
    return VisitValue(type, at, JsonReader{json, path, ctx});
}

// Walks the JSON members, not the fields, so a field the JSON leaves out keeps its value. `json`
// must be an object, since key() needs one, and `owner` must match `ownerIsObject`: an Object when
// true, a record's address when false. A false result means at least one member failed; the others
// were still read.
bool ReadJsonFields(const Json& json, const std::vector<const FieldInfo*>& fields, void* owner, bool ownerIsObject,
                    const std::string& ownerName, const std::string& path, ReadContext& ctx,
                    const std::vector<std::string>& reservedMembers) {
    bool ok = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& member = it.key();
        bool reserved = false;
        for (const std::string& r : reservedMembers)
            if (r == member) reserved = true;
        // Tested before the field lookup, so a reserved name wins over a field of the same name.
        if (reserved) continue;
        const FieldInfo* field = nullptr;
        for (const FieldInfo* f : fields)
            if (f->name == member) {
                field = f;
                break;
            }
        std::string at = JsonPointer(path, member);
        if (!field) {
            std::string message = "unknown field '" + member + "' of " + ownerName;
            // In save data an unknown member is noted in ctx.skipped and the result stays true;
            // elsewhere it is an error.
            if (ctx.saveData) {
                ctx.skipped.push_back({ctx.file, at, std::move(message)});
            } else {
                std::vector<std::string_view> names;
                for (const FieldInfo* f : fields)
                    if (!f->IsHidden()) names.push_back(f->name);
                if (!names.empty()) message += " (its fields: " + NameChoices(member, names) + ")";
                ctx.Error(at, std::move(message));
                ok = false;
            }
            continue;
        }
        void* address = ownerIsObject ? field->In(*static_cast<Object*>(owner)) : field->InRecord(owner);
        bool tracked = ownerIsObject && ctx.refs;
        // The same field can be read again with the same queue. References queued by the earlier
        // read must go, or resolving them would overwrite the new value or write into list storage
        // that a resize has moved.
        if (tracked && ctx.fieldsWithRefs.erase(address))
            std::erase_if(*ctx.refs, [&](const PendingRef& r) { return r.field == address; });
        // Counted after the erase, which can shrink the queue.
        std::size_t before = tracked ? ctx.refs->size() : 0;
        // A hidden field may hold a key: its errors never quote it.
        const bool outerSecret = ctx.secret;
        // The `||` extends the flag to what is nested in a hidden field; the old value returns
        // only after the check, whose message also calls Describe.
        ctx.secret = outerSecret || field->IsHidden();
        bool read = ReadJsonValue(it.value(), *field->type, address, at, ctx);
        if (read) {
            // Runs only on a complete read. A value that fails stays in the field; the false
            // result is what tells the caller.
            if (const auto* check = field->Tag<FieldCheck>()) {
                if (std::optional<std::string> expected = check->Failure(*field->type, address)) {
                    ctx.Error(at, "expected " + *expected + ", got " + ctx.Describe(it.value()));
                    read = false;
                }
            }
        }
        ctx.secret = outerSecret;
        ok = read && ok;
        // Entries from `before` on came from this field, including those in nested lists and
        // records, which queue them without an owning field. Marking them with its address lets a
        // later read drop them together.
        if (tracked && ctx.refs->size() > before) {
            for (std::size_t i = before; i < ctx.refs->size(); ++i) (*ctx.refs)[i].field = address;
            ctx.fieldsWithRefs.insert(address);
        }
    }
    return ok;
}

// `error` must come in empty, because records and lists would take leftover text for a failure of
// their first entry.
Json WriteJsonValue(const TypeDesc& type, const void* at, std::string& error) {
    // One instance for the whole walk: nested values visit with it too.
    const JsonWriter writer{error};
    return VisitValue(type, at, writer);
}

}  // namespace engine
