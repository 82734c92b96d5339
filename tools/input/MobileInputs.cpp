/*
 * Turns the first touch, or the mouse's first button, into press, hold, release and swipe events.
 * Tick clears the per-tick state, passes a press or release to the matching step, then derives the
 * movement and runs the swipe timer. The steps share one swipe record: a press starts it, a
 * release closes it and measures it, and a timeout or platform cancel drops it in between.
 * Callbacks run in the middle of the tick, before position and movement are filled in, so handlers
 * should use the point or swipe passed to them.
 */
#include "tools/input/MobileInputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>
#include <string>

#include "engine/core/LifecycleHooks.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace PellkinTools::MobileInputs {

namespace {

// A throwing listener must not leave the tick half done (flags set, the
// swipe neither ended nor reported): log it where it was raised and go on.
template <class F>
void Guarded(const char* where, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        engine::Log::Exception(e, where);
    } catch (...) {
        engine::Log::Exception(std::string(where) + ": unknown exception");
    }
}

std::string PositionText(engine::Vector2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

}  // namespace

std::string_view DirectionName(Direction direction) {
    switch (direction) {
    case Direction::UP:
        return "UP";
    case Direction::RIGHT:
        return "RIGHT";
    case Direction::DOWN:
        return "DOWN";
    case Direction::LEFT:
        return "LEFT";
    }
    return "";
}

Direction DirectionFromAngle(float degrees) {
    // NaN would fail every comparison below and come out as LEFT, and fmod of an infinity is NaN,
    // so both stop here.
    if (!std::isfinite(degrees)) return Direction::UP;
    // fmod keeps the sign of its input, hence the shift on the next line: -90 stays -90, becomes
    // 270 and gives LEFT, while 450 becomes 90 and gives RIGHT.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    if (a < 45.0f || a >= 315.0f) return Direction::UP;
    if (a < 135.0f) return Direction::RIGHT;
    if (a < 225.0f) return Direction::DOWN;
    return Direction::LEFT;
}

void SwipeInfo::Start(engine::Vector2 pos) {
    start = pos;
    started = true;
    ended = false;
    cancelled = false;
}

void SwipeInfo::End(engine::Vector2 pos) {
    // The end point must be stored first, because Angle and Length read it, and the direction in
    // turn needs the new angle.
    end = pos;
    started = false;
    ended = true;
    angle = Angle();
    length = Length();
    direction = DirectionFromAngle(angle);
}

void SwipeInfo::Cancel() {
    start = end = engine::Vector2();
    angle = 0;
    started = false;
    ended = false;
    cancelled = true;
}

float SwipeInfo::Angle() const {
    const double dx = static_cast<double>(end.x) - static_cast<double>(start.x);
    const double dy = static_cast<double>(end.y) - static_cast<double>(start.y);
    const double len = std::hypot(dx, dy);
    // Written as a negated test so that a NaN length is caught too, along with coinciding points
    // that would divide by zero.
    if (!(len > 0) || !std::isfinite(len)) return 0;
    // The arccosine gives only the angle away from up, 0 to 180, so the sign of the x movement
    // picks the side. From (0, 0) to (-300, 0) it is 90, and 360 - 90 = 270, which is LEFT. The
    // clamp keeps a rounding error from pushing the ratio past 1, where acos returns NaN.
    const double a = std::acos(std::clamp(dy / len, -1.0, 1.0)) * (180.0 / std::numbers::pi);
    return static_cast<float>(end.x < start.x ? 360.0 - a : a);
}

float SwipeInfo::Length() const { return engine::Vector2::Distance(start, end); }

engine::Vector2 MobileInputs::GetMovement(engine::Vector2 cPosition) {
    const engine::Vector2 moved = cPosition - pFingerPosition;
    pFingerPosition = cPosition;
    return moved;
}

engine::Vector2 MobileInputs::GetCurrentMovement() { return position - pFingerPosition; }

void MobileInputs::Press(engine::Vector2 p) {
    downPosition = p;
    down = true;
    up = false;
    swipe.Start(p);
    swipeTimer = swipeMaxDuration;
    Guarded("MobileInputs onTap", [&] { onTap.Raise(p); });
    if (onNextTap) {
        auto once = std::move(onNextTap);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        onNextTap = nullptr;
        Guarded("MobileInputs onNextTap", [&] { once(p); });
    }
    if (log) engine::Log::Info("Tap detected! Position " + PositionText(p));
}

