#pragma once
// Where tweens live: each tween's record (TweenState, with its rarely read
// part TweenCold), the dense copy an update walks for in-place floats
// (DirectRun), and the arena their memory comes from. Shared by the sources
// of engine/tween; code that adds its own kind of tween includes it only for
// the definition of Tweens::Add at the end. Not for other callers.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/tween/Tweens.h"

namespace engine::detail {

class TweenPool;

// What a tween needs only now and then, kept apart (in the pool's cold
// arena) so that the blocks an update walks stay small.
struct TweenCold {
    Tweens* owner = nullptr;
    std::function<void()> onUpdate, onStepComplete, onComplete, onKill;
    std::function<void()> call;  // a delayed call's function
    std::optional<Curve> curve;

    SequenceDriver* sequence = nullptr;  // when this is a sequence
    int lastLoop = 0;                    // where the parent last put it
    float lastLocal = -1;
};

struct TweenState {
    // Hot: what an update of a running float-in-place tween reads, together
    // at the front so that one pass over the tweens touches one line each.
    float* direct = nullptr;  // a float written in place (no driver then)
    Ref<Object> owner;        // of the direct float: gone, the tween is killed quietly
    float start = 0;          // of the direct float
    float change = 0;         // end - start, once started
    float duration = 0;
    float loopTime = 0;  // into the loop in progress
    int loops = 1;
    int completed = 0;  // loops done
    Ease ease = Ease::Unset;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool started = false;
    bool paused = false;
    bool ended = false;
    bool hasCurve = false;     // cold->curve holds a value
    bool hasOnUpdate = false;  // cold->onUpdate is set
    bool completing = false;
    bool inSlow = false;  // listed in the service's m_slow
    int run = -1;         // index in the service's m_runs, which then holds loopTime and completed
    // Warm: the other kinds and the rarer states.
    float end = 0;                  // of the direct float, until it starts
    TweenDriver* driver = nullptr;  // none for a delayed call or a direct float; lives in the same block
    TweenState* parent = nullptr;   // the sequence owning this one
    float delay = 0;
    float waited = 0;           // of the delay
    TweenCold* cold = nullptr;  // always there once the service has added it
    TweenPool* pool = nullptr;  // where cold lives

    bool HasTarget() const { return driver || direct; }
    bool TargetAlive() const {
        if (driver) return driver->Alive();
        return !direct || owner.IsNone() || owner.Get() != nullptr;
    }
    // Takes the start value; false when the target is gone.
    bool Begin() {
        if (driver) return driver->Alive() && driver->Begin();
        if (!TargetAlive()) return false;
        if (direct) {
            start = *direct;
            change = end - start;
        }
        return true;
    }
    void Rewind() {
        if (driver) driver->Rewind();
    }

    TweenState() = default;
    TweenState(const TweenState&) = delete;
    TweenState& operator=(const TweenState&) = delete;
    ~TweenState();
};

// A running in-place float as the update's tight loop sees it: the fields
// that change each frame and what is needed to apply them, and nothing else.
struct DirectRun {
    float* target = nullptr;
    Ref<Object> owner;
    float start = 0;
    float change = 0;
    float loopTime = 0;
    float duration = 0;
    int completed = 0;
    Ease ease = Ease::Unset;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    TweenState* state = nullptr;  // none once it has left
};

// Tween memory: fixed-size blocks carved from large chunks, handed out in
// creation order and reused through a free list per size, so the tweens an
// update walks lie close together instead of scattered over the heap. Shared
// by every block it hands out (a handle may outlive the service), and used
// from the World's thread only, like the rest of the service.
class TweenArena {
public:
    TweenArena() = default;
    TweenArena(const TweenArena&) = delete;
    TweenArena& operator=(const TweenArena&) = delete;
    ~TweenArena() {
        for (void* c : m_chunks) ::operator delete (c, std::align_val_t{kAlign});
    }

    void* Allocate(std::size_t bytes) {
        const std::size_t c = Class(bytes);
        if (c >= kClasses) return ::operator new (bytes, std::align_val_t{kAlign});
        if (Free* f = m_free[c]) {
            m_free[c] = f->next;
            return f;
        }
        const std::size_t size = (c + 1) * kAlign;
        if (m_left < size) {
            m_next = static_cast<std::byte*>(::operator new (kChunk, std::align_val_t{kAlign}));
            m_chunks.push_back(m_next);
            m_left = kChunk;
        }
        void* p = m_next;
        m_next += size;
        m_left -= size;
        return p;
    }
    void Deallocate(void* p, std::size_t bytes) {
        const std::size_t c = Class(bytes);
        if (c >= kClasses) {
            ::operator delete (p, std::align_val_t{kAlign});
            return;
        }
        m_free[c] = ::new (p) Free{m_free[c]};
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kAlign = 16;
    static constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB
    static constexpr std::size_t kChunk = 64 * 1024;
    static std::size_t Class(std::size_t bytes) { return (std::max<std::size_t>(bytes, 1) - 1) / kAlign; }

    Free* m_free[kClasses] = {};
    std::vector<void*> m_chunks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
};

class TweenPool {
public:
    TweenArena hot;   // tween blocks (driver and state)
    TweenArena cold;  // their TweenCold
};

template <class T>
struct TweenAllocator {
    using value_type = T;
    std::shared_ptr<TweenPool> pool;

    explicit TweenAllocator(std::shared_ptr<TweenPool> p) : pool(std::move(p)) {}
    template <class U>
    TweenAllocator(const TweenAllocator<U>& other) : pool(other.pool) {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 16, "tween blocks are 16-byte aligned");
        return static_cast<T*>(pool->hot.Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { pool->hot.Deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TweenAllocator<U>& other) const {
        return pool == other.pool;
    }
};

// A tween's driver with its state right behind it, in one block: the fields
// an update reads (the driver's front, the state's front) lie side by side.
template <class D>
struct TweenBlock {
    alignas(D) std::byte driver[sizeof(D)];
    TweenState state;
};

// A tween of `driver` in a block of its own from the pool, not yet added.
template <class D>
std::shared_ptr<TweenState> MakeTween(const std::shared_ptr<TweenPool>& pool, D driver) {
    using Block = TweenBlock<D>;
    auto block = std::allocate_shared<Block>(TweenAllocator<Block>(pool));
    block->state.driver = ::new (static_cast<void*>(block->driver)) D(std::move(driver));
    return std::shared_ptr<TweenState>(block, &block->state);
}

}  // namespace engine::detail

namespace engine {

template <class D>
TweenHandle Tweens::Add(D driver, float duration) {
    static_assert(std::is_base_of_v<TweenDriver, D>, "a tween's driver derives from TweenDriver");
    return AddState(detail::MakeTween(m_pool, std::move(driver)), duration, true);
}

}  // namespace engine
