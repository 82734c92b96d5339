#pragma once
// Reflection: what content loading, Spawn, the save serializer, field copying
// and the tweak console know about a class.
//
// Sections:
//   1. Value kinds (TypeDesc) and TypeOf<T>()
//   2. Enumerations and plain records
//   3. Fields, methods and member tags
//   4. TypeInfo: one per reflected class
//   5. Builders and the registration macros
//
// A reflected class says so in its body and registers its members once, next
// to its definition, in declaration order:
//
//     // Door.h
//     class Door : public engine::Component {
//         TOLM_CLASS(Door, engine::Component)
//     public:
//         int neededKillCount = 5;
//         void Open();
//     private:
//         float m_punch = 0.2f;
//     };
//
//     // Door.cpp
//     TOLM_REFLECT(Door, "Door") {
//         t.Field<&Door::neededKillCount>("neededKillCount");
//         t.Field<&Door::m_punch>("m_punch", engine::kSerializedField);
//         t.Method("Open", &Door::Open);
//     }
//
// Fields are public and serialized by default; private serialized fields
// pass kSerializedField. Only serialized fields are copied, loaded and saved.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace engine {

class TypeInfo;
struct RecordInfo;
struct EnumInfo;

// ---------------------------------------------------------------------------
// 1. Value kinds
// ---------------------------------------------------------------------------

enum class TypeKind : std::uint8_t {
    Bool,
    Int32,
    Int64,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    Enum,       // an enumeration with names (EnumInfo)
    Record,     // a plain struct with reflected fields (RecordInfo)
    List,       // std::vector of any kind
    ObjectRef,  // Ref<T> to an Object
};

// Describes one C++ type a field, a list element or a parameter may have,
// with type-erased operations on a value of it. One static instance per type.
// Code that acts on a value by its kind visits it (VisitValue in
// engine/core/ReflectedValue.h) rather than switching over `kind`.
struct TypeDesc {
    TypeKind kind;
    // "int", "float", "Vector3", an enum's or record's full name, "List<int>";
    // "Ref" for references (the class referred to is refTarget(): naming it
    // here would recurse for a class that refers to itself).
    std::string name;
    std::size_t size = 0;

    void (*copy)(void* dst, const void* src) = nullptr;
    // A new default value on the heap, and its deletion.
    void* (*make)() = nullptr;
    void (*destroy)(void*) = nullptr;

    // Enum
    const EnumInfo* (*enumInfo)() = nullptr;
    std::int64_t (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, std::int64_t) = nullptr;

    // Record
    const RecordInfo* (*record)() = nullptr;

    // List
    const TypeDesc* (*element)() = nullptr;
    std::size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, std::size_t) = nullptr;
    void* (*listAt)(void*, std::size_t) = nullptr;

    // ObjectRef: the referenced class; read and write the reference. A write
    // of an object of the wrong class is refused (returns false).
    const TypeInfo* (*refTarget)() = nullptr;
    Object* (*refGet)(const void*) = nullptr;
    bool (*refSet)(void*, Object*) = nullptr;

    bool IsNumber() const {
        return kind == TypeKind::Int32 || kind == TypeKind::Int64 || kind == TypeKind::Float ||
               kind == TypeKind::Double;
    }
};

template <class T>
const TypeDesc& TypeOf();

// ---------------------------------------------------------------------------
// 2. Enumerations and plain records
// ---------------------------------------------------------------------------

struct EnumInfo {
    std::string fullName;
    std::vector<std::pair<std::string, std::int64_t>> values;  // declaration order

    // Name of a value, or nullptr when it has none.
    const std::string* NameOf(std::int64_t value) const;
    std::optional<std::int64_t> ValueOf(std::string_view name) const;
};

struct FieldInfo;

// A plain struct used as a field value (nested record, list element).
struct RecordInfo {
    std::string fullName;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view name) const;
};

// ---------------------------------------------------------------------------
// 3. Fields, methods and member tags
// ---------------------------------------------------------------------------

