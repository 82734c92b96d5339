// Sequences: the timeline driver that plays children as one tween, and the
// handle that fills it (rules at the top of Tweens.h).

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Scalar.h"
#include "engine/tween/TweenPool.h"

namespace engine {

namespace detail {

// --- the timeline ---

// The timeline of a sequence. Children are kept in order of their start, so
// applying them in order lets a later child win a property both change.
struct SequenceDriver final : TweenDriver {
    // One child of the timeline: a tween, or a callback when tween is null. Its start already
    // includes the child's own delay.
    struct Entry {
        float at = 0;
        std::shared_ptr<TweenState> tween;
        std::function<void()> callback;
    };

    Tweens* tweens = nullptr;
    // Points at the state that owns this driver, so it must stay a plain pointer: a shared one
    // would keep the sequence alive by itself.
    TweenState* self = nullptr;
    std::vector<Entry> entries;
    float cursor = 0;     // where Append puts the next child
    float lastStart = 0;  // where Join puts the next child
    float time = -1;      // on the timeline; -1 before the start

    // A child's length on the timeline (a nested sequence knows its own
    // only once it starts).
    static float Span(const TweenState& c);

    // Starts from the cursor, so a trailing interval counts. Entries are measured again because a
    // nested sequence may have grown since it was placed.
    float Length() const {
        float length = cursor;
        for (const Entry& e : entries) length = std::max(length, e.at + (e.tween ? Span(*e.tween) : 0.0f));
        return length;
    }

    void Insert(Entry e) {
        // Among equal starts the new entry goes last, so children keep the order in which they
        // were added.
        auto at = std::upper_bound(entries.begin(), entries.end(), e.at,
                                   [](float t, const Entry& x) { return t < x.at; });
        entries.insert(at, std::move(e));
    }

    bool Alive() const override { return true; }
    // The length is fixed here, which is why the handle refuses children once the sequence has
    // started.
    bool Begin() override {
        self->duration = Length();
        return true;
    }
    // Increments are ignored: an incremental sequence repeats the same timeline. In a yoyo loop k
    // falls, so SetTime runs backward.
    void Apply(float k, int) override { SetTime(k * self->duration); }
    // Moves the children back without callbacks. The time then returns to -1, so that a callback
    // at 0 passes the "e.at > previous" test again in the next loop.
    void Rewind() override {
        const bool was = tweens->m_silent;
        tweens->m_silent = true;
        SetTime(0);
        tweens->m_silent = was;
        time = -1;
    }
    // Children end with their sequence, and their kill callbacks run; Finish skips those that have
    // already ended.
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
            // A callback run by an earlier entry may have killed the sequence.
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
        // A child starts only when the timeline reaches it, so it takes its start value from what
        // earlier children left behind.
        if (!c.started && !tweens->Start(c)) return;
        if (!c.TargetAlive()) {
            tweens->Finish(c, true);
            return;
        }
        const int loops = c.loops > 0 ? c.loops : 1;
        const float span = Span(c);
        local = Clamp(local, 0.0f, span);
        // Counts the loops done, while the loop to show stays below loops. With duration 2 and 3
        // loops, local 5 gives passed 2, loop 2, progress 0.5; local 6 gives passed 3, loop 2,
        // progress 1.
        const int passed = c.duration > 0 ? std::min(static_cast<int>(std::floor(local / c.duration)), loops) : loops;
        const int loop = std::min(passed, loops - 1);
        const float progress =
                c.duration > 0 ? Clamp01((local - static_cast<float>(loop) * c.duration) / c.duration) : 1.0f;
        if (forward) {
            // A child left at its end stays untouched: a later one may own its property now.
            if (c.cold->lastLocal >= span && local >= span) return;
            // Brings the previous loop to its end before the next begins, then rewinds a nested
            // sequence so that its timeline can play again.
            if (loop > c.cold->lastLoop) {
                tweens->ApplyAt(c, c.cold->lastLoop, 1);
                if (c.loopType != LoopType::Yoyo) c.Rewind();
            }
            tweens->ApplyAt(c, loop, progress);
            if (c.hasOnUpdate) tweens->Call(c, c.cold->onUpdate, "on update");
            // One step may pass several loops, and each still gets its step callback. The test of
            // ended stops this when a callback kills the sequence.
            while (!c.ended && c.completed < passed) {
                ++c.completed;
                tweens->Call(c, c.cold->onStepComplete, "on step complete");
                if (c.completed == loops) tweens->Call(c, c.cold->onComplete, "on complete");
            }
        } else {
            tweens->ApplyAt(c, loop, progress);
            // Going backward lowers the count without callbacks, so the loops report again when
            // played forward.
            c.completed = passed;
        }
        c.cold->lastLoop = loop;
        c.cold->lastLocal = local;
    }
};

// An unstarted nested sequence has no duration yet, so its length is computed through its
// children. A length of 3 with 2 loops gives 6.
float SequenceDriver::Span(const TweenState& c) {
    const float one = c.cold->sequence && !c.started ? c.cold->sequence->Length() : c.duration;
    return one * static_cast<float>(c.loops > 0 ? c.loops : 1);
}

}  // namespace detail

