/*
 * Keeps the registry of reflected classes and implements lookups and checked access to their
 * members by name. Each class's StaticType() builds its TypeInfo once and passes it to
 * RegisterType, which fills a shared table that Find and All read. Field access goes from
 * FieldInfo through ReadValue and WriteValue to a visitor that handles the stored scalar by its
 * type. MethodInfo::Invoke completes and checks the arguments before the stored callable converts
 * them and makes the call. Inherited members are merged per class on the first lookup, so a class
 * must have registered its members before anyone queries it.
 */
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "engine/core/ReflectedValue.h"

namespace engine {
namespace {

// The map keys are views into each TypeInfo's own m_fullName, so a registered TypeInfo must never
// be destroyed or renamed. ClassAccess::Build allocates them for the life of the program.
struct TypeTable {
    std::vector<const TypeInfo*> all;
    std::unordered_map<std::string_view, const TypeInfo*> byFullName;
    // Short names shared by several classes map to nullptr.
    std::unordered_map<std::string_view, const TypeInfo*> byShortName;
};

// A function-local static, because registrars in other source files run during static
// initialization in an unspecified order and the table must exist for whichever comes first.
TypeTable& Table() {
    static TypeTable table;
    return table;
}

bool IsFinite(const Value& v) {
    if (auto* d = std::get_if<double>(&v)) return std::isfinite(*d);
    if (auto* v2 = std::get_if<Vector2>(&v)) return std::isfinite(v2->x) && std::isfinite(v2->y);
    if (auto* v3 = std::get_if<Vector3>(&v)) return IsFinite(*v3);
    if (auto* v4 = std::get_if<Vector4>(&v))
        return std::isfinite(v4->x) && std::isfinite(v4->y) && std::isfinite(v4->z) && std::isfinite(v4->w);
    if (auto* q = std::get_if<Quaternion>(&v)) return IsFinite(*q);
    if (auto* c = std::get_if<Color>(&v))
        return std::isfinite(c->r) && std::isfinite(c->g) && std::isfinite(c->b) && std::isfinite(c->a);
    if (auto* r = std::get_if<Rect>(&v))
        return std::isfinite(r->x) && std::isfinite(r->y) && std::isfinite(r->width) && std::isfinite(r->height);
    // Kinds without floating-point parts (empty, bool, integer, string, reference) have nothing to
    // check.
    return true;
}

// The scalar visited as a Value (ReadValue); none for records and lists.
struct ScalarReader {
    Value operator()(const auto& value) const { return detail::ToValue(value); }
    Value operator()(EnumView<const void> value) const { return value.Get(); }
    Value operator()(RefView<const void> ref) const { return Ref<Object>(ref.Get()); }
    Value operator()(RecordView<const void>) const { return std::monostate{}; }
    Value operator()(ListView<const void>) const { return std::monostate{}; }
};

// Writes a Value into the scalar visited (WriteValue); false when it does
// not fit, and always for records and lists.
struct ScalarWriter {
    const Value& value;