// Base of per-member tags (the console's tag derives from it).
struct MemberTag {
    virtual ~MemberTag() = default;
};

using Tags = std::vector<std::shared_ptr<const MemberTag>>;

template <class T>
const T* FindTag(const Tags& tags) {
    for (const auto& t : tags)
        if (auto* found = dynamic_cast<const T*>(t.get())) return found;
    return nullptr;
}

enum FieldFlag : std::uint32_t {
    kPublicField = 1u << 0,
    kSerializedField = 1u << 1,
    kHiddenField = 1u << 2,  // serialized, but kept out of inspectors and the console
};

// A scalar value passed to and from fields and methods by name. Integers of
// every width and enumerations travel as int64, floats as double.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Vector3, Vector4,
                           Quaternion, Color, Rect, Ref<Object>>;

std::string DescribeValue(const Value& value);

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    std::uint32_t flags = kPublicField | kSerializedField;
    void* (*address)(void* owner) = nullptr;  // owner: the Object (as Object*) or the record
    Tags tags;

    bool IsPublic() const { return flags & kPublicField; }
    bool IsSerialized() const { return flags & kSerializedField; }
    bool IsHidden() const { return flags & kHiddenField; }

    void* In(Object& object) const { return address(static_cast<void*>(&object)); }
    const void* In(const Object& object) const { return address(static_cast<void*>(const_cast<Object*>(&object))); }
    void* InRecord(void* record) const { return address(record); }

    // Scalar kinds only (not records or lists). Get gives monostate for
    // those; Set refuses a value of another kind or out of range.
    Value Get(const Object& object) const;
    bool Set(Object& object, const Value& value) const;

    template <class T>
    const T* Tag() const {
        return FindTag<T>(tags);
    }
};

// Reads and writes a scalar at an address of the given type.
Value ReadValue(const TypeDesc& type, const void* at);
bool WriteValue(const TypeDesc& type, void* at, const Value& value);

struct ParamInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    std::optional<Value> defaultValue;
};

struct MethodInfo {
    std::string name;
    std::vector<ParamInfo> params;
    const TypeDesc* returnType = nullptr;  // nullptr for void
    const TypeInfo* owner = nullptr;       // the class that declares it
    // Converts the arguments (exactly params.size() of them) and calls; false
    // when one cannot be converted.
    std::function<bool(Object&, std::span<const Value>, Value*)> invoke;
    Tags tags;

    // Calls the method with the given arguments; missing trailing arguments
    // take their declared defaults. False (and no call) when an argument is
    // missing or of the wrong kind, or the target is not of the owner class.
    bool Invoke(Object& target, std::span<const Value> args, Value* result = nullptr) const;

    template <class T>
    const T* Tag() const {
        return FindTag<T>(tags);
    }
};

// ---------------------------------------------------------------------------
// 4. TypeInfo
// ---------------------------------------------------------------------------

// Callback bits: which of Component's per-frame callbacks a class overrides.
enum CallbackBit : std::uint32_t {
    kHasFirstFrame = 1u << 0,
    kHasPhysicsStep = 1u << 1,
    kHasUpdate = 1u << 2,
    kHasLateFrame = 1u << 3,
    kHasImmediateGui = 1u << 4,
};

class TypeInfo {
public:
    // Dotted full name ("PellkinTools.Core.Helpers.AppVersion") and the last
    // segment ("AppVersion").
    std::string_view FullName() const { return m_fullName; }
    std::string_view Name() const;
    const TypeInfo* Base() const { return m_base; }
    bool IsA(const TypeInfo& other) const;
    bool IsAbstract() const { return m_factory == nullptr; }
    bool IsComponent() const { return m_isComponent; }

    // A new default instance (in the current World), or nullptr for an
    // abstract class.
    Object* Create() const { return m_factory ? m_factory() : nullptr; }

