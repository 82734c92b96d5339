#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Scalar.h"

namespace engine {

namespace detail {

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
    // Hot: read by every update of a running tween, kept together at the front.
    TweenDriver* driver = nullptr;  // none for a delayed call; lives in the same block
    TweenState* parent = nullptr;   // the sequence owning this one
    float duration = 0;
    float loopTime = 0;  // into the loop in progress
    int loops = 1;
    int completed = 0;  // loops done
    float delay = 0;
    float waited = 0;  // of the delay
    Ease ease = Ease::Unset;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool started = false;
    bool paused = false;
    bool ended = false;
    bool completing = false;
    bool hasCurve = false;      // cold->curve holds a value
    bool hasOnUpdate = false;   // cold->onUpdate is set
    TweenCold* cold = nullptr;  // always there once the service has added it
    TweenPool* pool = nullptr;  // where cold lives

    TweenState() = default;
    TweenState(const TweenState&) = delete;
    TweenState& operator=(const TweenState&) = delete;
    ~TweenState();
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

TweenState::~TweenState() {
    if (driver) driver->~TweenDriver();  // built in place next to this state
    if (cold) {
        cold->~TweenCold();
        pool->cold.Deallocate(cold, sizeof(TweenCold));
    }
}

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

// The timeline of a sequence. Children are kept in order of their start, so
// applying them in order lets a later child win a property both change.
struct SequenceDriver final : TweenDriver {
    struct Entry {
        float at = 0;
        std::shared_ptr<TweenState> tween;
        std::function<void()> callback;
    };

    Tweens* tweens = nullptr;
    TweenState* self = nullptr;
    std::vector<Entry> entries;
    float cursor = 0;     // where Append puts the next child
    float lastStart = 0;  // where Join puts the next child
    float time = -1;      // on the timeline; -1 before the start

    // A child's length on the timeline (a nested sequence knows its own
    // only once it starts).
    static float Span(const TweenState& c);

    float Length() const {
        float length = cursor;
        for (const Entry& e : entries) length = std::max(length, e.at + (e.tween ? Span(*e.tween) : 0.0f));
        return length;
    }

    void Insert(Entry e) {
        auto at = std::upper_bound(entries.begin(), entries.end(), e.at,
                                   [](float t, const Entry& x) { return t < x.at; });
        entries.insert(at, std::move(e));
    }

    bool Alive() const override { return true; }
    bool Begin() override {
        self->duration = Length();
        return true;
    }
    void Apply(float k, int) override { SetTime(k * self->duration); }
    void Rewind() override {
        const bool was = tweens->m_silent;
        tweens->m_silent = true;
        SetTime(0);
        tweens->m_silent = was;
        time = -1;
    }
    void Ended() override {
        for (Entry& e : entries)
            if (e.tween) tweens->Finish(*e.tween, false);
    }

    void SetTime(float t) {
        const float previous = time;
        const bool forward = t >= previous;
        // Children after t that have run go back to their start, latest first.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->tween && it->at > t && it->tween->started) Place(*it->tween, 0, false);
        for (Entry& e : entries) {
            if (self->ended) return;
            if (e.at > t) break;
            if (e.tween)
                Place(*e.tween, t - e.at, forward);
            else if (forward && e.at > previous)
                tweens->Call(*self, e.callback, "sequence callback");
        }
        time = t;
    }

