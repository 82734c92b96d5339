#pragma once
// Curve: a value over time given by keyframes with tangents, for content to
// author (tween eases, animation parameters, falloffs).
//
// Between two keys the value follows a cubic Hermite segment whose end slopes
// are the first key's out tangent and the second key's in tangent (value per
// second). Before the first key and after the last the value stays at that
// key's value; one key is a constant and no keys read 0.
//
// In content:
//     "falloff": {"keys": [
//         {"time": 0, "value": 1, "inTangent": 0, "outTangent": -2},
//         {"time": 1, "value": 0, "inTangent": 0, "outTangent": 0}
//     ]}

#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

struct Keyframe {
    TOLM_RECORD(Keyframe)

    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class Curve {
public:
    TOLM_RECORD(Curve)

    Curve() = default;
    Curve(std::initializer_list<Keyframe> keys);

    // Sorted by time. Code that edits the list directly calls Sort() after.
    std::vector<Keyframe> keys;

    // Inserts keeping the order; a key at the time of an existing one goes
    // after it. Returns its index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value, float inTangent = 0, float outTangent = 0) {
        return AddKey(Keyframe{time, value, inTangent, outTangent});
    }
    // Stable: keys at equal times keep their order.
    void Sort();

    float Evaluate(float time) const;

    // A straight line from (t0, v0) to (t1, v1): tangents are the slope.
    static Curve Linear(float t0, float v0, float t1, float v1);
};

}  // namespace engine