    // Fields and methods, base class first, each in declaration order.
    const std::vector<const FieldInfo*>& Fields() const;
    const std::vector<const MethodInfo*>& Methods() const;
    const std::vector<FieldInfo>& OwnFields() const { return m_fields; }
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;

    int ExecutionOrder() const { return m_executionOrder; }
    std::uint32_t Callbacks() const { return m_callbacks; }

    // Every registered class, in registration order.
    static const std::vector<const TypeInfo*>& All();
    // By full name, or by short name when only one class has it.
    static const TypeInfo* Find(std::string_view name);

private:
    friend struct ClassAccess;
    template <class T>
    friend class ClassBuilder;

    std::string m_fullName;
    const TypeInfo* m_base = nullptr;
    Object* (*m_factory)() = nullptr;
    std::vector<FieldInfo> m_fields;
    std::vector<MethodInfo> m_methods;
    int m_executionOrder = 0;
    std::uint32_t m_callbacks = 0;
    bool m_isComponent = false;
    mutable std::vector<const FieldInfo*> m_allFields;
    mutable std::vector<const MethodInfo*> m_allMethods;
    mutable bool m_flattened = false;
    void Flatten() const;
};

// ---------------------------------------------------------------------------
// 5. Builders and macros
// ---------------------------------------------------------------------------

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class T>
concept ReflectedRecord = requires {
    T::StaticRecord();
};

template <class T>
concept ReflectedEnum = std::is_enum_v<T> && requires(T e) {
    TolmEnumInfo(e);
};

void RegisterType(const TypeInfo& info);

// Converts a Value to an argument of type T; false when it cannot.
template <class T>
bool FromValue(const Value& v, T& out);
template <class T>
Value ToValue(const T& v);

}  // namespace detail

// Field or method handle returned by the builders, to add tags.
template <class Member>
class MemberRef {
public:
    explicit MemberRef(Member& m) : m_member(&m) {}
    MemberRef& Tag(std::shared_ptr<const MemberTag> tag) {
        m_member->tags.push_back(std::move(tag));
        return *this;
    }

private:
    Member* m_member;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(TypeInfo& info) : m_info(info) {}

    template <auto M>
    MemberRef<FieldInfo> Field(std::string name, std::uint32_t flags = kPublicField | kSerializedField) {
        using Member = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = &TypeOf<Member>();
        f.flags = flags;
        f.address = [](void* owner) -> void* { return &(static_cast<T*>(static_cast<Object*>(owner))->*M); };
        m_info.m_fields.push_back(std::move(f));
        return MemberRef<FieldInfo>(m_info.m_fields.back());
    }

    // A method of T or of one of its bases. paramNames and defaults name the
    // parameters and give defaults for the last ones (defaults align right).
    template <class C, class R, class... A>
    MemberRef<MethodInfo> Method(std::string name, R (C::*fn)(A...), std::vector<std::string> paramNames = {},
                                 std::vector<Value> defaults = {}) {
        return AddMethod<R, A...>(std::move(name), std::move(paramNames), std::move(defaults),
                                  [fn](T& self, A... a) -> R { return (self.*fn)(std::forward<A>(a)...); });
    }
    template <class C, class R, class... A>
    MemberRef<MethodInfo> Method(std::string name, R (C::*fn)(A...) const, std::vector<std::string> paramNames = {},
                                 std::vector<Value> defaults = {}) {
        return AddMethod<R, A...>(std::move(name), std::move(paramNames), std::move(defaults),
                                  [fn](T& self, A... a) -> R { return (self.*fn)(std::forward<A>(a)...); });
    }

private:
    template <class R, class... A, class F>
    MemberRef<MethodInfo> AddMethod(std::string name, std::vector<std::string> paramNames, std::vector<Value> defaults,
                                    F call);

    TypeInfo& m_info;
};

