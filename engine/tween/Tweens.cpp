#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Scalar.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"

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
        if (!c.TargetAlive()) {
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
                if (c.loopType != LoopType::Yoyo) c.Rewind();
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

// A whole rotation: slerp from the start to the end. Incremental loops
// apply the start-to-end turn once more per loop before the slerp.
struct QuaternionDriver final : detail::TweenDriver {
    Ref<Transform> target;
    bool local = false;
    Quaternion end;
    Quaternion start;
    Quaternion turn;  // start to end

    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Transform* t = target.Get();
        if (!t) return false;
        start = local ? t->LocalRotation() : t->Rotation();
        turn = end * Quaternion::Inverse(start);
        return true;
    }
    void Apply(float k, int increments) override {
        Transform* t = target.Get();
        if (!t) return;
        Quaternion q = Quaternion::SlerpUnclamped(start, end, k);
        for (int i = 0; i < increments; ++i) q = turn * q;
        if (local)
            t->LocalRotation(q);
        else
            t->Rotation(q);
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

enum class UiProperty : std::uint8_t { GroupAlpha, FillAmount, ImageAlpha };

// A float of a UI widget, through the widget's setter (which marks what has
// to be laid out or rebuilt).
struct UiFloatDriver final : detail::TweenDriver {
    Ref<Component> target;
    UiProperty property = UiProperty::GroupAlpha;
    float start = 0;
    float end = 0;

    float Read(Component& c) const {
        switch (property) {
        case UiProperty::GroupAlpha:
            return static_cast<UiGroup&>(c).Alpha();
        case UiProperty::FillAmount:
            return static_cast<Image&>(c).FillAmount();
        case UiProperty::ImageAlpha:
            return static_cast<Image&>(c).color.a;
        }
        return 0;
    }
    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Component* c = target.Get();
        if (!c) return false;
        start = Read(*c);
        return true;
    }
    void Apply(float k, int increments) override {
        Component* c = target.Get();
        if (!c) return;
        const float v = start + (end - start) * (k + static_cast<float>(increments));
        switch (property) {
        case UiProperty::GroupAlpha:
            static_cast<UiGroup&>(*c).Alpha(v);
            break;
        case UiProperty::FillAmount:
            static_cast<Image&>(*c).FillAmount(v);
            break;
        case UiProperty::ImageAlpha: {
            auto& image = static_cast<Image&>(*c);
            image.color.a = Clamp01(v);
            image.SetVerticesDirty();
            break;
        }
        }
    }
};

struct AnchorDriver final : detail::TweenDriver {
    Ref<UiRect> target;
    Vector2 start;
    Vector2 end;

    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        UiRect* r = target.Get();
        if (!r) return false;
        start = r->AnchoredPosition();
        return true;
    }
    void Apply(float k, int increments) override {
        if (UiRect* r = target.Get()) r->AnchoredPosition(start + (end - start) * (k + static_cast<float>(increments)));
    }
};

UiFloatDriver MakeUi(Component& c, UiProperty property, float end) {
    UiFloatDriver d;
    d.target = &c;
    d.property = property;
    d.end = end;
    return d;
}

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
    if (auto s = Tweens::Lock(m_state); s && !s->ended) {
        s->ease = ease;
        s->cold->curve.reset();
        s->hasCurve = false;
    }
    return *this;
}

TweenHandle& TweenHandle::Easing(Curve curve) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) {
        s->cold->curve = std::move(curve);
        s->hasCurve = true;
    }
    return *this;
}

TweenHandle& TweenHandle::Loops(int count, LoopType type) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) {
        s->loops = count == 0 ? 1 : count;
        s->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::Delay(float seconds) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) s->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::Unscaled(bool unscaled) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) s->unscaled = unscaled;
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) {
        s->hasOnUpdate = static_cast<bool>(fn);
        s->cold->onUpdate = std::move(fn);
    }
    return *this;
}

TweenHandle& TweenHandle::OnStepComplete(std::function<void()> fn) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) s->cold->onStepComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) s->cold->onComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnKill(std::function<void()> fn) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) s->cold->onKill = std::move(fn);
    return *this;
}

void TweenHandle::Kill(bool complete) {
    auto s = Tweens::Lock(m_state);
    if (!s || s->ended || s->parent) return;
    if (complete)
        s->cold->owner->CompleteNow(*s);
    else
        s->cold->owner->Finish(*s, false);
}

void TweenHandle::Complete() { Kill(true); }

void TweenHandle::Pause() {
    if (auto s = Tweens::Lock(m_state); s && !s->ended && !s->parent) s->paused = true;
}

void TweenHandle::Play() {
    if (auto s = Tweens::Lock(m_state); s && !s->ended && !s->parent) s->paused = false;
}

void TweenHandle::Goto(float time) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended && !s->parent) s->cold->owner->GotoTime(*s, time);
}

bool TweenHandle::IsActive() const {
    auto s = m_state.lock();  // ended and paused are always current in the state
    return s && !s->ended;
}

