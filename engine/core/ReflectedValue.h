#pragma once
// ReflectedValue: the one dispatch over the values reflection describes.
// Whatever walks fields by their TypeDesc (the state hash, the field codec
// behind content files and JSON saves, binary saves, Spawn, the Value
// conversions) calls VisitValue instead of switching over TypeKind itself.
//
// VisitValue hands the value to a callable as its own C++ type for the kinds
// that have one, and as a view for the type-erased kinds (enumerations,
// records, lists and references). A callable that recurses visits a record's
// fields or a list's elements with itself:
//
//     struct CountScalars {
//         int count = 0;
//         void operator()(const auto&) { ++count; }  // bool, int, ..., Rect
//         void operator()(EnumView<const void>) { ++count; }
//         void operator()(RefView<const void>) { ++count; }
//         void operator()(RecordView<const void> record) {
//             record.ForEachField([&](const FieldInfo& f, const void* at) { VisitValue(*f.type, at, *this); });
//         }
//         void operator()(ListView<const void> list) {
//             for (std::size_t i = 0; i < list.Size(); ++i) VisitValue(list.Element(), list.At(i), *this);
//         }
//     };
//
// It is a template over the callable: one switch, inlined into its caller,
// with no allocation and no call through a pointer beyond those the
// type-erased kinds need (TypeDesc's enumGet, listAt, refGet, ...).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "engine/core/Reflection.h"

namespace engine {

namespace detail {
// T, const when Void is const void.
template <class Void, class T>
using ConstLike = std::conditional_t<std::is_const_v<Void>, const T, T>;
}  // namespace detail

// The part every view shares: the value's type and address. `Void` is
// `void` for a value that may be written, `const void` for one only read.
template <class Void>
class ValueView {
public:
    ValueView(const TypeDesc& type, Void* at) : m_type(&type), m_at(at) {}
    const TypeDesc& Type() const { return *m_type; }
    Void* Address() const { return m_at; }

protected:
    // The type-erased operations take a non-const pointer; the views that
    // only read never write through it.
    void* Mutable() const { return const_cast<void*>(m_at); }

    const TypeDesc* m_type;
    Void* m_at;
};

// An enumeration's value as its number.
template <class Void>
class EnumView : public ValueView<Void> {
public:
    using ValueView<Void>::ValueView;
    const EnumInfo& Info() const { return *this->m_type->enumInfo(); }
    std::int64_t Get() const { return this->m_type->enumGet(this->m_at); }
    // Stores the number as it is: check Info().NameOf() first.
    void Set(std::int64_t value) const requires(!std::is_const_v<Void>) { this->m_type->enumSet(this->m_at, value); }
};

// A plain struct with reflected fields (a nested record, a list element).
template <class Void>
class RecordView : public ValueView<Void> {
public:
    using ValueView<Void>::ValueView;
    const RecordInfo& Info() const { return *this->m_type->record(); }

    // Calls f(field, address of its value) for each serialized field, in
    // declaration order. When f returns bool, false stops the walk and
    // ForEachField returns false; otherwise it returns true.
    template <class F>
    bool ForEachField(F&& f) const {
        for (const FieldInfo& field : Info().fields) {
            if (!field.IsSerialized()) continue;
            Void* at = field.InRecord(this->Mutable());
            if constexpr (std::is_void_v<std::invoke_result_t<F&, const FieldInfo&, Void*>>)
                f(field, at);
            else if (!f(field, at))
                return false;
        }
        return true;
    }
};

// A std::vector of any kind; visit an element with
// VisitValue(list.Element(), list.At(i), f).
template <class Void>
class ListView : public ValueView<Void> {
public:
    using ValueView<Void>::ValueView;
    const TypeDesc& Element() const { return *this->m_type->element(); }
    std::size_t Size() const { return this->m_type->listSize(this->m_at); }
    // Element i (below Size()); valid until the list is resized.
    Void* At(std::size_t i) const { return this->m_type->listAt(this->Mutable(), i); }
    // New elements take their default value.
    void Resize(std::size_t size) const requires(!std::is_const_v<Void>) { this->m_type->listResize(this->m_at, size); }
};

// A Ref<T> to an Object.
template <class Void>
class RefView : public ValueView<Void> {
public:
    using ValueView<Void>::ValueView;
    Object* Get() const { return this->m_type->refGet(this->m_at); }
    // Refuses (false) an object that is not of the class referred to;
    // nullptr clears the reference.
    bool Set(Object* object) const requires(!std::is_const_v<Void>) { return this->m_type->refSet(this->m_at, object); }
};

// The kinds whose value is a plain struct of floats, without padding.
template <class T>
concept FloatStruct = std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
        std::is_same_v<T, Quaternion> || std::is_same_v<T, Color> || std::is_same_v<T, Rect>;

// Their floats in memory order: x, y(, z(, w)); r, g, b, a; x, y, width,
// height.
template <class T>
requires FloatStruct<std::remove_const_t<T>>
auto Floats(T& value) {
    using Float = std::conditional_t<std::is_const_v<T>, const float, float>;
    constexpr std::size_t n = sizeof(T) / sizeof(float);
    static_assert(std::is_standard_layout_v<T> && sizeof(T) == n * sizeof(float));
    return std::span<Float, n>(reinterpret_cast<Float*>(&value), n);
}

// Calls f with the value at `at`, of type `type`, and returns what f
// returns; every overload of f must return the same type. f receives, as
// references (to const when `at` is const void*):
//   bool, int, std::int64_t, float, double, std::string,
//   Vector2, Vector3, Vector4, Quaternion, Color, Rect;
// and by value EnumView, RecordView, ListView or RefView<Void>.
template <class Void, class F>
requires std::is_void_v<Void>
decltype(auto) VisitValue(const TypeDesc& type, Void* at, F&& f) {
    using detail::ConstLike;
    switch (type.kind) {
    case TypeKind::Bool:
        return f(*static_cast<ConstLike<Void, bool>*>(at));
    case TypeKind::Int32:
        return f(*static_cast<ConstLike<Void, int>*>(at));
    case TypeKind::Int64:
        return f(*static_cast<ConstLike<Void, std::int64_t>*>(at));
    case TypeKind::Float:
        return f(*static_cast<ConstLike<Void, float>*>(at));
    case TypeKind::Double:
        return f(*static_cast<ConstLike<Void, double>*>(at));
    case TypeKind::String:
        return f(*static_cast<ConstLike<Void, std::string>*>(at));
    case TypeKind::Vector2:
        return f(*static_cast<ConstLike<Void, Vector2>*>(at));
    case TypeKind::Vector3:
        return f(*static_cast<ConstLike<Void, Vector3>*>(at));
    case TypeKind::Vector4:
        return f(*static_cast<ConstLike<Void, Vector4>*>(at));
    case TypeKind::Quaternion:
        return f(*static_cast<ConstLike<Void, Quaternion>*>(at));
    case TypeKind::Color:
        return f(*static_cast<ConstLike<Void, Color>*>(at));
    case TypeKind::Rect:
        return f(*static_cast<ConstLike<Void, Rect>*>(at));
    case TypeKind::Enum:
        return f(EnumView<Void>(type, at));
    case TypeKind::Record:
        return f(RecordView<Void>(type, at));
    case TypeKind::List:
        return f(ListView<Void>(type, at));
    case TypeKind::ObjectRef:
        return f(RefView<Void>(type, at));
    }
    // Every TypeKind is handled above, and TypeOf<T>() makes no other.
    __builtin_unreachable();
}

}  // namespace engine