template <class R>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : m_info(info) {}

    template <auto M>
    MemberRef<FieldInfo> Field(std::string name, std::uint32_t flags = kPublicField | kSerializedField) {
        using Member = std::remove_cvref_t<decltype(std::declval<R&>().*M)>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = &TypeOf<Member>();
        f.flags = flags;
        f.address = [](void* owner) -> void* { return &(static_cast<R*>(owner)->*M); };
        m_info.fields.push_back(std::move(f));
        return MemberRef<FieldInfo>(m_info.fields.back());
    }

private:
    RecordInfo& m_info;
};

class EnumBuilder {
public:
    explicit EnumBuilder(EnumInfo& info) : m_info(info) {}
    template <class E>
    EnumBuilder& Value(std::string name, E value) {
        m_info.values.emplace_back(std::move(name), static_cast<std::int64_t>(value));
        return *this;
    }

private:
    EnumInfo& m_info;
};

// Builds TypeInfos; a friend of every reflected class (TOLM_CLASS), so it can
// see which callbacks a class overrides.
struct ClassAccess {
    // `abstract`: the class is never made through reflection, whatever its
    // constructors (TOLM_ABSTRACT_CLASS).
    template <class T>
    static const TypeInfo& Build(std::string_view fullName, void (*reflect)(ClassBuilder<T>&), bool abstract = false) {
        auto* info = new TypeInfo();  // lives as long as the program
        info->m_fullName = std::string(fullName);
        if constexpr (!std::is_same_v<T, Object>) info->m_base = &T::Super::StaticType();
        // A class can keep its constructor protected and still be made
        // through its TypeInfo (ClassAccess is a friend); kNoFactory opts out.
        if constexpr (!std::is_same_v<T, Object> && !std::is_abstract_v<T> && requires { new T(); }) {
            if constexpr (!requires { requires T::kNoFactory; })
                if (!abstract) info->m_factory = &ClassAccess::Create<T>;
        }
        if constexpr (requires { T::kIsComponent; }) FillComponent<T>(*info);
        ClassBuilder<T> builder(*info);
        if (reflect) reflect(builder);
        detail::RegisterType(*info);
        return *info;
    }

    template <class T>
    static Object* Create() {
        return new T();
    }

    // Defined in Component.h.
    template <class T>
    static void FillComponent(TypeInfo& info);

    static void SetComponentInfo(TypeInfo& info, int order, std::uint32_t callbacks) {
        info.m_isComponent = true;
        info.m_executionOrder = order;
        info.m_callbacks = callbacks;
    }
};

namespace detail {
template <class T>
constexpr std::string_view RawTypeName() {
    return __PRETTY_FUNCTION__;
}
std::string DottedTypeName(std::string_view prettyFunction);
}  // namespace detail

// T's C++ name in the dotted form reflection uses ("PellkinTools.Core.Helpers.
// AppVersion"), anonymous namespaces left out; for the names of class
// template instantiations, which cannot ask T's TypeInfo while it is being
// built. Costs a parse: call it once, where a TypeInfo is made.
template <class T>
std::string DottedTypeName() {
    return detail::DottedTypeName(detail::RawTypeName<T>());
}

namespace detail {
struct TypeRegistrar {
    explicit TypeRegistrar(const TypeInfo& (*get)()) { get(); }
};
}  // namespace detail

}  // namespace engine

#define TOLM_CAT_INNER(a, b) a##b
#define TOLM_CAT(a, b) TOLM_CAT_INNER(a, b)

// In the body of a reflected class. Leaves the access at public.
#define TOLM_CLASS(Self, Base)                                                                                         \
public:                                                                                                                \
    using Super = Base;                                                                                                \
    using ReflectedClass = Self;                                                                                       \
    static const ::engine::TypeInfo& StaticType();                                                                     \
    const ::engine::TypeInfo& GetType() const override { return Self::StaticType(); }                                  \
    static void TolmReflect(::engine::ClassBuilder<Self>& t);                                                          \
    friend struct ::engine::ClassAccess;

