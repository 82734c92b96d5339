/*
 * Reads keyframed curves by binary search over keys held in ascending time, then blends the two
 * keys around the moment asked for. The constructor and AddKey keep that order themselves. Code
 * that fills the public list directly has to sort it before the next Evaluate or AddKey, since
 * both searches rely on it.
 */
#include "engine/anim/Curve.h"

#include <algorithm>

namespace engine {

TOLM_REFLECT_RECORD(Keyframe, "engine.Keyframe") {
    r.Field<&Keyframe::time>("time");
    r.Field<&Keyframe::value>("value");
    r.Field<&Keyframe::inTangent>("inTangent");
    r.Field<&Keyframe::outTangent>("outTangent");
}

TOLM_REFLECT_RECORD(Curve, "engine.Curve") { r.Field<&Curve::keys>("keys"); }

Curve::Curve(std::initializer_list<Keyframe> list) : keys(list) { Sort(); }

int Curve::AddKey(const Keyframe& key) {
    auto at =
            std::upper_bound(keys.begin(), keys.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
    at = keys.insert(at, key);
    return static_cast<int>(at - keys.begin());
}

void Curve::Sort() {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float Curve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key after `time`; there is one before it, since time lies
    // strictly inside the keys' range.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights for s in 0..1. Tangents are per second, so they are scaled by span to fit s.
    // Keys (0, value 1, out −2) and (1, value 0, in 0) at time 0.5 give 0.5·1 + 0.125·(−2) = 0.25.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so the slope is 0 there.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

}  // namespace engine
