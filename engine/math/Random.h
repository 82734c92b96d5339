#pragma once

// Deterministic pseudo-random numbers.
//
// The algorithm (xoshiro128** seeded through splitmix64) and every mapping
// to ranges and shapes are our own code, so a given seed produces the same
// sequence on every compiler, standard library and platform. Replays, tests
// and networked simulation rely on that; never swap in std:: distributions.

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed);

    // A generator seeded from the clocks, different on each call.
    static RandomGenerator FromClock();

    // Restarts the sequence; equal seeds give equal sequences.
    void Seed(std::uint64_t seed);

    // Next raw 32 bits, uniform over all values.
    std::uint32_t NextU32();

    // Uniform integer in [min, max): max itself is never drawn. Returns min
    // when max <= min. Unbiased for every range size.
    int Range(int min, int max);

    // Uniform float in [min, max], both ends reachable (2^24 + 1 evenly spaced
    // steps). The bounds may be given in either order.
    float Range(float min, float max);

    // Uniform float in [0, 1], both ends reachable.
    float Value();

    // Uniform point in the unit ball (magnitude <= 1).
    Vector3 InsideUnitSphere();

    // Uniform unit-length direction.
    Vector3 OnUnitSphere();

    // Uniform point in the unit disc (magnitude <= 1).
    Vector2 InsideUnitCircle();

    // Uniformly distributed orientation.
    Quaternion RotationUniform();

private:
    // Uniform integer in [0, bound) for bound > 0.
    std::uint32_t Below(std::uint32_t bound);

    std::uint32_t state_[4];
};

// The engine-wide generator for gameplay code that has no generator of its
// own. It starts seeded from the clock; call Seed() for a reproducible run.
// Not synchronized: use it from the main thread only.
class Random {
public:
    static RandomGenerator& Shared();
    static void Seed(std::uint64_t seed) { Shared().Seed(seed); }

    // The RandomGenerator operations of the same names, on Shared().
    static std::uint32_t NextU32() { return Shared().NextU32(); }
    static int Range(int min, int max) { return Shared().Range(min, max); }
    static float Range(float min, float max) { return Shared().Range(min, max); }
    static float Value() { return Shared().Value(); }
    static Vector3 InsideUnitSphere() { return Shared().InsideUnitSphere(); }
    static Vector3 OnUnitSphere() { return Shared().OnUnitSphere(); }
    static Vector2 InsideUnitCircle() { return Shared().InsideUnitCircle(); }
    static Quaternion RotationUniform() { return Shared().RotationUniform(); }
};

}  // namespace engine
