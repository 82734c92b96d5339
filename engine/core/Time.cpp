/*
 * Keeps the clocks of a World. Clock::Advance starts a frame by updating the steps and the running
 * totals, and the static functions of Time read or set the clock of whichever World is current at
 * the call. Totals are summed in double and narrowed to float on return. Inside a physics step,
 * DeltaTime and GameTime switch to the fixed clock.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {
Clock& C() { return World::Current().GetClock(); }
}  // namespace

void Clock::Advance(double unscaled) {
    // A refused step still counts as a frame, of zero length.
    if (!std::isfinite(unscaled) || unscaled < 0) unscaled = 0;
    unscaledDelta = unscaled;
    // The cap comes before the scale: 0.5 s at scale 2 gives 1/3 * 2 = 0.667 s, while unscaledTime
    // still grows by 0.5.
    delta = std::min(unscaled, Time::kMaximumDeltaTime) * timeScale;
    unscaledTime += unscaledDelta;
    gameTime += delta;
    accumulator += delta;
    ++frameCount;
}

float Time::DeltaTime() {
    const Clock& c = C();
    return static_cast<float>(c.inPhysicsStep ? c.fixedDelta : c.delta);
}
float Time::UnscaledDeltaTime() { return static_cast<float>(C().unscaledDelta); }
float Time::GameTime() {
    const Clock& c = C();
    return static_cast<float>(c.inPhysicsStep ? c.fixedTime : c.gameTime);
}
float Time::UnscaledTime() { return static_cast<float>(C().unscaledTime); }

float Time::RealTimeSinceStart() {
    Clock& c = C();
    if (c.realTime) return static_cast<float>(c.realTime());
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

float Time::FixedDeltaTime() { return static_cast<float>(C().fixedDelta); }

void Time::FixedDeltaTime(float seconds) {
    // NaN compares false with <, so isfinite is what refuses it.
    if (!std::isfinite(seconds) || seconds < 0.0001f) {
        Log::Warning("Time: fixed step must be at least 0.0001 s, got " + std::to_string(seconds));
        return;
    }
    C().fixedDelta = seconds;
}

float Time::TimeScale() { return static_cast<float>(C().timeScale); }

void Time::TimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        Log::Warning("Time: time scale must be finite and not negative, got " + std::to_string(scale));
        return;
    }
    C().timeScale = scale;
}

std::int64_t Time::FrameCount() { return C().frameCount; }
int Time::TargetFrameRate() { return C().targetFrameRate; }
// Zero and negative rates are all stored as -1.
void Time::TargetFrameRate(int fps) { C().targetFrameRate = fps <= 0 ? -1 : fps; }
bool Time::InPhysicsStep() { return C().inPhysicsStep; }
void Time::RealTimeSource(std::function<double()> source) { C().realTime = std::move(source); }

}  // namespace engine