    template <class T>
    bool operator()(T& out) const {
        return detail::FromValue(value, out);
    }
    bool operator()(float& out) const {
        double d;
        if (!detail::FromValue(value, d)) return false;
        // The range is tested before narrowing: 1e39 is refused because a float ends near 3.4e38.
        // NaN would pass this comparison, so WriteValue has to filter it out beforehand.
        if (std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    bool operator()(EnumView<void> out) const {
        std::int64_t v;
        if (!detail::FromValue(value, v)) return false;
        // Only declared values: a stray number would name no member.
        if (!out.Info().NameOf(v)) return false;
        out.Set(v);
        return true;
    }
    bool operator()(RefView<void> out) const {
        // An empty Value clears the reference, as does a Ref that holds null. Other kinds of Value
        // are refused below.
        if (std::holds_alternative<std::monostate>(value)) return out.Set(nullptr);
        auto* r = std::get_if<Ref<Object>>(&value);
        return r && out.Set(r->Get());
    }
    bool operator()(RecordView<void>) const { return false; }
    bool operator()(ListView<void>) const { return false; }
};

}  // namespace

const TypeInfo& Object::StaticType() {
    // Object passes no reflect function, and Build gives it neither a base nor a factory, so it
    // ends the m_base chain and reports IsAbstract().
    static const TypeInfo& info = ClassAccess::Build<Object>("engine.Object", nullptr);
    return info;
}

// Calls StaticType() during static initialization, so Object is in the table even if no other code
// asks for its type.
static const detail::TypeRegistrar g_objectRegistrar(&Object::StaticType);

// --- enums and records -------------------------------------------------------

const std::string* EnumInfo::NameOf(std::int64_t value) const {
    // When several names share a value, the first declared one is returned, so a name turned into
    // a number and back may come out different. The pointer refers into `values`.
    for (const auto& [name, v] : values)
        if (v == value) return &name;
    return nullptr;
}

std::optional<std::int64_t> EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& [n, v] : values)
        if (n == name) return v;
    return std::nullopt;
}

const FieldInfo* RecordInfo::FindField(std::string_view name) const {
    for (const FieldInfo& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// --- values ------------------------------------------------------------------

std::string DescribeValue(const Value& value) {
    std::ostringstream out;
    std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    out << "none";
                else if constexpr (std::is_same_v<V, bool>)
                    out << (v ? "true" : "false");
                else if constexpr (std::is_same_v<V, std::int64_t> || std::is_same_v<V, double>)
                    out << v;
                else if constexpr (std::is_same_v<V, std::string>)
                    out << '"' << v << '"';
                else if constexpr (std::is_same_v<V, Vector2>)
                    out << "(" << v.x << ", " << v.y << ")";
                else if constexpr (std::is_same_v<V, Vector3>)
                    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
                else if constexpr (std::is_same_v<V, Vector4> || std::is_same_v<V, Quaternion>)
                    out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
                else if constexpr (std::is_same_v<V, Color>)
                    out << "rgba(" << v.r << ", " << v.g << ", " << v.b << ", " << v.a << ")";
                else if constexpr (std::is_same_v<V, Rect>)
                    out << "rect(" << v.x << ", " << v.y << ", " << v.width << ", " << v.height << ")";
                else if constexpr (std::is_same_v<V, Ref<Object>>) {
                    Object* o = v.Get();
                    // An object prints as its short class name and its own name, such as Door
                    // 'Gate'; a null reference prints the same "none" as an empty Value.
                    out << (o ? std::string(o->GetType().Name()) + " '" + std::string(o->Name()) + "'" : "none");
                }
            },
            value);
    return out.str();
}

Value ReadValue(const TypeDesc& type, const void* at) { return VisitValue(type, at, ScalarReader{}); }

bool WriteValue(const TypeDesc& type, void* at, const Value& value) {
    // Non-finite numbers never enter a field through this door.
    if (!IsFinite(value)) return false;
    return VisitValue(type, at, ScalarWriter{value});
}

Value FieldInfo::Get(const Object& object) const { return ReadValue(*type, In(object)); }

bool FieldInfo::Set(Object& object, const Value& value) const {
    if (!WriteValue(*type, In(object), value)) return false;
    // The object is notified only after a successful write; a refused value leaves without this
    // call.
    object.AfterFieldsWritten();
    return true;
}

bool MethodInfo::Invoke(Object& target, std::span<const Value> args, Value* result) const {
    // Without an owner the class check is skipped.
    if (owner && !target.GetType().IsA(*owner)) return false;
    if (args.size() > params.size()) return false;
    std::vector<Value> full(args.begin(), args.end());
    // With three parameters and one argument, the defaults of parameters 1 and 2 are appended; if
    // either has none, the call is refused. Defaults then go through the same checks as passed
    // arguments.
    for (std::size_t i = args.size(); i < params.size(); ++i) {
        if (!params[i].defaultValue) return false;
        full.push_back(*params[i].defaultValue);
    }
    // The same checks as a field write: finite numbers, declared enum values.
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (!IsFinite(full[i])) return false;
        const TypeDesc& type = *params[i].type;
        if (type.kind == TypeKind::Enum) {
            auto* v = std::get_if<std::int64_t>(&full[i]);
            if (!v || !type.enumInfo()->NameOf(*v)) return false;
        }
    }
    return invoke(target, full, result);
}

