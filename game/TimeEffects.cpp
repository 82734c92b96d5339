/*
 * Keeps a list of timed slowdowns and writes the lowest scale to the engine after each push,
 * release or tick.
 */
#include "game/TimeEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

std::uint32_t TimeEffects::Push(float scale, float unscaledSeconds) {
    // Written as a negation so that NaN is refused too; its entry would never count down to 0.
    if (!(unscaledSeconds > 0)) return 0;
    const float clamped = std::isfinite(scale) ? std::clamp(scale, 0.0f, 1.0f) : 1.0f;
    const std::uint32_t id = nextId++;
    entries.push_back({id, clamped, unscaledSeconds});
    Apply();
    return id;
}

void TimeEffects::Release(std::uint32_t id) {
    std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    Apply();
}

// Writes 1 even when applied is 1 already, which also overrides a scale set from outside.
void TimeEffects::Clear() {
    entries.clear();
    applied = 1;
    engine::Time::TimeScale(1);
}

void TimeEffects::Tick(float unscaledSeconds) {
    // Infinity minus a step stays infinity, so kForever entries survive this.
    for (Entry& e : entries) e.remaining -= unscaledSeconds;
    std::erase_if(entries, [](const Entry& e) { return e.remaining <= 0; });
    Apply();
}

float TimeEffects::Scale() const {
    float scale = 1;
    for (const Entry& e : entries) scale = std::min(scale, e.scale);
    return scale;
}

bool TimeEffects::Active(std::uint32_t id) const {
    return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
}

void TimeEffects::Apply() {
    const float scale = Scale();
    if (scale == applied) return;
    applied = scale;
    engine::Time::TimeScale(scale);
}
