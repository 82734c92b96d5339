/*
 * Runs routines from start to end. StartRoutine takes over the coroutine and runs it to its first
 * wait; the wait goes through BeginWait, which notes in the shared RoutineState what is suspended
 * and until when. ResumeRoutines reads that note on each pass and has StepRoutine resume what is
 * due. Routine code may start or stop routines meanwhile, so entries are only flagged at first and
 * erased at the end of a pass.
 */
#include "engine/core/Routine.h"

#include <cmath>

#include "engine/core/World.h"

namespace engine {

namespace detail {

void BeginWait(Routine::Handle h, WaitKind kind, double until, std::function<bool()> condition) {
    RoutineState* state = h.promise().state;
    if (!state) return;  // not started through StartRoutine: nothing resumes it
    state->leaf = h;
    state->wait = kind;
    state->until = until;
    state->condition = std::move(condition);
    // ResumeRoutines asks for a later frame than this one: a wait begun in frame 10 is first
    // checked in frame 11.
    state->waitFrame = World::Current().m_clock.frameCount;
}

}  // namespace detail

namespace {
// A wait of NaN or of a negative time is a wait of nothing: it ends at the
// next routine pass.
double Seconds(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; }
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
    // The deadline is absolute: at game time 5, a wait of 2 seconds ends at 7.
    detail::BeginWait(h, detail::WaitKind::GameTime, World::Current().GetClock().gameTime + Seconds(seconds));
}

void WaitSecondsUnscaled::await_suspend(Routine::Handle h) const {
    detail::BeginWait(h, detail::WaitKind::UnscaledTime, World::Current().GetClock().unscaledTime + Seconds(seconds));
}

bool World::StepRoutine(RunningRoutine& r) {
    // Cleared first, so that a coroutine suspending without BeginWait is ready on the next pass
    // instead of keeping its old wait.
    r.state.wait = detail::WaitKind::None;
    // A count rather than a flag, as the resumed code may call StartRoutine, which steps another
    // routine inside this one.
    ++m_lock;
    r.state.leaf.resume();
    --m_lock;
    // Asks the root, not the leaf: a finished child hands control to its parent within the same
    // resume.
    if (!r.root.done()) return false;
    // A child's uncaught exception is rethrown in its parent by co_await, so checking the root is
    // enough.
    if (auto error = r.root.promise().error) {
        std::string where = "routine of " + std::string(r.host ? r.host->GetType().Name() : "a destroyed component");
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Log::Exception(e, where);
        } catch (...) {
            Log::Exception(where + ": unknown exception");
        }
    }
    return true;
}

RoutineHandle World::StartRoutine(Component& host, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto running = std::make_unique<RunningRoutine>();
    running->id = ++m_lastRoutineId;
    running->host = &host;
    running->root = h;
    // The state sits in a separately allocated entry, so this pointer stays valid when m_routines
    // grows.
    h.promise().state = &running->state;
    running->state.leaf = h;
    RunningRoutine& r = *running;
    m_routines.push_back(std::move(running));
    if (StepRoutine(r)) r.finished = true;  // dropped at the next pass
    return RoutineHandle(r.id);
}

// Only sets a flag, so a routine can stop itself: it runs on to its next wait and isn't resumed
// after that.
void World::StopRoutine(const RoutineHandle& handle) {
    for (auto& r : m_routines)
        if (r->id == handle.m_id) r->stopped = true;
}

void World::StopRoutines(const Component& host) {
    for (auto& r : m_routines)
        if (r->host.Get() == &host) r->stopped = true;
}

std::size_t World::RoutineCount() const {
    std::size_t n = 0;
    for (const auto& r : m_routines)
        if (!r->finished && !r->stopped && r->host) ++n;
    return n;
}

void World::ResumeRoutines() {
    const std::int64_t frame = m_clock.frameCount;
    const std::size_t n = m_routines.size();  // routines started meanwhile already ran
    for (std::size_t i = 0; i < n; ++i) {
        RunningRoutine& r = *m_routines[i];
        if (r.finished) continue;
        if (r.stopped || !r.host) {
            r.finished = true;
            continue;
        }
        const detail::RoutineState& s = r.state;
        bool ready = false;
        if (s.wait == detail::WaitKind::None) {
            ready = true;
        } else if (frame > s.waitFrame) {
            // A microsecond of slack: a wait of 0.1f (0.1000000015 s) ends
            // on the sixth 1/60 s frame, as its author meant.
            constexpr double kSlack = 1e-6;
            switch (s.wait) {
            case detail::WaitKind::Frame:
                ready = true;
                break;
            case detail::WaitKind::GameTime:
                ready = m_clock.gameTime + kSlack >= s.until;
                break;
            case detail::WaitKind::UnscaledTime:
                ready = m_clock.unscaledTime + kSlack >= s.until;
                break;
            case detail::WaitKind::Until: {
                bool failed = true;
                Guard(*r.host, "routine condition", [&] {
                    // An empty condition counts as false. If the condition throws, failed stays
                    // true and the routine ends without being resumed.
                    ready = s.condition && s.condition();
                    failed = false;
                });
                if (failed) {
                    r.finished = true;
                    continue;
                }
                break;
            }
            case detail::WaitKind::None:
                break;
            }
        }
        if (ready && StepRoutine(r)) r.finished = true;
    }
    // Erasing inside the loop would shift the entries that i and n refer to.
    std::erase_if(m_routines, [](const std::unique_ptr<RunningRoutine>& r) { return r->finished || r->stopped; });
}

}  // namespace engine
