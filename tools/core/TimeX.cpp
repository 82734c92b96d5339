/*
 * Measures a timer against the game clock from a start time the caller keeps; nothing is stored
 * here.
 */
#include "tools/core/TimeX.h"

#include "engine/core/Time.h"
#include "engine/math/Scalar.h"

namespace PellkinTools::Core::Extensions::TimeX {

bool IsTimeUp(float startTime, float duration) { return engine::Time::GameTime() - startTime >= duration; }

float TimeProgression(float startTime, float duration) {
    const float elapsed = engine::Time::GameTime() - startTime;
    // Returning here keeps a zero duration out of the division.
    if (duration <= 0) return elapsed >= 0 ? 1.0f : 0.0f;
    return engine::Clamp01(elapsed / duration);
}

}  // namespace PellkinTools::Core::Extensions::TimeX