    // Puts a child `local` seconds into its own loops.
    void Place(TweenState& c, float local, bool forward) {
        if (c.ended) return;
        if (!c.started && !tweens->Start(c)) return;
        if (c.driver && !c.driver->Alive()) {
            tweens->Finish(c, true);
            return;
        }
        const int loops = c.loops > 0 ? c.loops : 1;
        const float span = Span(c);
        local = Clamp(local, 0.0f, span);
        const int passed = c.duration > 0 ? std::min(static_cast<int>(std::floor(local / c.duration)), loops) : loops;
        const int loop = std::min(passed, loops - 1);
        const float progress =
                c.duration > 0 ? Clamp01((local - static_cast<float>(loop) * c.duration) / c.duration) : 1.0f;
        if (forward) {
            // A child left at its end stays untouched: a later one may own its property now.
            if (c.cold->lastLocal >= span && local >= span) return;
            if (loop > c.cold->lastLoop) {
                tweens->ApplyAt(c, c.cold->lastLoop, 1);
                if (c.loopType != LoopType::Yoyo && c.driver) c.driver->Rewind();
            }
            tweens->ApplyAt(c, loop, progress);
            if (c.hasOnUpdate) tweens->Call(c, c.cold->onUpdate, "on update");
            while (!c.ended && c.completed < passed) {
                ++c.completed;
                tweens->Call(c, c.cold->onStepComplete, "on step complete");
                if (c.completed == loops) tweens->Call(c, c.cold->onComplete, "on complete");
            }
        } else {
            tweens->ApplyAt(c, loop, progress);
            c.completed = passed;
        }
        c.cold->lastLoop = loop;
        c.cold->lastLocal = local;
    }
};

float SequenceDriver::Span(const TweenState& c) {
    const float one = c.cold->sequence && !c.started ? c.cold->sequence->Length() : c.duration;
    return one * static_cast<float>(c.loops > 0 ? c.loops : 1);
}

}  // namespace detail

using detail::TweenState;

namespace {

struct FloatDriver final : detail::TweenDriver {
    // What every update reads first, the getter (read once, at the start) last.
    Ref<Object> owner;
    float start = 0;
    float end = 0;
    Tweens::Setter set;
    Tweens::Getter get;

    bool Alive() const override { return owner.IsNone() || owner.Get() != nullptr; }
    bool Begin() override {
        start = get();
        return true;
    }
    void Apply(float k, int increments) override { set(start + (end - start) * (k + static_cast<float>(increments))); }
};

enum class VectorProperty : std::uint8_t { Position, LocalPosition, LocalScale };

struct VectorDriver final : detail::TweenDriver {
    Ref<Transform> target;
    VectorProperty property = VectorProperty::Position;
    bool axes[3] = {true, true, true};  // the components this tween owns
    Vector3 start;
    Vector3 end;

    Vector3 Read(const Transform& t) const {
        switch (property) {
        case VectorProperty::Position:
            return t.Position();
        case VectorProperty::LocalPosition:
            return t.LocalPosition();
        case VectorProperty::LocalScale:
            return t.LocalScale();
        }
        return {};
    }
    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Transform* t = target.Get();
        if (!t) return false;
        start = Read(*t);
        return true;
    }
    void Apply(float k, int increments) override {
        Transform* t = target.Get();
        if (!t) return;
        const float f = k + static_cast<float>(increments);
        // Other tweens may own the other components: leave them as they are now.
        Vector3 v = axes[0] && axes[1] && axes[2] ? Vector3{} : Read(*t);
        for (int i = 0; i < 3; ++i)
            if (axes[i]) v[i] = start[i] + (end[i] - start[i]) * f;
        switch (property) {
        case VectorProperty::Position:
            t->Position(v);
            break;
        case VectorProperty::LocalPosition:
            t->LocalPosition(v);
            break;
        case VectorProperty::LocalScale:
            t->LocalScale(v);
            break;
        }
    }
};

struct RotationDriver final : detail::TweenDriver {
    Ref<Transform> target;
    bool local = false;
    RotateMode mode = RotateMode::Shortest;
    Vector3 end;  // the end angles, or the turn for the Add modes
    Vector3 startEuler;
    Vector3 change;
    Quaternion startRotation;

    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Transform* t = target.Get();
        if (!t) return false;
        switch (mode) {
        case RotateMode::Shortest:
        case RotateMode::Full:
            startEuler = local ? t->LocalEulerAngles() : t->EulerAngles();
            for (int i = 0; i < 3; ++i)
                change[i] = mode == RotateMode::Shortest ? DeltaAngle(startEuler[i], end[i]) : end[i] - startEuler[i];
            break;
        case RotateMode::AddWorld:
            startRotation = t->Rotation();
            break;
        case RotateMode::AddLocal:
            startRotation = t->LocalRotation();
            break;
        }
        return true;
    }
    void Apply(float k, int increments) override {
        Transform* t = target.Get();
        if (!t) return;
        const float f = k + static_cast<float>(increments);
        switch (mode) {
        case RotateMode::Shortest:
        case RotateMode::Full: {
            const Vector3 e = startEuler + change * f;
            if (local)
                t->LocalEulerAngles(e);
            else
                t->EulerAngles(e);
            break;
        }
        case RotateMode::AddWorld:
            t->Rotation(Quaternion::Euler(end * f) * startRotation);
            break;
        case RotateMode::AddLocal:
            t->LocalRotation(startRotation * Quaternion::Euler(end * f));
            break;
        }
    }
};

