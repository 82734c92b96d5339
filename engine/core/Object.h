#pragma once
// Object: the base of everything the world tracks (scene objects, components,
// data assets), and Ref<T>, the weak handle to one.
//
// Every Object lives in the current World's registry from its construction to
// its deletion. A Ref<T> is {slot, generation}: it resolves through the
// registry, and once the object is gone the generation no longer matches, so
// the Ref compares equal to nullptr. Generations come from one counter for the
// whole process and are never reused, so a Ref can never come to name another
// object, not even in a later World. Hold Refs, never raw pointers, in
// anything that outlives a call.
//
// Destruction (Destroy, DestroyNow) and creation live in World.h.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class TypeInfo;
class World;
struct ClassAccess;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const { return StaticType(); }

    // Scene objects and data assets keep their own name; a component answers
    // its scene object's.
    virtual std::string_view Name() const { return {}; }
    virtual void Name(std::string_view) {}

    // Unique for the whole run; never reused.
    int InstanceId() const { return static_cast<int>(m_generation); }

    // Kept out of hierarchy listings (tools, the console) when set.
    bool HiddenInHierarchy() const { return (m_flags & kHidden) != 0; }
    void HiddenInHierarchy(bool hidden) { hidden ? m_flags |= kHidden : m_flags &= ~kHidden; }

    // True between Destroy() and the end of the frame, when it takes effect.
    bool DestroyPending() const { return (m_flags & kDestroyPending) != 0; }

    // Called after fields were written through reflection (a copy, content,
    // save data), so that state derived from them can be brought up to date.
    virtual void AfterFieldsWritten() {}

protected:
    // Spare bits for subclasses; the base uses the low byte.
    std::uint32_t m_flags = 0;
    static constexpr std::uint32_t kHidden = 1u << 0;
    static constexpr std::uint32_t kDestroyPending = 1u << 1;
    static constexpr std::uint32_t kDestroying = 1u << 2;

private:
    friend class World;
    friend class ObjectRegistry;
    template <class T>
    friend class Ref;
    friend struct detail_access;

    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

// The registry of live objects: slots in fixed-size blocks, so lookups are two
// loads and growth never moves what is already there.
class ObjectRegistry {
public:
    ObjectRegistry();
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    Object* Resolve(std::uint32_t slot, std::uint32_t generation) const {
        if (slot >= m_size) return nullptr;
        const Block& b = *m_blocks[slot >> kBlockBits];
        std::uint32_t i = slot & kBlockMask;
        return b.generations[i] == generation ? b.objects[i] : nullptr;
    }

    // Calls fn for every live object, in slot order. Objects created during
    // the walk may or may not be visited; none is visited twice.
    void ForEach(const std::function<void(Object&)>& fn) const;
    std::size_t LiveCount() const { return m_live; }

private:
    friend class Object;
    static constexpr std::uint32_t kBlockBits = 12;
    static constexpr std::uint32_t kBlockSize = 1u << kBlockBits;
    static constexpr std::uint32_t kBlockMask = kBlockSize - 1;

    // Two parallel arrays keep a slot at 12 bytes. A free slot has generation
    // 0 and keeps the index of the next free slot in its object entry.
    struct Block {
        Object* objects[kBlockSize];
        std::uint32_t generations[kBlockSize];
    };

    void Add(Object& object);
    void Remove(Object& object);

    Block** m_blocks = nullptr;
    std::uint32_t m_blockCount = 0;
    std::uint32_t m_size = 0;  // slots handed out so far
    std::uint32_t m_freeHead = UINT32_MAX;
    std::size_t m_live = 0;
};

namespace detail {
// The registry of the current World, or none; set by World.
inline const ObjectRegistry* g_currentRegistry = nullptr;
inline const ObjectRegistry* CurrentRegistry() { return g_currentRegistry; }
}  // namespace detail

// Weak handle to an Object of type T.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            const Object* o = object;
            m_slot = o->m_slot;
            m_generation = o->m_generation;
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : m_slot(other.m_slot), m_generation(other.m_generation) {}

    // The object, or nullptr once it has been destroyed.
    T* Get() const {
        if (m_generation == 0) return nullptr;
        const ObjectRegistry* r = detail::CurrentRegistry();
        return r ? static_cast<T*>(r->Resolve(m_slot, m_generation)) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Two Refs are equal when they name the same live object, or are both
    // none (a destroyed object counts as none).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const Object*>(Get()) == static_cast<const Object*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* object) const { return Get() == object; }

    // The handle itself, alive or not: key maps by this, not by the Ref,
    // since Refs to destroyed objects all compare equal.
    std::uint64_t Id() const { return (std::uint64_t(m_generation) << 32) | m_slot; }
    bool IsNone() const { return m_generation == 0; }

private:
    template <class U>
    friend class Ref;
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

// A Ref<T> to the same object if it is a T, otherwise none.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine
