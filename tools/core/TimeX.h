#pragma once
// TimeX: timers on game time (engine::Time::GameTime()).

namespace PellkinTools::Core::Extensions::TimeX {

// At least `duration` seconds of game time since startTime.
bool IsTimeUp(float startTime, float duration);
// The elapsed share of duration, in [0, 1]; for a duration of 0 or less,
// 1 once the start time is reached, else 0.
float TimeProgression(float startTime, float duration);

}  // namespace PellkinTools::Core::Extensions::TimeX
