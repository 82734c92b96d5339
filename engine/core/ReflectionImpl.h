/*
 * Builds, for a C++ type, one static TypeDesc holding its name, size and type-erased operations,
 * so that code with only a void* can copy, create or edit the object. Between typed and untyped
 * code, data travels as Value: FromValue checks and narrows, ToValue widens. AddMethod joins the
 * two halves: it describes the parameters through ParamDesc and stores an invoker, which has
 * CallWith convert the arguments, make the call and turn the return value into a Value. If an
 * argument doesn't convert, the invoker returns false and the method isn't run.
 */
#pragma once
// Template definitions behind Reflection.h: TypeOf<T>() for every value kind,
// conversions between Value and C++ types, and method invokers. Included at
// the end of Reflection.h; not meant to be read first.

#include <cmath>
#include <limits>

namespace engine::detail {

// Assigns rather than constructs, so dst must already point to a live T, not to raw memory.
template <class T>
void CopyAs(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

// Fills in what the kinds have in common; TypeOf adds the enum, record, list or reference hooks
// afterwards. T must be default-constructible and copy-assignable.
template <class T>
TypeDesc MakeDesc(TypeKind kind, std::string name) {
    TypeDesc d{kind, std::move(name)};
    d.size = sizeof(T);
    d.copy = &CopyAs<T>;
    // The parentheses value-initialise, so a new int is 0. The result must go back to destroy of
    // the same descriptor.
    d.make = []() -> void* { return new T(); };
    d.destroy = [](void* p) { delete static_cast<T*>(p); };
    return d;
}

// Takes the element's name from its own descriptor, so nesting resolves by recursion: a vector of
// vectors of int is named List<List<int>>.
template <class T>
std::string ListName() {
    return "List<" + TypeOf<T>().name + ">";
}

}  // namespace engine::detail

namespace engine {

// Matches T exactly, so const and references must be stripped first, as ParamDesc does. The
// descriptor is built on the first call and keeps its address. long and long long have separate
// descriptors with the same kind and name.
template <class T>
const TypeDesc& TypeOf() {
    using detail::MakeDesc;
    if constexpr (std::is_same_v<T, bool>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Bool, "bool");
        return d;
    } else if constexpr (std::is_same_v<T, int>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Int32, "int");
        return d;
    } else if constexpr (std::is_same_v<T, long> || std::is_same_v<T, long long>) {
        // Where long has 4 bytes, as on 64-bit Windows, describing it fails to compile; long long
        // still works.
        static_assert(sizeof(T) == 8);
        static const TypeDesc d = MakeDesc<T>(TypeKind::Int64, "long");
        return d;
    } else if constexpr (std::is_same_v<T, float>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Float, "float");
        return d;
    } else if constexpr (std::is_same_v<T, double>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Double, "double");
        return d;
    } else if constexpr (std::is_same_v<T, std::string>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::String, "string");
        return d;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Vector2, "Vector2");
        return d;
    } else if constexpr (std::is_same_v<T, Vector3>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Vector3, "Vector3");
        return d;
    } else if constexpr (std::is_same_v<T, Vector4>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Vector4, "Vector4");
        return d;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Quaternion, "Quaternion");
        return d;
    } else if constexpr (std::is_same_v<T, Color>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Color, "Color");
        return d;
    } else if constexpr (std::is_same_v<T, Rect>) {
        static const TypeDesc d = MakeDesc<T>(TypeKind::Rect, "Rect");
        return d;
    } else if constexpr (detail::ReflectedEnum<T>) {
        static const TypeDesc d = [] {
            TypeDesc t = MakeDesc<T>(TypeKind::Enum, TolmEnumInfo(T{}).fullName);
            t.enumInfo = [] { return &TolmEnumInfo(T{}); };
            t.enumGet = [](const void* p) { return static_cast<std::int64_t>(*static_cast<const T*>(p)); };
            // Stores the number without looking for a matching enumerator, so combined flags with
            // no name of their own are kept.
            t.enumSet = [](void* p, std::int64_t v) { *static_cast<T*>(p) = static_cast<T>(v); };
            return t;
        }();
        return d;
    } else if constexpr (detail::ReflectedRecord<T>) {
        static const TypeDesc d = [] {
            TypeDesc t = MakeDesc<T>(TypeKind::Record, T::StaticRecord().fullName);
            t.record = [] { return &T::StaticRecord(); };
            return t;
        }();
        return d;
    } else if constexpr (detail::IsVector<T>::value) {
        using E = typename detail::IsVector<T>::Element;
        static const TypeDesc d = [] {
            TypeDesc t = MakeDesc<T>(TypeKind::List, detail::ListName<E>());
            t.element = [] { return &TypeOf<E>(); };
            t.listSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
            // Growing may move the elements, so pointers got from listAt must be fetched again
            // after a resize.
            t.listResize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
            t.listAt = [](void* p, std::size_t i) -> void* {
                if constexpr (std::is_same_v<E, bool>) {
                    // std::vector<bool> packs its elements as bits, so there is no bool whose
                    // address could be returned.
                    static_assert(!std::is_same_v<E, bool>, "use std::vector<int> or a record for lists of flags");
                    return nullptr;
                } else {
                    // No bounds check: i must be below listSize.
                    return &(*static_cast<T*>(p))[i];
                }
            };
            return t;
        }();
        return d;
    } else if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::Target;
        static const TypeDesc d = [] {
            // The name is the same for every target class; refTarget tells them apart.
            TypeDesc t = MakeDesc<T>(TypeKind::ObjectRef, "Ref");
            t.refTarget = [] { return &Target::StaticType(); };
            t.refGet = [](const void* p) -> Object* { return static_cast<const T*>(p)->Get(); };
            // Null clears the reference and succeeds. An object that isn't a Target gives false
            // and leaves the old reference in place.
            t.refSet = [](void* p, Object* o) {
                if (!o) {
                    *static_cast<T*>(p) = nullptr;
                    return true;
                }
                auto* typed = dynamic_cast<Target*>(o);
                if (!typed) return false;
                *static_cast<T*>(p) = T(typed);
                return true;
            };
            return t;
        }();
        return d;
    } else {
        // The condition depends on T, so the error appears only when an unsupported type gets
        // here.
        static_assert(sizeof(T) == 0, "type not supported by reflection");
    }
}

