#pragma once
// Routines: functions that wait across frames, written as C++20 coroutines.
//
//     engine::Routine Door::Blink() {
//         for (int i = 0; i < 3; ++i) {
//             Flash();
//             co_await engine::WaitSeconds{0.2f};
//         }
//         co_await engine::NextFrame{};
//         co_await engine::WaitUntil([this] { return closed; });
//         co_await OtherRoutine();   // runs it to its end, then goes on
//     }
//     ...
//     StartRoutine(Blink());
//
// A started routine runs at once up to its first wait. The World resumes
// routines once a frame, after Update; a wait never ends in the frame it
// began. A routine ends when its body returns, when it is stopped through its
// handle, or when the component hosting it is destroyed; it is then never
// resumed again. An exception escaping a routine is logged and ends it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

class World;

namespace detail {

enum class WaitKind : std::uint8_t { None, Frame, GameTime, UnscaledTime, Until };

// What the innermost running coroutine of one started routine waits for.
struct RoutineState {
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;
    std::int64_t waitFrame = 0;  // frame the wait began in
};

}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    auto& p = h.promise();
                    if (p.continuation) {
                        if (p.state) p.state->leaf = p.continuation;
                        return p.continuation;
                    }
                    return std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = other.m_handle;
            other.m_handle = {};
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_handle); }

    // Awaiting a routine inside another runs it to its end first.
    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle child;
            bool await_ready() noexcept { return !child || child.done(); }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept {
                child.promise().state = parent.promise().state;
                child.promise().continuation = parent;
                if (parent.promise().state) parent.promise().state->leaf = child;
                return child;
            }
            void await_resume() {
                if (child && child.promise().error) std::rethrow_exception(child.promise().error);
            }
        };
        return Awaiter{m_handle};
    }

private:
    friend class World;
    explicit Routine(Handle h) : m_handle(h) {}
    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

// Identifies a started routine, to stop it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool Valid() const { return m_id != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class World;
    explicit RoutineHandle(std::uint64_t id) : m_id(id) {}
    std::uint64_t m_id = 0;
};

namespace detail {
// Records the wait of the routine whose innermost coroutine is h.
void BeginWait(Routine::Handle h, WaitKind kind, double until, std::function<bool()> condition = {});
}  // namespace detail

// Waits until the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, detail::WaitKind::Frame, 0); }
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (slowed and paused by the time scale).
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits this many seconds of unscaled time.
struct WaitSecondsUnscaled {
    explicit WaitSecondsUnscaled(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until the condition holds, checked once a frame.
//
// With GCC 12, `co_await WaitUntil([p = sharedPtr] { ... })` destroys the
// lambda's captures twice (a compiler fault with temporaries in co_await
// expressions, shown under AddressSanitizer). Capture only pointers and
// references there, as `[this]` does.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, detail::WaitKind::Until, 0, condition); }
    void await_resume() const noexcept {}
};

}  // namespace engine