// --- the handle ---

bool SequenceHandle::Place(float time, const TweenHandle& tween) {
    auto seq = Tweens::Lock(m_state);
    auto child = Tweens::Lock(tween.m_state);
    if (!seq || seq->ended || !seq->cold->sequence || seq->started) {
        Log::Warning("a sequence takes children only before it starts");
        return false;
    }
    bool refused = !child || child->ended || child->parent;
    // Walks from this sequence up through its parents. If A holds B, appending A to B is refused,
    // since the cycle would make the length endless.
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
    // With a parent set, Advance skips the child and only the sequence moves it.
    child->parent = seq.get();
    // Play ignores a child, so a pause brought in could not be lifted later.
    child->paused = false;
    // The delay becomes empty time on the timeline. At time 3, a child with delay 0.5 and length 2
    // starts at 3.5, lastStart is 3 and the cursor moves to 5.5.
    d.Insert({time + child->delay, child, {}});
    d.lastStart = time;
    // The maximum keeps a child inserted early from pulling the cursor back.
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

// Leaves lastStart alone, so a Join after the interval still lines up with the child before it.
SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    if (auto seq = Tweens::Lock(m_state); seq && seq->cold->sequence && !seq->started && !seq->ended)
        seq->cold->sequence->cursor += std::max(0.0f, seconds);
    return *this;
}

// A tween appended next shares this start but is stored after the callback, so the callback runs
// first.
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
    // A callback beyond the last child lengthens the timeline; otherwise time would never reach
    // it.
    seq->cold->sequence->cursor = std::max(seq->cold->sequence->cursor, time);
    return *this;
}

// The length of one pass, without the sequence's own loops or delay.
float SequenceHandle::Duration() const {
    auto seq = Tweens::Lock(m_state);
    return seq && seq->cold->sequence ? seq->cold->sequence->Length() : 0.0f;
}

SequenceHandle Tweens::Sequence() {
    // The false matters: the duration is still 0, and applying at once would start the sequence
    // before it could take children.
    TweenHandle h = AddState(detail::MakeTween(m_pool, detail::SequenceDriver{}), 0, false);
    auto s = h.m_state.lock();
    auto* driver = static_cast<detail::SequenceDriver*>(s->driver);
    // These are set only now because the driver was moved into its final block while the tween was
    // made.
    driver->tweens = this;
    driver->self = s.get();
    s->cold->sequence = driver;
    // With a linear ease the timeline runs at the speed of the clock; another ease would bend the
    // time of all children.
    s->ease = Ease::Linear;
    return SequenceHandle(h);
}

}  // namespace engine