bool TweenHandle::IsPlaying() const {
    auto s = m_state.lock();  // ended and paused are always current in the state
    return s && !s->ended && !s->paused;
}

int TweenHandle::CompletedLoops() const {
    auto s = m_state.lock();  // read in place: a query leaves the tween where it runs
    if (!s) return 0;
    return s->run >= 0 ? s->cold->owner->m_runs[static_cast<std::size_t>(s->run)].completed : s->completed;
}

// --- sequences ---

bool SequenceHandle::Place(float time, const TweenHandle& tween) {
    auto seq = Tweens::Lock(m_state);
    auto child = Tweens::Lock(tween.m_state);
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
    if (auto seq = Tweens::Lock(m_state); seq && seq->cold->sequence) Place(seq->cold->sequence->cursor, tween);
    return *this;
}

SequenceHandle& SequenceHandle::Join(const TweenHandle& tween) {
    if (auto seq = Tweens::Lock(m_state); seq && seq->cold->sequence) Place(seq->cold->sequence->lastStart, tween);
    return *this;
}

SequenceHandle& SequenceHandle::Insert(float time, const TweenHandle& tween) {
    Place(time, tween);
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    if (auto seq = Tweens::Lock(m_state); seq && seq->cold->sequence && !seq->started && !seq->ended)
        seq->cold->sequence->cursor += std::max(0.0f, seconds);
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
    if (auto seq = Tweens::Lock(m_state); seq && seq->cold->sequence)
        InsertCallback(seq->cold->sequence->cursor, std::move(fn));
    return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float time, std::function<void()> fn) {
    auto seq = Tweens::Lock(m_state);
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
    auto seq = Tweens::Lock(m_state);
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
    for (auto& s : m_tweens) {
        s->ended = true;
        s->run = -1;
    }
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

TweenHandle Tweens::Float(float& value, float end, float duration, Ref<Object> owner) {
    auto state = std::allocate_shared<TweenState>(detail::TweenAllocator<TweenState>(m_pool));
    state->direct = &value;
    state->owner = owner;
    state->end = end;
    return AddState(std::move(state), duration, true);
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

TweenHandle Tweens::Rotation(Transform& t, const Quaternion& end, float duration) {
    QuaternionDriver d;
    d.target = &t;
    d.end = end.Normalized();
    return Add(std::move(d), duration);
}

TweenHandle Tweens::LocalRotation(Transform& t, const Quaternion& end, float duration) {
    QuaternionDriver d;
    d.target = &t;
    d.local = true;
    d.end = end.Normalized();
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

TweenHandle Tweens::AnchorPos(UiRect& r, const Vector2& end, float duration) {
    AnchorDriver d;
    d.target = &r;
    d.end = end;
    return Add(std::move(d), duration);
}

TweenHandle Tweens::Fade(UiGroup& g, float end, float duration) {
    return Add(MakeUi(g, UiProperty::GroupAlpha, end), duration);
}

TweenHandle Tweens::FillAmount(Image& i, float end, float duration) {
    return Add(MakeUi(i, UiProperty::FillAmount, end), duration);
}

TweenHandle Tweens::ImageAlpha(Image& i, float end, float duration) {
    return Add(MakeUi(i, UiProperty::ImageAlpha, end), duration);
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
    if (applyAtOnce && s->HasTarget() && s->duration <= 0 && Start(*s)) ApplyAt(*s, 0, 1);
    (m_updating ? m_added : m_tweens).push_back(s);
    s->inSlow = true;
    m_slow.push_back(s.get());
    return TweenHandle(s);
}

void Tweens::AfterUpdate() {
    const Clock& clock = m_world.GetClock();
    const float scaled = static_cast<float>(clock.delta);
    const float unscaled = static_cast<float>(clock.unscaledDelta);
    m_updating = true;
    // Tweens leaving m_runs, or made, during the update join m_slow after
    // this mark, so that none is advanced twice (or early) in one update.
    const std::size_t slowCount = m_slow.size();
    std::size_t moves = 0;  // tweens of m_slow that end or may run fast now

    // The in-place floats first: what Advance would do for them, inline,
    // until one reaches the end of its loop (or loses its owner).
    const std::size_t runCount = m_runs.size();
    for (std::size_t i = 0; i < runCount; ++i) {
        detail::DirectRun& r = m_runs[i];
        if (!r.state) continue;
        const float dt = r.unscaled ? unscaled : scaled;
        const float t = r.loopTime + dt;
        if (t < r.duration && (r.owner.IsNone() || r.owner.Get() != nullptr)) {
            r.loopTime = t;
            float progress = t / r.duration;
            if (r.loopType == LoopType::Yoyo && (r.completed & 1)) progress = 1 - progress;
            const float increments = r.loopType == LoopType::Incremental ? static_cast<float>(r.completed) : 0.0f;
            *r.target = r.start + r.change * (EaseValue(r.ease, progress) + increments);
            continue;
        }
        // The rest of the way through the general path (callbacks may run).
        // m_runs does not grow meanwhile; the tween is out of it while its
        // callbacks see it, then back in this entry when it can still run
        // (a loop that wrapped), or gone, leaving a tombstone until the
        // compaction below.
        TweenState& s = *r.state;
        s.loopTime = r.loopTime;
        s.completed = r.completed;
        s.run = -1;
        r.state = nullptr;
        Advance(s, dt);
        if (!s.inSlow && CanRun(s)) {
            FillRun(m_runs[i], s);
            s.run = static_cast<int>(i);
        } else {
            ++m_runHoles;
            if (!s.ended && !s.inSlow) {
                s.inSlow = true;
                m_slow.push_back(&s);
            }
            ++moves;
        }
    }

    for (std::size_t i = 0; i < slowCount; ++i) {
        // The tween is kept alive through its callbacks by its entry in
        // m_tweens, which only shrinks after the update.
        TweenState& s = *m_slow[i];
        Advance(s, s.unscaled ? unscaled : scaled);
        if (s.ended || CanRun(s)) ++moves;
    }
    m_updating = false;

    // Ended tweens leave m_slow; those that can now run fast move to m_runs.
    if (m_runHoles > 0) CompactRuns();
    if (moves > 0)
        std::erase_if(m_slow, [this](TweenState* s) {
            if (!s->ended && !CanRun(*s)) return false;
            s->inSlow = false;
            if (!s->ended) {
                s->run = static_cast<int>(m_runs.size());
                FillRun(m_runs.emplace_back(), *s);
            }
            return true;
        });
    // Only when something ended since the last sweep: the sweep reads every tween again.
    if (m_ended > 0) {
        std::erase_if(m_tweens, [](const auto& s) { return s->ended; });
        m_ended = 0;
    }
    for (auto& s : m_added)
        if (!s->ended) m_tweens.push_back(std::move(s));
    m_added.clear();
}

std::shared_ptr<TweenState> Tweens::Lock(const std::weak_ptr<TweenState>& handle) {
    auto s = handle.lock();
    if (s && s->run >= 0) s->cold->owner->LeaveRun(*s);
    return s;
}

void Tweens::LeaveRun(TweenState& s) {
    if (s.run < 0) return;
    detail::DirectRun& r = m_runs[static_cast<std::size_t>(s.run)];
    s.loopTime = r.loopTime;
    s.completed = r.completed;
    r.state = nullptr;
    s.run = -1;
    ++m_runHoles;
    if (!s.ended && !s.inSlow) {
        s.inSlow = true;
        m_slow.push_back(&s);
    }
}

void Tweens::FillRun(detail::DirectRun& r, TweenState& s) {
    r.target = s.direct;
    r.owner = s.owner;
    r.start = s.start;
    r.change = s.change;
    r.loopTime = s.loopTime;
    r.duration = s.duration;
    r.completed = s.completed;
    r.ease = s.ease;
    r.loopType = s.loopType;
    r.unscaled = s.unscaled;
    r.state = &s;
}

bool Tweens::CanRun(const TweenState& s) const {
    return s.direct && s.started && !s.ended && !s.paused && !s.parent && !s.hasCurve && !s.hasOnUpdate &&
           s.duration > 0;
}

void Tweens::CompactRuns() {
    std::erase_if(m_runs, [](const detail::DirectRun& r) { return r.state == nullptr; });
    for (std::size_t i = 0; i < m_runs.size(); ++i) m_runs[i].state->run = static_cast<int>(i);
    m_runHoles = 0;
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
    if (!s.Begin()) {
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
    if (!s.TargetAlive()) {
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
        if (s.loopType != LoopType::Yoyo) s.Rewind();
        Call(s, s.cold->onStepComplete, "on step complete");
        if (s.ended || s.paused) return;
    }
    ApplyAt(s, s.completed, s.loopTime / s.duration);
    if (s.hasOnUpdate) Call(s, s.cold->onUpdate, "on update");
}

void Tweens::ApplyAt(TweenState& s, int loop, float progress) {
    if (!s.HasTarget()) return;
    int increments = 0;
    if (s.loopType == LoopType::Yoyo && loop % 2 == 1) progress = 1 - progress;
    if (s.loopType == LoopType::Incremental) increments = loop;
    const float k = s.hasCurve ? EaseValue(*s.cold->curve, progress) : EaseValue(s.ease, progress);
    if (s.direct)
        *s.direct = s.start + s.change * (k + static_cast<float>(increments));
    else
        s.driver->Apply(k, increments);
}

void Tweens::CompleteNow(TweenState& s) {
    if (s.ended || s.completing) return;
    s.completing = true;
    if (!s.started && !Start(s)) return;
    if (!s.TargetAlive()) {
        Finish(s, true);
        return;
    }
    const int lastLoop = s.loops > 0 ? s.loops - 1 : s.completed;
    if (s.HasTarget()) {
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
    LeaveRun(s);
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
    if (!s.TargetAlive()) {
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