void MobileInputs::Release(engine::Vector2 p) {
    down = false;
    up = true;
    downPosition = engine::Vector2();
    // A release whose press was never seen would measure from a stale start.
    const bool tracked = swipe.started;
    swipe.End(p);
    // Cancel zeroes the start, so a timed-out press released at (600, 800) still measures 1000
    // pixels; it is the tracked and cancelled tests, not the length, that reject it.
    if (tracked && !swipe.cancelled && swipe.length >= swipeMinLength) {
        Guarded("MobileInputs onSwipe", [&] { onSwipe.Raise(swipe); });
        if (onNextSwipe) {
            auto once = std::move(onNextSwipe);
            onNextSwipe = nullptr;
            Guarded("MobileInputs onNextSwipe", [&] { once(swipe); });
        }
        if (log) engine::Log::Info("Swipe detected! Direction " + std::string(DirectionName(swipe.direction)));
    }
    Guarded("MobileInputs onUp", [&] { onUp.Raise(p); });
    if (onNextUp) {
        auto once = std::move(onNextUp);
        onNextUp = nullptr;
        Guarded("MobileInputs onNextUp", [&] { once(p); });
    }
}

void MobileInputs::Tick() {
    down = hold = up = false;
    movement = direction = position = engine::Vector2();

    if (followMouse) {
        const engine::Vector2 mouse = engine::Input::MousePosition();
        const bool pressed = engine::Input::MouseButtonWentDown(0);
        // The press goes first so that a click within one frame has a started swipe for Release to
        // close.
        if (pressed) Press(mouse);
        if (engine::Input::MouseButtonWentUp(0)) {
            Release(mouse);
            down = pressed;  // a click within one frame began in this tick too
        } else if (engine::Input::MouseButtonHeld(0)) {
            hold = true;
        }
        position = mouse;
        // Runs with the button up as well, so in this mode a press does not begin with a jump from
        // the previous one.
        movement = GetMovement(position);
    } else if (!engine::Input::Touches().empty()) {
        const engine::Touch t = engine::Input::TouchAt(0);
        switch (t.phase) {
        case engine::FingerPhase::Ended:
            Release(t.position);
            break;
        case engine::FingerPhase::Began:
            Press(t.position);
            hold = true;
            break;
        case engine::FingerPhase::Cancelled:
            // The platform took the finger away: the press ends here (or
            // it would look held until the next one), but it is no swipe.
            swipe.Cancel();
            Release(t.position);
            break;
        case engine::FingerPhase::Moved:
        case engine::FingerPhase::Stationary:
            hold = true;
            break;
        }
        position = t.position;
        movement = GetMovement(position);
    }

    // A movement of (3, 4) becomes (0.6, 0.8), while one shorter than a pixel keeps its length, so
    // this is not always a unit vector.
    direction = engine::Vector2::ClampMagnitude(movement, 1.0f);

    if (swipe.started) {
        // The timer is tested before it is reduced, and the press tick already counts. With 1
        // second and frames of 0.25, the fourth tick brings it to 0 and the fifth cancels; a
        // release read in that fifth tick is handled above and can still be a swipe.
        if (swipeTimer > 0) {
            swipeTimer -= engine::Time::DeltaTime();
        } else {
            swipe.Cancel();
            if (log) engine::Log::Info("Swipe took too long, cancelled.");
        }
    }
}

// Settings go back to their defaults along with the state, so log, followMouse and the swipe
// limits must be set again afterwards, and listeners added again.
void MobileInputs::Reset() {
    log = false;
    swipeMaxDuration = 1.0f;
    swipeMinLength = 500.0f;
    swipe = SwipeInfo();
    onSwipe.Clear();
    onNextSwipe = nullptr;
    onTap.Clear();
    onNextTap = nullptr;
    onUp.Clear();
    onNextUp = nullptr;
    position = direction = movement = downPosition = pFingerPosition = engine::Vector2();
    down = hold = up = false;
    swipeTimer = 0;
    followMouse = false;
}

// Its handlers belong to components of the World that ended.
TOLM_TEARDOWN_HOOK(ForgetSwipeReader) { MobileInputs::Reset(); }

}  // namespace PellkinTools::MobileInputs