// In the body of a reflected class that reflection never makes, instead of
// TOLM_CLASS + TOLM_REFLECT: a generic base parameterised by its subclass
// (Singleton<T>), or a base that only stands for its subclasses. Its TypeInfo
// is made on first use (for a class template: when a reflected subclass
// registers), reports IsAbstract() and has no members of its own. FullName is
// an expression; a class template builds it with DottedTypeName<T>(), so each
// instantiation has its own ("Ns.Singleton<Ns.GameController>"). Leaves the
// access at public.
#define TOLM_ABSTRACT_CLASS(Self, Base, FullName)                                                                      \
public:                                                                                                                \
    using Super = Base;                                                                                                \
    using ReflectedClass = Self;                                                                                       \
    static const ::engine::TypeInfo& StaticType() {                                                                    \
        static const ::engine::TypeInfo& info = ::engine::ClassAccess::Build<Self>(FullName, nullptr, true);           \
        return info;                                                                                                   \
    }                                                                                                                  \
    const ::engine::TypeInfo& GetType() const override { return Self::StaticType(); }                                  \
    friend struct ::engine::ClassAccess;

// In the class's source file, inside its namespace, followed by the body that
// registers its members through `t` (a member function: private fields are
// in reach).
#define TOLM_REFLECT(Self, FullName)                                                                                   \
    const ::engine::TypeInfo& Self::StaticType() {                                                                     \
        static const ::engine::TypeInfo& info = ::engine::ClassAccess::Build<Self>(FullName, &Self::TolmReflect);      \
        return info;                                                                                                   \
    }                                                                                                                  \
    static const ::engine::detail::TypeRegistrar TOLM_CAT(tolm_registrar_, __LINE__)(&Self::StaticType);               \
    void Self::TolmReflect([[maybe_unused]] ::engine::ClassBuilder<Self>& t)

// In the body of a plain struct used as a field value.
#define TOLM_RECORD(Self)                                                                                              \
    static const ::engine::RecordInfo& StaticRecord();                                                                 \
    static void TolmReflect(::engine::RecordBuilder<Self>& r);

// In its source file, followed by the body that registers fields through `r`.
#define TOLM_REFLECT_RECORD(Self, FullName)                                                                            \
    const ::engine::RecordInfo& Self::StaticRecord() {                                                                 \
        static const ::engine::RecordInfo* info = [] {                                                                 \
            auto* i = new ::engine::RecordInfo();                                                                      \
            i->fullName = FullName;                                                                                    \
            ::engine::RecordBuilder<Self> b(*i);                                                                       \
            Self::TolmReflect(b);                                                                                      \
            return i;                                                                                                  \
        }();                                                                                                           \
        return *info;                                                                                                  \
    }                                                                                                                  \
    void Self::TolmReflect([[maybe_unused]] ::engine::RecordBuilder<Self>& r)

// Next to an enumeration, in its namespace: declares its names.
#define TOLM_ENUM(Enum) const ::engine::EnumInfo& TolmEnumInfo(Enum);

// In a source file, in the enum's namespace, followed by `e.Value("A", Enum::A)...;`.
#define TOLM_REFLECT_ENUM(Enum, FullName)                                                                              \
    static void TOLM_CAT(tolm_enum_, __LINE__)([[maybe_unused]] ::engine::EnumBuilder & e);                            \
    const ::engine::EnumInfo& TolmEnumInfo(Enum) {                                                                     \
        static const ::engine::EnumInfo* info = [] {                                                                   \
            auto* i = new ::engine::EnumInfo();                                                                        \
            i->fullName = FullName;                                                                                    \
            ::engine::EnumBuilder b(*i);                                                                               \
            TOLM_CAT(tolm_enum_, __LINE__)(b);                                                                         \
            return i;                                                                                                  \
        }();                                                                                                           \
        return *info;                                                                                                  \
    }                                                                                                                  \
    static void TOLM_CAT(tolm_enum_, __LINE__)([[maybe_unused]] ::engine::EnumBuilder & e)

#include "engine/core/ReflectionImpl.h"