namespace detail {

// Returns whether v fitted. Bools and numbers don't mix: true is refused for an int, and 1 for a
// bool. Use out only after a true result, as a failed object pointer conversion sets it to null.
template <class T>
bool FromValue(const Value& v, T& out) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
        return false;
    } else if constexpr (std::is_integral_v<U>) {
        std::int64_t i;
        // A double must hold a whole number: 3.0 becomes 3, while 3.5, NaN and infinity are
        // refused. The 9.2e18 limit stays below 2^63, about 9.22e18, from where the cast would be
        // undefined.
        if (auto* p = std::get_if<std::int64_t>(&v))
            i = *p;
        else if (auto* d = std::get_if<double>(&v);
                 d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18)
            i = static_cast<std::int64_t>(*d);
        else
            return false;
        // For a narrower type such as int, 3000000000 is refused here instead of wrapping to a
        // negative number.
        if (i < static_cast<std::int64_t>(std::numeric_limits<U>::min()) ||
            i > static_cast<std::int64_t>(std::numeric_limits<U>::max()))
            return false;
        out = static_cast<U>(i);
        return true;
    } else if constexpr (std::is_floating_point_v<U>) {
        if (auto* d = std::get_if<double>(&v)) return out = static_cast<U>(*d), true;
        // Large integers may lose precision: 16777217 becomes 16777216 as a float.
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<U>(*i), true;
        return false;
    } else if constexpr (std::is_enum_v<U>) {
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<U>(*i), true;
        return false;
    } else if constexpr (IsRef<U>::value) {
        using Target = typename IsRef<U>::Target;
        if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
        auto* r = std::get_if<Ref<Object>>(&v);
        if (!r) return false;
        Object* o = r->Get();
        // A reference that no longer yields an object converts to null and succeeds, like an empty
        // value.
        if (!o) return out = nullptr, true;
        auto* typed = dynamic_cast<Target*>(o);
        if (!typed) return false;
        out = U(typed);
        return true;
    } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Object, std::remove_pointer_t<U>>) {
        using Target = std::remove_pointer_t<U>;
        if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
        auto* r = std::get_if<Ref<Object>>(&v);
        if (!r) return false;
        out = dynamic_cast<Target*>(r->Get());
        // dynamic_cast gives null both for a null source and for a wrong class; asking r again
        // makes only the wrong class fail.
        return out != nullptr || r->Get() == nullptr;
    } else {
        if (auto* p = std::get_if<U>(&v)) return out = *p, true;
        return false;
    }
}

