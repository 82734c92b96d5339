/*
 * Turns draws from the engine's shared generator into integer lists, weighted indices, vectors and
 * rotations. The functions keep no state of their own, so results depend on the generator and on
 * the order of draws. The direction helpers add perpendicular offsets, scaled by the sine of an
 * angle, to the given direction.
 */
#include "tools/core/RandomX.h"

#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "tools/core/QuaternionX.h"

namespace PellkinTools::Core::Extensions::RandomX {

std::vector<int> GetRandomNumbers(int min, int max, int count, bool noDuplicate) {
    if (count <= 0) return {};
    std::vector<int> out(static_cast<std::size_t>(count), 0);
    if (!noDuplicate) {
        for (int& v : out) v = engine::Random::Range(min, max);
        return out;
    }
    std::vector<int> candidates;
    for (int v = min; v < max; ++v) candidates.push_back(v);
    for (int& v : out) {
        // With min 1, max 4 and count 5, the candidates are 1, 2 and 3: they fill the first three
        // slots in random order and the last two keep their initial 0.
        if (candidates.empty()) break;
        const int at = engine::Random::Range(0, static_cast<int>(candidates.size()));
        v = candidates[static_cast<std::size_t>(at)];
        candidates.erase(candidates.begin() + at);
    }
    return out;
}

int PickRandomFromWeightedProbabilityArray(const std::vector<float>& prob) {
    if (prob.empty()) throw std::out_of_range(ListX::kEmptyListMessage);
    std::vector<float> sums(prob.size());
    float sum = 0;
    for (std::size_t i = 0; i < prob.size(); ++i) sums[i] = sum += prob[i];
    // Weights {1, 3} give sums {1, 4}: a draw of 0.5 picks index 0 and 2.5 picks index 1. The
    // empty check above is what makes back() valid here.
    const float draw = engine::Random::Range(0.0f, sums.back());
    for (std::size_t i = 0; i < sums.size(); ++i)
        if (sums[i] >= draw) return static_cast<int>(i);
    return static_cast<int>(sums.size()) - 1;
}

engine::Vector2 RandomVector2(const engine::Vector2& min, const engine::Vector2& max) {
    // Passing min.x 2 and max.x 5 draws x from −2 to 5.
    return {engine::Random::Range(-min.x, max.x), engine::Random::Range(-min.y, max.y)};
}

engine::Vector3 RandomVector3(const engine::Vector3& min, const engine::Vector3& max) {
    return {engine::Random::Range(-min.x, max.x), engine::Random::Range(-min.y, max.y),
            engine::Random::Range(-min.z, max.z)};
}

engine::Vector3 RandomVector3(float min, float max) {
    return {engine::Random::Range(-min, max), engine::Random::Range(-min, max), engine::Random::Range(-min, max)};
}

engine::Vector3 RandomVector3(const engine::Vector3& dir, float angleRange, bool allowInferiorValues) {
    if (allowInferiorValues) angleRange = engine::Random::Range(0.0f, angleRange);
    // The cross product with a fixed vector yields a vector perpendicular to dir; rotating it
    // about dir by 0 to 359 whole degrees then chooses which way the tilt goes.
    engine::Vector3 side = engine::Vector3::Cross(dir, {1.1f, 1.12f, 1.8f});
    const float turn = static_cast<float>(engine::Random::Range(0, 360));
    side = engine::Quaternion::AngleAxis(turn, dir) * side;
    return dir + side * std::sin(angleRange * engine::kDeg2Rad);
}

engine::Vector3 RandomRayDirection(const engine::Vector3& direction, const engine::Vector2& angleRange, float length) {
    const float a1 = engine::Random::Range(angleRange.x, angleRange.y);
    const float a2 = engine::Random::Range(angleRange.x, angleRange.y);
    const engine::Vector3 c1 = engine::Vector3::Cross(direction, {1, 2, 3});
    // Perpendicular to both direction and c1, so a1 and a2 offset the result along two separate
    // axes.
    const engine::Vector3 c2 = engine::Vector3::Cross(direction, c1);
    return (direction + c1 * std::sin(a1 * engine::kDeg2Rad) + c2 * std::sin(a2 * engine::kDeg2Rad)) * length;
}

engine::Quaternion RandomQuaternion() { return QuaternionX::RandomQuaternion(); }

}  // namespace PellkinTools::Core::Extensions::RandomX