// --- TypeInfo ----------------------------------------------------------------

std::string_view TypeInfo::Name() const {
    std::string_view full = m_fullName;
    // Dots inside a template's arguments belong to the arguments' names.
    auto dot = full.rfind('.', full.find('<'));
    return dot == std::string_view::npos ? full : full.substr(dot + 1);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Compares addresses, which works because each class has a single TypeInfo. A class counts as
    // being itself.
    for (const TypeInfo* t = this; t; t = t->m_base)
        if (t == &other) return true;
    return false;
}

// Builds the merged member lists once, recursing through the bases. They hold pointers into
// m_fields and m_methods, so adding a member afterwards would leave it out of the lists and could
// invalidate the pointers already taken.
void TypeInfo::Flatten() const {
    if (m_flattened) return;
    if (m_base) {
        m_allFields = m_base->Fields();
        m_allMethods = m_base->Methods();
    }
    for (const FieldInfo& f : m_fields) m_allFields.push_back(&f);
    for (const MethodInfo& m : m_methods) m_allMethods.push_back(&m);
    m_flattened = true;
}

const std::vector<const FieldInfo*>& TypeInfo::Fields() const {
    Flatten();
    return m_allFields;
}

const std::vector<const MethodInfo*>& TypeInfo::Methods() const {
    Flatten();
    return m_allMethods;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    // Goes base class first, so a field name declared in both base and subclass yields the base's
    // field, the reverse of FindMethod.
    for (const FieldInfo* f : Fields())
        if (f->name == name) return f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    // The most derived declaration wins.
    const auto& methods = Methods();
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if ((*it)->name == name) return *it;
    return nullptr;
}

const std::vector<const TypeInfo*>& TypeInfo::All() { return Table().all; }

const TypeInfo* TypeInfo::Find(std::string_view name) {
    TypeTable& t = Table();
    if (auto it = t.byFullName.find(name); it != t.byFullName.end()) return it->second;
    // A short name shared by several classes is found here with a null pointer, so the caller gets
    // the same result as for an unknown name.
    if (auto it = t.byShortName.find(name); it != t.byShortName.end()) return it->second;
    return nullptr;
}

namespace detail {

std::string DottedTypeName(std::string_view pretty) {
    // GCC: "... [with T = A::B; std::string_view = ...]"; Clang: "... [T = A::B]".
    std::string_view name;
    if (auto at = pretty.find("T = "); at != std::string_view::npos) {
        name = pretty.substr(at + 4);
        // GCC's text ends at the ';' and Clang's at the last ']'. A character that is absent gives
        // npos, the largest value, so min picks the other one.
        name = name.substr(0, std::min(name.find(';'), name.rfind(']')));
    }
    std::string out;
    // An anonymous namespace is skipped together with its "::", so no extra dot appears:
    // "A::(anonymous namespace)::B" becomes "A.B". Text without "T = " gives an empty string.
    for (std::size_t i = 0; i < name.size();) {
        if (name.compare(i, 2, "::") == 0) {
            out += '.';
            i += 2;
        } else if (name.compare(i, 13, "{anonymous}::") == 0) {
            i += 13;
        } else if (name.compare(i, 23, "(anonymous namespace)::") == 0) {
            i += 23;
        } else {
            out += name[i++];
        }
    }
    return out;
}

void RegisterType(const TypeInfo& info) {
    TypeTable& t = Table();
    // The first class registered under a full name keeps it; a later one is left out of All() and
    // the short names too.
    if (!t.byFullName.emplace(info.FullName(), &info).second) return;
    t.all.push_back(&info);
    auto [it, fresh] = t.byShortName.emplace(info.Name(), &info);
    // After "A.Door" and "B.Door", the entry for "Door" is null, and it stays in the map so that a
    // third Door cannot claim the name.
    if (!fresh && it->second != &info) it->second = nullptr;
}

}  // namespace detail
}  // namespace engine