template <class T>
Value ToValue(const T& v) {
    using U = std::remove_cvref_t<T>;
    // bool must come first because it is integral too: turned into an int64, it would be refused
    // by FromValue for a bool.
    if constexpr (std::is_same_v<U, bool>)
        return v;
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        return static_cast<std::int64_t>(v);
    else if constexpr (std::is_floating_point_v<U>)
        return static_cast<double>(v);
    else if constexpr (IsRef<U>::value)
        return Ref<Object>(v.Get());
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Object, std::remove_pointer_t<U>>)
        return Ref<Object>(static_cast<Object*>(v));
    else if constexpr (std::is_constructible_v<Value, U>)
        return Value(v);
    else
        return std::monostate{};
}

// Parameter type description: pointers to Objects are described as Refs.
template <class A>
const TypeDesc* ParamDesc() {
    using U = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Object, std::remove_pointer_t<U>>)
        return &TypeOf<Ref<std::remove_pointer_t<U>>>();
    else
        return &TypeOf<U>();
}

// args must hold a value for each parameter, defaults included: they are read by index, and
// defaultValue isn't consulted here.
template <class... A, std::size_t... I, class F>
bool CallWith(F& call, [[maybe_unused]] std::span<const Value> args, std::index_sequence<I...>, Value* result) {
    // Reference parameters bind to these copies, so what the method writes to them doesn't reach
    // args.
    std::tuple<std::remove_cvref_t<A>...> converted;
    // Converts from left to right and stops at the first failure. Without parameters the empty
    // fold is true.
    bool ok = (FromValue(args[I], std::get<I>(converted)) && ...);
    if (!ok) return false;
    using R = decltype(call(std::get<I>(converted)...));
    if constexpr (std::is_void_v<R>) {
        call(std::get<I>(converted)...);
        if (result) *result = std::monostate{};
    } else {
        // Copies the value even if the method returns a reference. A null result just drops it.
        auto r = call(std::get<I>(converted)...);
        if (result) *result = ToValue(r);
    }
    return true;
}

}  // namespace detail

template <class T>
template <class R, class... A, class F>
MemberRef<MethodInfo> ClassBuilder<T>::AddMethod(std::string name, std::vector<std::string> paramNames,
                                                 std::vector<Value> defaults, F call) {
    MethodInfo m;
    m.name = std::move(name);
    // The extra nullptr keeps the array from having zero length when there are no parameters.
    const TypeDesc* types[] = {detail::ParamDesc<A>()..., nullptr};
    constexpr std::size_t n = sizeof...(A);
    for (std::size_t i = 0; i < n; ++i) {
        ParamInfo p;
        p.name = i < paramNames.size() ? paramNames[i] : "arg" + std::to_string(i);
        p.type = types[i];
        // Defaults belong to the last parameters.
        std::size_t firstDefault = n - std::min(n, defaults.size());
        // With three parameters and one default, firstDefault is 2, so defaults[0] goes to the
        // third. Surplus defaults make it 0, and those past the last parameter are ignored.
        if (i >= firstDefault) p.defaultValue = defaults[i - firstDefault];
        m.params.push_back(std::move(p));
    }
    if constexpr (!std::is_void_v<R>) m.returnType = detail::ParamDesc<R>();
    // Keeps the address of m_info, which must stay in place for as long as the method uses it.
    m.owner = &m_info;
    m.invoke = [call](Object& target, std::span<const Value> args, Value* result) -> bool {
        // The cast doesn't check the class: target must really be a T.
        T& self = static_cast<T&>(target);
        auto fn = [&](std::remove_cvref_t<A>&... a) -> decltype(auto) { return call(self, a...); };
        return detail::CallWith<A...>(fn, args, std::index_sequence_for<A...>{}, result);
    };
    m_info.m_methods.push_back(std::move(m));
    return MemberRef<MethodInfo>(m_info.m_methods.back());
}

}  // namespace engine
