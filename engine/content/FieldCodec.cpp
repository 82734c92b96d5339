/*
 * Converts between JSON and the memory of reflected values, driven by a type description. Reading
 * recurses through lists and records, reports problems to the context with their JSON path, and
 * carries on past a bad member or element so that one pass finds several. References to objects
 * are not resolved while reading: their text and target address are queued in the context. Writing
 * is the reverse and reports failure through an error string, not through its return value.
 */
#include "engine/content/FieldCodec.h"

#include <cmath>
#include <limits>

#include "engine/content/FieldCheck.h"

namespace engine {
namespace {

std::string Expected(const char* what, const Json& got) {
    return std::string("expected ") + what + ", got " + DescribeJson(got);
}

// Integers are accepted as well as fractions. `out` may have been overwritten even when this
// returns false, so callers must go by the result and not expect the old value to survive.
bool ReadNumber(const Json& json, double& out, const std::string& path, ReadContext& ctx, const char* what) {
    if (!json.is_number()) {
        ctx.Error(path, Expected(what, json));
        return false;
    }
    out = json.get<double>();
    if (!std::isfinite(out)) {
        ctx.Error(path, std::string("expected ") + what + ", got a number out of range");
        return false;
    }
    return true;
}

// Takes JSON integers and also floats with a whole value, so 2.0 reads as 2 while 2.5 is refused.
// `out` is assigned only on success.
template <class I>
bool ReadInteger(const Json& json, I& out, const std::string& path, ReadContext& ctx) {
    const char* what = "an integer";
    if (json.is_number_integer()) {
        // Unsigned values are compared as unsigned: taken as a signed 64-bit number,
        // 18446744073709551615 would become -1 and slip through the range test.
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
        // The finite test is needed because truncating infinity gives infinity again, which would
        // look like a whole number.
        if (std::isfinite(d) && std::trunc(d) == d) {
            // min() is a power of two, exact as a double; max() may round up
            // to -min(), which no longer fits.
            constexpr double low = static_cast<double>(std::numeric_limits<I>::min());
            // For a 32-bit target the bounds are -2147483648 and 2147483648, the upper one
            // excluded: 2147483647.0 passes and 2147483648.0 does not. The test must precede the
            // cast, which is undefined for values that do not fit.
            if (d >= low && d < -low) {
                out = static_cast<I>(d);
                return true;
            }
            ctx.Error(path, std::string("expected ") + what + " within range, got " + json.dump());
            return false;
        }
    }
    ctx.Error(path, Expected(what, json));
    return false;
}

// Fills n consecutive floats from an array of exactly n numbers. `what` describes the whole array
// and is used only when its shape is wrong; a bad element is reported at its own path. Elements
// are stored as they are accepted, so a failure at the third leaves the first two changed.
bool ReadFloats(const Json& json, float* out, std::size_t n, const std::string& path, ReadContext& ctx,
                const char* what) {
    if (!json.is_array() || json.size() != n) {
        ctx.Error(path, Expected(what, json));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        double d;
        if (!ReadNumber(json[i], d, JsonPointer(path, i), ctx, "a number")) return false;
        // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so the finite
        // test in ReadNumber does not catch it.
        if (std::fabs(d) > std::numeric_limits<float>::max()) {
            ctx.Error(JsonPointer(path, i), "expected a number within float range, got " + json[i].dump());
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Collects the channels in a local array and assigns `out` only once all are good. Alpha is 1
// unless given. Array components are taken as they stand, without clamping to 0..1.
bool ReadColor(const Json& json, Color& out, const std::string& path, ReadContext& ctx) {
    const char* what = "a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
    if (json.is_string()) {
        const std::string& s = json.get_ref<const std::string&>();
        // Nine characters are the form with two more digits for alpha.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each round takes two digits after the '#': three rounds for 7 characters, four for
            // 9. "#FF8000" gives 255/255 = 1, 128/255 = about 0.502, and 0.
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
        ctx.Error(path, Expected(what, json));
        return false;
    }
    float c[4] = {0, 0, 0, 1};
    // Three numbers leave c[3] at 1. Any other shape goes to the four-number read, which reports
    // it with the text naming the accepted forms.
    if (json.is_array() && json.size() == 3) {
        if (!ReadFloats(json, c, 3, path, ctx, what)) return false;
    } else if (!ReadFloats(json, c, 4, path, ctx, what)) {
        return false;
    }
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

// The number of elements picks the meaning: three are Euler angles, four are quaternion
// components. `out` is untouched on failure.
bool ReadQuaternion(const Json& json, Quaternion& out, const std::string& path, ReadContext& ctx) {
    const char* what = "a rotation: [x, y, z] in degrees or [x, y, z, w]";
    float v[4];
    if (json.is_array() && json.size() == 3) {
        if (!ReadFloats(json, v, 3, path, ctx, what)) return false;
        out = Quaternion::Euler(v[0], v[1], v[2]);
        return true;
    }
    if (!ReadFloats(json, v, 4, path, ctx, what)) return false;
    // In double: squares of large floats overflow a float.
    double x = v[0], y = v[1], z = v[2], w = v[3];
    double length = std::sqrt(x * x + y * y + z * z + w * w);
    // A length this close to zero gives no usable direction to normalise. By contrast [0, 0, 0, 2]
    // has length 2 and becomes [0, 0, 0, 1].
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

}  // namespace

// Keeps the order of type.Fields(). The pointers refer to the type's own field descriptions, not
// to copies.
std::vector<const FieldInfo*> SerializedFields(const TypeInfo& type) {
    std::vector<const FieldInfo*> out;
    for (const FieldInfo* f : type.Fields())
        if (f->IsSerialized()) out.push_back(f);
    return out;
}

// `at` must point to a live value of exactly this type, since the casts below trust the type's
// kind. On false the value may be partly written, for example a list already resized with some
// elements filled, so the caller has to discard or replace it.
bool ReadJsonValue(const Json& json, const TypeDesc& type, void* at, const std::string& path, ReadContext& ctx) {
    switch (type.kind) {
    case TypeKind::Bool:
        if (!json.is_boolean()) {
            ctx.Error(path, Expected("true or false", json));
            return false;
        }
        *static_cast<bool*>(at) = json.get<bool>();
        return true;
    case TypeKind::Int32:
        return ReadInteger(json, *static_cast<int*>(at), path, ctx);
    case TypeKind::Int64:
        return ReadInteger(json, *static_cast<long*>(at), path, ctx);
    case TypeKind::Float: {
        double d;
        if (!ReadNumber(json, d, path, ctx, "a number")) return false;
        if (std::fabs(d) > std::numeric_limits<float>::max()) {
            ctx.Error(path, "expected a number within float range, got " + json.dump());
            return false;
        }
        *static_cast<float*>(at) = static_cast<float>(d);
        return true;
    }
    case TypeKind::Double:
        return ReadNumber(json, *static_cast<double*>(at), path, ctx, "a number");
    case TypeKind::String:
        if (!json.is_string()) {
            ctx.Error(path, Expected("a string", json));
            return false;
        }
        *static_cast<std::string*>(at) = json.get<std::string>();
        return true;
    case TypeKind::Vector2:
        return ReadFloats(json, &static_cast<Vector2*>(at)->x, 2, path, ctx, "[x, y]");
    case TypeKind::Vector3:
        return ReadFloats(json, &static_cast<Vector3*>(at)->x, 3, path, ctx, "[x, y, z]");
    case TypeKind::Vector4:
        return ReadFloats(json, &static_cast<Vector4*>(at)->x, 4, path, ctx, "[x, y, z, w]");
    case TypeKind::Rect:
        return ReadFloats(json, &static_cast<Rect*>(at)->x, 4, path, ctx, "[x, y, width, height]");
    case TypeKind::Quaternion:
        return ReadQuaternion(json, *static_cast<Quaternion*>(at), path, ctx);
    case TypeKind::Color:
        return ReadColor(json, *static_cast<Color*>(at), path, ctx);
    case TypeKind::Enum: {
        const EnumInfo& info = *type.enumInfo();
        std::string names;
        for (const auto& [name, value] : info.values) names += (names.empty() ? "" : ", ") + name;
        if (json.is_string()) {
            // An unknown name falls through to the error at the end of the case, which lists the
            // accepted names.
            if (auto v = info.ValueOf(json.get_ref<const std::string&>())) {
                type.enumSet(at, *v);
                return true;
            }
        } else if (json.is_number_integer()) {
            std::int64_t v = json.get<std::int64_t>();
            // A number counts only if some name stands for it, which keeps the value writable by
            // WriteJsonValue.
            if (info.NameOf(v)) {
                type.enumSet(at, v);
                return true;
            }
        }
        ctx.Error(path, "expected one of " + names + " (" + info.fullName + "), got " + DescribeJson(json));
        return false;
    }
    case TypeKind::Record: {
        const RecordInfo& record = *type.record();
        if (!json.is_object()) {
            ctx.Error(path, Expected("an object", json));
            return false;
        }
        std::vector<const FieldInfo*> fields;
        for (const FieldInfo& f : record.fields)
            if (f.IsSerialized()) fields.push_back(&f);
        // Passing false makes the fields resolve by InRecord and leaves reference tracking to the
        // enclosing object's ReadJsonFields call, which marks whatever this record queued as part
        // of its own field.
        return ReadJsonFields(json, fields, at, false, record.fullName, path, ctx);
    }
    case TypeKind::List: {
        if (!json.is_array()) {
            ctx.Error(path, Expected("an array", json));
            return false;
        }
        const TypeDesc& element = *type.element();
        // The list gets its full size before any element is read: queued references hold element
        // addresses, and resizing later could move the elements.
        type.listResize(at, json.size());
        // In the loop the read stands left of `&& ok`, so later elements are still read and their
        // errors reported after one has failed.
        bool ok = true;
        for (std::size_t i = 0; i < json.size(); ++i)
            ok = ReadJsonValue(json[i], element, type.listAt(at, i), JsonPointer(path, i), ctx) && ok;
        return ok;
    }
    // Null is stored at once. For text starting with '#' or '@', true means only that the form is
    // right; whether the target exists or has a fitting type is not checked here.
    case TypeKind::ObjectRef: {
        if (json.is_null()) {
            type.refSet(at, nullptr);
            return true;
        }
        if (json.is_string()) {
            const std::string& s = json.get_ref<const std::string&>();
            if (!s.empty() && (s[0] == '#' || s[0] == '@')) {
                // A context without a reference queue still accepts null, but no reference text.
                if (!ctx.refs) {
                    ctx.Error(path, "references to objects cannot appear here");
                    return false;
                }
                // The raw address is queued, so the owner of the value must stay where it is until
                // the reference is resolved.
                ctx.refs->push_back({&type, at, s, path});
                return true;
            }
        }
        ctx.Error(path, Expected("null, \"#Path/In/This/File\" or \"@file/path\"", json));
        return false;
    }
    }
    return false;
}

// Walks the members of the JSON object, not the list of fields, so a field that the JSON leaves
// out keeps its present value. `json` must be an object, because its member names are asked for.
// Reserved members are skipped without a message, and an unknown member is an error that does not
// stop the others from being read.
bool ReadJsonFields(const Json& json, const std::vector<const FieldInfo*>& fields, void* owner, bool ownerIsObject,
                    const std::string& ownerName, const std::string& path, ReadContext& ctx,
                    const std::vector<std::string>& reservedMembers) {
    bool ok = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& member = it.key();
        bool reserved = false;
        for (const std::string& r : reservedMembers)
            if (r == member) reserved = true;
        if (reserved) continue;
        const FieldInfo* field = nullptr;
        for (const FieldInfo* f : fields)
            if (f->name == member) {
                field = f;
                break;
            }
        std::string at = JsonPointer(path, member);
        if (!field) {
            ctx.Error(at, "unknown field '" + member + "' of " + ownerName);
            ok = false;
            continue;
        }
        void* address = ownerIsObject ? field->In(*static_cast<Object*>(owner)) : field->InRecord(owner);
        bool tracked = ownerIsObject && ctx.refs;
        // The same field may be read again into the same object. References queued by the earlier
        // read must go first: if it queued "#A" and this one sets null, resolving "#A" later would
        // overwrite the null, and old list element addresses may no longer be valid. The set
        // lookup avoids scanning the queue for fields that queued nothing.
        if (tracked && ctx.fieldsWithRefs.erase(address))
            std::erase_if(*ctx.refs, [&](const PendingRef& r) { return r.field == address; });
        // Entries from this index on were queued by the read below, however deeply nested.
        std::size_t before = tracked ? ctx.refs->size() : 0;
        bool read = ReadJsonValue(it.value(), *field->type, address, at, ctx);
        if (read) {
            // The check sees the converted value in memory, not the JSON text: 1e-50 in a float
            // field is stored as 0 and so fails a "> 0" bound. The refused value stays in the
            // field; only the result and the error tell of it.
            if (const auto* check = field->Tag<FieldCheck>()) {
                if (std::optional<std::string> expected = check->Failure(*field->type, address)) {
                    ctx.Error(at, "expected " + *expected + ", got " + DescribeJson(it.value()));
                    read = false;
                }
            }
        }
        ok = read && ok;
        // Done even after a failed read, since a list can queue some references before a bad
        // element. With 2 entries before and 5 now, entries 2 to 4 get this field's address, so a
        // later read of the field can drop them together.
        if (tracked && ctx.refs->size() > before) {
            for (std::size_t i = before; i < ctx.refs->size(); ++i) (*ctx.refs)[i].field = address;
            ctx.fieldsWithRefs.insert(address);
        }
    }
    return ok;
}

// `error` must be empty on entry, because records and lists test it after each nested call. The
// returned null does not itself mean failure: an empty object reference is also written as null.
Json WriteJsonValue(const TypeDesc& type, const void* at, std::string& error) {
    auto floats = [&](const float* v, std::size_t n) -> Json {
        Json a = Json::array();
        for (std::size_t i = 0; i < n; ++i) {
            // JSON has no notation for NaN or infinity.
            if (!std::isfinite(v[i])) {
                error = "a non-finite number cannot be written";
                return nullptr;
            }
            a.push_back(v[i]);
        }
        return a;
    };
    switch (type.kind) {
    case TypeKind::Bool:
        return *static_cast<const bool*>(at);
    case TypeKind::Int32:
        return *static_cast<const int*>(at);
    case TypeKind::Int64:
        return *static_cast<const long*>(at);
    case TypeKind::Float: {
        float f = *static_cast<const float*>(at);
        if (!std::isfinite(f)) {
            error = "a non-finite number cannot be written";
            return nullptr;
        }
        return f;
    }
    case TypeKind::Double: {
        double d = *static_cast<const double*>(at);
        if (!std::isfinite(d)) {
            error = "a non-finite number cannot be written";
            return nullptr;
        }
        return d;
    }
    case TypeKind::String:
        return *static_cast<const std::string*>(at);
    case TypeKind::Vector2:
        return floats(&static_cast<const Vector2*>(at)->x, 2);
    case TypeKind::Vector3:
        return floats(&static_cast<const Vector3*>(at)->x, 3);
    case TypeKind::Vector4:
        return floats(&static_cast<const Vector4*>(at)->x, 4);
    case TypeKind::Rect:
        return floats(&static_cast<const Rect*>(at)->x, 4);
    case TypeKind::Quaternion:
        // Rotations are written as four components, not angles, so ReadQuaternion can take a unit
        // one back unchanged.
        return floats(&static_cast<const Quaternion*>(at)->x, 4);
    case TypeKind::Color:
        // Four numbers including alpha, which ReadColor takes back without rounding to hex steps.
        return floats(&static_cast<const Color*>(at)->r, 4);
    case TypeKind::Enum: {
        // Reading accepts only values with a name; writing another one
        // would make a file that does not read back.
        std::int64_t v = type.enumGet(at);
        if (const std::string* name = type.enumInfo()->NameOf(v)) return *name;
        error = std::to_string(v) + " is not a value of " + type.enumInfo()->fullName;
        return nullptr;
    }
    case TypeKind::Record: {
        // Starting from an explicit object makes a record without serialized fields come out as {}
        // and not null, which reading would refuse.
        Json o = Json::object();
        for (const FieldInfo& f : type.record()->fields) {
            if (!f.IsSerialized()) continue;
            // InRecord takes a non-const pointer, but the field is only read through it.
            Json v = WriteJsonValue(*f.type, f.InRecord(const_cast<void*>(at)), error);
            if (!error.empty()) {
                // Each level puts its own place in front as the recursion returns. A bad number in
                // field a of the third element of list b ends as "b: [2]: a: a non-finite number
                // cannot be written".
                error = f.name + ": " + error;
                return nullptr;
            }
            o[f.name] = std::move(v);
        }
        return o;
    }
    case TypeKind::List: {
        // An empty list must be written as [], since ReadJsonValue accepts nothing but an array
        // for a list.
        Json a = Json::array();
        const TypeDesc& element = *type.element();
        std::size_t n = type.listSize(at);
        for (std::size_t i = 0; i < n; ++i) {
            Json v = WriteJsonValue(element, type.listAt(const_cast<void*>(at), i), error);
            if (!error.empty()) {
                error = "[" + std::to_string(i) + "]: " + error;
                return nullptr;
            }
            a.push_back(std::move(v));
        }
        return a;
    }
    case TypeKind::ObjectRef:
        // Only the empty reference has a written form here; it returns null with `error` left
        // alone.
        if (type.refGet(at)) {
            error = "a reference to a live object cannot be written";
            return nullptr;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace engine
