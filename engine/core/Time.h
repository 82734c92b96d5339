#pragma once
// Time: the clocks of the current World, all in seconds.
//
//   DeltaTime           this frame's step of game time: the unscaled step,
//                       clamped to MaximumDeltaTime (1/3 s), times TimeScale.
//                       Inside a physics step it reads FixedDeltaTime.
//   UnscaledDeltaTime   this frame's real step (the virtual 1/60 s headless)
//   GameTime            sum of DeltaTime since start (in a physics step: the
//                       time of that step)
//   UnscaledTime        sum of UnscaledDeltaTime
//   RealTimeSinceStart  wall clock since start; the virtual clock headless,
//                       or whatever source a test installs
//   FixedDeltaTime      the physics step, 0.02 s unless content says otherwise
//   TimeScale           ≥ 0; 0 pauses game time (not unscaled time)
//   FrameCount          frames begun since start
//   TargetFrameRate     frames per second the app paces to (−1: unpaced)

#include <cstdint>
#include <functional>

namespace engine {

class Time {
public:
    static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float GameTime();
    static float UnscaledTime();
    static float RealTimeSinceStart();
    static float FixedDeltaTime();
    static void FixedDeltaTime(float seconds);
    static float TimeScale();
    static void TimeScale(float scale);
    static std::int64_t FrameCount();
    static int TargetFrameRate();
    static void TargetFrameRate(int fps);
    static bool InPhysicsStep();

    // Replaces the real clock (tests, the virtual clock): seconds since start.
    static void RealTimeSource(std::function<double()> source);
};

// The clock state one World keeps; Time reads the current World's.
struct Clock {
    double unscaledDelta = 0;
    double delta = 0;
    double gameTime = 0;
    double unscaledTime = 0;
    double fixedDelta = 0.02;
    double fixedTime = 0;  // game time of the physics step in progress or last run
    double accumulator = 0;
    double timeScale = 1;
    std::int64_t frameCount = 0;
    int targetFrameRate = 60;
    bool inPhysicsStep = false;
    std::function<double()> realTime;

    // Starts a frame that lasted `unscaled` seconds.
    void Advance(double unscaled);
};

}  // namespace engine