struct PunchDriver final : detail::TweenDriver {
    Ref<Transform> target;
    Vector3 punch;
    int vibrato = 10;
    float elasticity = 1;
    Vector3 start;

    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Transform* t = target.Get();
        if (!t) return false;
        start = t->LocalScale();
        return true;
    }
    void Apply(float k, int) override {
        Transform* t = target.Get();
        if (!t) return;
        float swing = std::sin(2 * kPi * static_cast<float>(vibrato) * k);
        if (swing < 0) swing *= elasticity;
        // Exactly the start scale at the end, whatever rounding sin leaves.
        const float amount = k >= 1 ? 0.0f : (1 - k) * swing;
        t->LocalScale(start + punch * amount);
    }
};

VectorDriver MakeVector(Transform& t, VectorProperty property, const Vector3& end) {
    VectorDriver d;
    d.target = &t;
    d.property = property;
    d.end = end;
    return d;
}

VectorDriver MakeAxis(Transform& t, VectorProperty property, int axis, float end) {
    VectorDriver d = MakeVector(t, property, {});
    d.end[axis] = end;
    for (int i = 0; i < 3; ++i) d.axes[i] = i == axis;
    return d;
}

}  // namespace

// --- handles ---

TweenHandle& TweenHandle::Easing(Ease ease) {
    if (auto s = m_state.lock(); s && !s->ended) {
        s->ease = ease;
        s->cold->curve.reset();
        s->hasCurve = false;
    }
    return *this;
}

TweenHandle& TweenHandle::Easing(Curve curve) {
    if (auto s = m_state.lock(); s && !s->ended) {
        s->cold->curve = std::move(curve);
        s->hasCurve = true;
    }
    return *this;
}

