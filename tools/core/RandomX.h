#pragma once
// RandomX: random numbers, vectors, rays and weighted picks, drawn from the
// engine's shared generator (integer draws exclude the upper bound, float
// draws include both bounds).
//
// The weighted picks throw std::out_of_range on an empty list, like the
// random list picks of ListX.

#include <stdexcept>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "tools/core/ListX.h"

namespace engine {
struct Ray;
}

namespace PellkinTools::Core::Extensions::RandomX {

template <class T>
struct WeightedValue {
    T Value{};
    float weight = 0;

    static std::vector<float> GetWeights(const std::vector<WeightedValue>& list) {
        std::vector<float> weights;
        weights.reserve(list.size());
        for (const WeightedValue& v : list) weights.push_back(v.weight);
        return weights;
    }
};

// `count` integers in [min, max). With noDuplicate each is drawn from the
// values not taken yet; once those run out the rest stay 0. A count below 0
// gives none.
std::vector<int> GetRandomNumbers(int min, int max, int count, bool noDuplicate);

// An index drawn with probability proportional to its entry: the first
// whose running sum reaches a draw in [0, total] (the last if none does, so
// trailing zero weights can still be picked only by rounding at the top).
int PickRandomFromWeightedProbabilityArray(const std::vector<float>& prob);

// One Value, with probability proportional to its weight.
template <class T>
const T& PickRandomFromWeightedProbabilityArray(const std::vector<WeightedValue<T>>& list) {
    if (list.empty()) throw std::out_of_range(ListX::kEmptyListMessage);
    int index = PickRandomFromWeightedProbabilityArray(WeightedValue<T>::GetWeights(list));
    return list[static_cast<std::size_t>(index)].Value;
}

// Each component in [−min component, max component]: the lower bound is the
// negated min.
engine::Vector2 RandomVector2(const engine::Vector2& min, const engine::Vector2& max);
engine::Vector3 RandomVector3(const engine::Vector3& min, const engine::Vector3& max);
engine::Vector3 RandomVector3(float min, float max);

// dir tilted by up to angleRange degrees (exactly that much unless
// allowInferiorValues, which draws the tilt in [0, angleRange]), about a
// random whole angle around dir. Not normalised.
engine::Vector3 RandomVector3(const engine::Vector3& dir, float angleRange, bool allowInferiorValues);

// The tilt RandomRay applies: direction + c1·sin(a1) + c2·sin(a2), c1 and c2
// perpendicular to it, a1 and a2 drawn in [angleRange.x, angleRange.y]
// degrees, times length.
engine::Vector3 RandomRayDirection(const engine::Vector3& direction, const engine::Vector2& angleRange, float length);

// A ray from origin along RandomRayDirection, normalised as a ray's
// direction is (a negative length points it backwards). RayT is the
// runtime's Ray unless given: include engine/render/Camera.h to use it.
template <class RayT = engine::Ray>
RayT RandomRay(const engine::Vector3& origin, const engine::Vector3& direction, const engine::Vector2& angleRange,
               float length) {
    return RayT{origin, RandomRayDirection(direction, angleRange, length).Normalized()};
}

// Euler(x, y, z), each engine random in [−180, 180] degrees.
engine::Quaternion RandomQuaternion();

}  // namespace PellkinTools::Core::Extensions::RandomX
