// The service: one World's tweens, how they start, advance, complete and
// end, and the update that moves them all.

#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Scalar.h"
#include "engine/tween/TweenPool.h"

namespace engine {

using detail::TweenState;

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

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> fn, bool unscaled) {
    TweenHandle h = AddState(std::allocate_shared<TweenState>(detail::TweenAllocator<TweenState>(m_pool)), 0, true);
    auto s = h.m_state.lock();
    s->cold->call = std::move(fn);
    s->delay = std::max(0.0f, delay);
    s->unscaled = unscaled;
    return h;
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

void Tweens::Call(TweenState& s, const std::function<void()>& fn, const char* what) {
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