TweenHandle& TweenHandle::Loops(int count, LoopType type) {
    if (auto s = m_state.lock(); s && !s->ended) {
        s->loops = count == 0 ? 1 : count;
        s->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::Delay(float seconds) {
    if (auto s = m_state.lock(); s && !s->ended) s->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::Unscaled(bool unscaled) {
    if (auto s = m_state.lock(); s && !s->ended) s->unscaled = unscaled;
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    if (auto s = m_state.lock(); s && !s->ended) {
        s->hasOnUpdate = static_cast<bool>(fn);
        s->cold->onUpdate = std::move(fn);
    }
    return *this;
}

TweenHandle& TweenHandle::OnStepComplete(std::function<void()> fn) {
    if (auto s = m_state.lock(); s && !s->ended) s->cold->onStepComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto s = m_state.lock(); s && !s->ended) s->cold->onComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnKill(std::function<void()> fn) {
    if (auto s = m_state.lock(); s && !s->ended) s->cold->onKill = std::move(fn);
    return *this;
}

void TweenHandle::Kill(bool complete) {
    auto s = m_state.lock();
    if (!s || s->ended || s->parent) return;
    if (complete)
        s->cold->owner->CompleteNow(*s);
    else
        s->cold->owner->Finish(*s, false);
}

void TweenHandle::Complete() { Kill(true); }

void TweenHandle::Pause() {
    if (auto s = m_state.lock(); s && !s->ended && !s->parent) s->paused = true;
}

void TweenHandle::Play() {
    if (auto s = m_state.lock(); s && !s->ended && !s->parent) s->paused = false;
}

void TweenHandle::Goto(float time) {
    if (auto s = m_state.lock(); s && !s->ended && !s->parent) s->cold->owner->GotoTime(*s, time);
}

bool TweenHandle::IsActive() const {
    auto s = m_state.lock();
    return s && !s->ended;
}

bool TweenHandle::IsPlaying() const {
    auto s = m_state.lock();
    return s && !s->ended && !s->paused;
}

int TweenHandle::CompletedLoops() const {
    auto s = m_state.lock();
    return s ? s->completed : 0;
}

// --- sequences ---

bool SequenceHandle::Place(float time, const TweenHandle& tween) {
    auto seq = m_state.lock();
    auto child = tween.m_state.lock();
    if (!seq || seq->ended || !seq->cold->sequence || seq->started) {
        Log::Warning("a sequence takes children only before it starts");
        return false;
    }
    bool refused = !child || child->ended || child->parent;
    for (const detail::TweenState* up = seq.get(); up && !refused; up = up->parent) refused = up == child.get();
    if (refused) {
        Log::Warning("a sequence takes only a live tween that is in no sequence and is not itself");
        return false;
    }
    if (child->loops < 0) {
        Log::Warning("an endless tween in a sequence plays once");
        child->loops = 1;
    }
    detail::SequenceDriver& d = *seq->cold->sequence;
    time = std::max(0.0f, time);
    child->parent = seq.get();
    child->paused = false;
    d.Insert({time + child->delay, child, {}});
    d.lastStart = time;
    d.cursor = std::max(d.cursor, time + child->delay + detail::SequenceDriver::Span(*child));
    return true;
}

SequenceHandle& SequenceHandle::Append(const TweenHandle& tween) {
    if (auto seq = m_state.lock(); seq && seq->cold->sequence) Place(seq->cold->sequence->cursor, tween);
    return *this;
}

SequenceHandle& SequenceHandle::Join(const TweenHandle& tween) {
    if (auto seq = m_state.lock(); seq && seq->cold->sequence) Place(seq->cold->sequence->lastStart, tween);
    return *this;
}

SequenceHandle& SequenceHandle::Insert(float time, const TweenHandle& tween) {
    Place(time, tween);
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    if (auto seq = m_state.lock(); seq && seq->cold->sequence && !seq->started && !seq->ended)
        seq->cold->sequence->cursor += std::max(0.0f, seconds);
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
    if (auto seq = m_state.lock(); seq && seq->cold->sequence)
        InsertCallback(seq->cold->sequence->cursor, std::move(fn));
    return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float time, std::function<void()> fn) {
    auto seq = m_state.lock();
    if (!seq || seq->ended || !seq->cold->sequence || seq->started) {
        Log::Warning("a sequence takes callbacks only before it starts");
        return *this;
    }
    time = std::max(0.0f, time);
    seq->cold->sequence->Insert({time, nullptr, std::move(fn)});
    seq->cold->sequence->cursor = std::max(seq->cold->sequence->cursor, time);
    return *this;
}

float SequenceHandle::Duration() const {
    auto seq = m_state.lock();
    return seq && seq->cold->sequence ? seq->cold->sequence->Length() : 0.0f;
}

// --- the service ---

Tweens& Tweens::Of(World& world) { return world.Service<Tweens>(); }

Tweens& Tweens::Current() { return Of(World::Current()); }

Tweens::Tweens(World& world) : m_world(world), m_pool(std::make_shared<detail::TweenPool>()) {
    m_world.AddSystem(*this);
}

Tweens::~Tweens() {
    m_world.RemoveSystem(*this);
    for (auto& s : m_tweens) s->ended = true;
    for (auto& s : m_added) s->ended = true;
}

TweenHandle Tweens::Float(Getter get, Setter set, float end, float duration, Ref<Object> owner) {
    FloatDriver d;
    d.get = std::move(get);
    d.set = std::move(set);
    d.end = end;
    d.owner = owner;
    return Add(std::move(d), duration);
}

TweenHandle Tweens::Position(Transform& t, const Vector3& end, float duration) {
    return Add(MakeVector(t, VectorProperty::Position, end), duration);
}

TweenHandle Tweens::LocalPosition(Transform& t, const Vector3& end, float duration) {
    return Add(MakeVector(t, VectorProperty::LocalPosition, end), duration);
}

TweenHandle Tweens::LocalX(Transform& t, float end, float duration) {
    return Add(MakeAxis(t, VectorProperty::LocalPosition, 0, end), duration);
}

TweenHandle Tweens::LocalY(Transform& t, float end, float duration) {
    return Add(MakeAxis(t, VectorProperty::LocalPosition, 1, end), duration);
}

TweenHandle Tweens::LocalZ(Transform& t, float end, float duration) {
    return Add(MakeAxis(t, VectorProperty::LocalPosition, 2, end), duration);
}

TweenHandle Tweens::LocalScale(Transform& t, const Vector3& end, float duration) {
    return Add(MakeVector(t, VectorProperty::LocalScale, end), duration);
}

TweenHandle Tweens::LocalScaleX(Transform& t, float end, float duration) {
    return Add(MakeAxis(t, VectorProperty::LocalScale, 0, end), duration);
}

TweenHandle Tweens::Rotation(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    RotationDriver d;
    d.target = &t;
    d.mode = mode;
    d.end = endEuler;
    return Add(std::move(d), duration);
}

TweenHandle Tweens::LocalRotation(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    RotationDriver d;
    d.target = &t;
    d.local = true;
    d.mode = mode;
    d.end = endEuler;
    return Add(std::move(d), duration);
}

TweenHandle Tweens::PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    PunchDriver d;
    d.target = &t;
    d.punch = punch;
    d.vibrato = std::max(1, vibrato);
    d.elasticity = Clamp01(elasticity);
    TweenHandle h = Add(std::move(d), duration);
    h.Easing(Ease::Linear);
    return h;
}

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> fn, bool unscaled) {
    TweenHandle h = AddState(std::allocate_shared<TweenState>(detail::TweenAllocator<TweenState>(m_pool)), 0, true);
    auto s = h.m_state.lock();
    s->cold->call = std::move(fn);
    s->delay = std::max(0.0f, delay);
    s->unscaled = unscaled;
    return h;
}

SequenceHandle Tweens::Sequence() {
    TweenHandle h = Add(detail::SequenceDriver{}, 0, false);
    auto s = h.m_state.lock();
    auto* driver = static_cast<detail::SequenceDriver*>(s->driver);
    driver->tweens = this;
    driver->self = s.get();
    s->cold->sequence = driver;
    s->ease = Ease::Linear;
    return SequenceHandle(h);
}

int Tweens::ActiveCount() const {
    int n = 0;
    for (const auto& s : m_tweens) n += s->ended || s->parent ? 0 : 1;
    for (const auto& s : m_added) n += s->ended || s->parent ? 0 : 1;
    return n;
}

void Tweens::KillAll(bool complete) {
    // Callbacks may add tweens meanwhile: go over a copy.
    auto all = m_tweens;
    all.insert(all.end(), m_added.begin(), m_added.end());
    for (auto& s : all) TweenHandle(s).Kill(complete);
}

template <class D>
TweenHandle Tweens::Add(D driver, float duration, bool applyAtOnce) {
    using Block = detail::TweenBlock<D>;
    auto block = std::allocate_shared<Block>(detail::TweenAllocator<Block>(m_pool));
    block->state.driver = ::new (static_cast<void*>(block->driver)) D(std::move(driver));
    return AddState(std::shared_ptr<TweenState>(block, &block->state), duration, applyAtOnce);
}

TweenHandle Tweens::AddState(std::shared_ptr<TweenState> s, float duration, bool applyAtOnce) {
    s->pool = m_pool.get();
    s->cold = ::new (m_pool->cold.Allocate(sizeof(detail::TweenCold))) detail::TweenCold;
    s->cold->owner = this;
    s->duration = std::max(0.0f, duration);
    if (applyAtOnce && s->driver && s->duration <= 0 && Start(*s)) ApplyAt(*s, 0, 1);
    (m_updating ? m_added : m_tweens).push_back(s);
    return TweenHandle(s);
}

void Tweens::AfterUpdate() {
    const Clock& clock = m_world.GetClock();
    m_updating = true;
    for (std::size_t i = 0; i < m_tweens.size(); ++i) {
        // m_tweens only grows or shrinks after the loop (tweens made meanwhile
        // wait in m_added), so the entry keeps its tween alive through its
        // callbacks without a reference-count round trip per tween.
        TweenState& s = *m_tweens[i];
        Advance(s, static_cast<float>(s.unscaled ? clock.unscaledDelta : clock.delta));
    }
    m_updating = false;
    // Only when something ended since the last sweep: the sweep reads every tween again.
    if (m_ended > 0) {
        std::erase_if(m_tweens, [](const auto& s) { return s->ended; });
        m_ended = 0;
    }
    for (auto& s : m_added)
        if (!s->ended) m_tweens.push_back(std::move(s));
    m_added.clear();
}

template <class F>
void Tweens::Call(TweenState& s, const F& fn, const char* what) {
    if (!fn || s.ended || m_silent) return;
    // A copy: the callback may replace or drop its own function.
    auto call = fn;
    try {
        call();
    } catch (const std::exception& e) {
        Log::Exception(e, std::string("tween ") + what);
    } catch (...) {
        Log::Exception(std::string("tween ") + what + ": unknown exception");
    }
}

bool Tweens::Start(TweenState& s) {
    if (s.driver && !(s.driver->Alive() && s.driver->Begin())) {
        Finish(s, true);
        return false;
    }
    s.started = true;
    return true;
}

void Tweens::Advance(TweenState& s, float dt) {
    if (s.ended || s.paused || s.parent) return;
    if (!s.started) {
        if (s.waited < s.delay) {
            s.waited += dt;
            if (s.waited < s.delay) return;
            dt = s.waited - s.delay;
        }
        if (!Start(s)) return;
    }
    if (s.driver && !s.driver->Alive()) {
        Finish(s, true);
        return;
    }
    if (s.duration <= 0) {
        CompleteNow(s);
        return;
    }
    s.loopTime += dt;
    while (s.loopTime >= s.duration) {
        if (s.loops > 0 && s.completed + 1 >= s.loops) {
            CompleteNow(s);
            return;
        }
        ApplyAt(s, s.completed, 1);
        s.loopTime -= s.duration;
        ++s.completed;
        if (s.loopType != LoopType::Yoyo && s.driver) s.driver->Rewind();
        Call(s, s.cold->onStepComplete, "on step complete");
        if (s.ended || s.paused) return;
    }
    ApplyAt(s, s.completed, s.loopTime / s.duration);
    if (s.hasOnUpdate) Call(s, s.cold->onUpdate, "on update");
}

void Tweens::ApplyAt(TweenState& s, int loop, float progress) {
    if (!s.driver) return;
    int increments = 0;
    if (s.loopType == LoopType::Yoyo && loop % 2 == 1) progress = 1 - progress;
    if (s.loopType == LoopType::Incremental) increments = loop;
    const float k = s.hasCurve ? EaseValue(*s.cold->curve, progress) : EaseValue(s.ease, progress);
    s.driver->Apply(k, increments);
}

void Tweens::CompleteNow(TweenState& s) {
    if (s.ended || s.completing) return;
    s.completing = true;
    if (!s.started && !Start(s)) return;
    if (s.driver && !s.driver->Alive()) {
        Finish(s, true);
        return;
    }
    const int lastLoop = s.loops > 0 ? s.loops - 1 : s.completed;
    if (s.driver) {
        ApplyAt(s, lastLoop, 1);
        if (s.hasOnUpdate) Call(s, s.cold->onUpdate, "on update");
    }
    while (!s.ended && s.completed <= lastLoop) {
        ++s.completed;
        Call(s, s.cold->onStepComplete, "on step complete");
    }
    Call(s, s.cold->call, "delayed call");
    Call(s, s.cold->onComplete, "on complete");
    if (!s.ended) Finish(s, false);
}

void Tweens::Finish(TweenState& s, bool quietly) {
    if (s.ended) return;
    if (!quietly) Call(s, s.cold->onKill, "on kill");
    s.ended = true;
    ++m_ended;
    if (s.driver) s.driver->Ended();
}

void Tweens::GotoTime(TweenState& s, float time) {
    s.paused = true;
    if (!s.started) {
        s.waited = s.delay;
        if (!Start(s)) return;
    }
    if (s.driver && !s.driver->Alive()) {
        Finish(s, true);
        return;
    }
    const bool was = m_silent;
    m_silent = true;
    time = std::max(0.0f, time);
    int loop = 0;
    float progress = 1;
    if (s.duration > 0) {
        loop = static_cast<int>(std::floor(time / s.duration));
        progress = (time - static_cast<float>(loop) * s.duration) / s.duration;
    }
    if (s.loops > 0 && loop >= s.loops) {
        loop = s.loops - 1;
        progress = 1;
    }
    ApplyAt(s, loop, Clamp01(progress));
    s.completed = loop;
    s.loopTime = Clamp01(progress) * s.duration;
    m_silent = was;
}

}  // namespace engine
