// Handles: what a caller holds to set up, steer and query one tween.

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/tween/TweenPool.h"

namespace engine {

// Lock first takes a running float out of the fast runs, so the change reaches the state rather
// than a stale copy. The next update puts it back if it still qualifies.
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
        // A curve keeps a direct float out of the fast runs, which know only an Ease.
        s->hasCurve = true;
    }
    return *this;
}

TweenHandle& TweenHandle::Loops(int count, LoopType type) {
    if (auto s = Tweens::Lock(m_state); s && !s->ended) {
        // Zero would mean no loop at all and becomes 1; a negative count repeats without end.
        s->loops = count == 0 ? 1 : count;
        s->loopType = type;
    }
    return *this;
}

// Has no effect once the tween has started, or after a sequence has taken it, since Place has
// already read the delay.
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
        // Must come before the move, which may leave fn empty.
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
    // A child of a sequence is ended by its parent, so killing it here does nothing.
    if (!s || s->ended || s->parent) return;
    // Completing applies the end value and runs the remaining step and complete callbacks before
    // the kill callback; a plain kill runs only the last.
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

// Leaves the tween paused at that time and runs no callbacks for the jump; Play resumes it.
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
    // While the tween is in a fast run, the current count is kept there and the one in the state
    // is out of date.
    return s->run >= 0 ? s->cold->owner->m_runs[static_cast<std::size_t>(s->run)].completed : s->completed;
}

}  // namespace engine
