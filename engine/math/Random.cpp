#include "engine/math/Random.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }

constexpr std::uint32_t kUnitSteps = 1u << 24;
constexpr float kUnitStep = 1.0f / static_cast<float>(kUnitSteps);

}  // namespace

RandomGenerator::RandomGenerator(std::uint64_t seed) { Seed(seed); }

RandomGenerator RandomGenerator::FromClock() {
    // The counter separates generators made within one clock tick.
    static std::atomic<std::uint64_t> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    std::uint64_t mix = static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(wall) * 0x9e3779b97f4a7c15ull) ^
                        (counter.fetch_add(1) << 48);
    return RandomGenerator(SplitMix64(mix));
}

void RandomGenerator::Seed(std::uint64_t seed) {
    // Two consecutive splitmix outputs are never both zero, so the xoshiro
    // state never starts in its one forbidden all-zero configuration.
    std::uint64_t sm = seed;
    const std::uint64_t a = SplitMix64(sm);
    const std::uint64_t b = SplitMix64(sm);
    state_[0] = static_cast<std::uint32_t>(a);
    state_[1] = static_cast<std::uint32_t>(a >> 32);
    state_[2] = static_cast<std::uint32_t>(b);
    state_[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t RandomGenerator::NextU32() {
    std::uint32_t* s = state_;
    const std::uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

std::uint32_t RandomGenerator::Below(std::uint32_t bound) {
    // Multiply-shift with rejection of the few low products that would make
    // some results more likely than others.
    std::uint64_t product = static_cast<std::uint64_t>(NextU32()) * bound;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextU32()) * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + Below(span));
}

float RandomGenerator::Range(float min, float max) {
    const float t = static_cast<float>(Below(kUnitSteps + 1)) * kUnitStep;
    // This form hits both ends exactly and cannot overflow for huge bounds;
    // the clamp absorbs the last rounding step in between.
    const float v = (1.0f - t) * min + t * max;
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

float RandomGenerator::Value() { return static_cast<float>(Below(kUnitSteps + 1)) * kUnitStep; }

Vector3 RandomGenerator::InsideUnitSphere() {
    for (;;) {
        const Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.SqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 RandomGenerator::OnUnitSphere() {
    for (;;) {
        // Points very near the centre are rejected too: their direction would
        // be dominated by the grid of representable values.
        const Vector3 v = InsideUnitSphere();
        if (v.SqrMagnitude() > 1e-6f) return v.Normalized();
    }
}

Vector2 RandomGenerator::InsideUnitCircle() {
    for (;;) {
        const Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.SqrMagnitude() <= 1.0f) return v;
    }
}

Quaternion RandomGenerator::RotationUniform() {
    // Uniform point on the 4D unit sphere from three uniforms: two circles of
    // radius sqrt(1 - u) and sqrt(u).
    const float u = Value();
    const float a = 2.0f * kPi * Value();
    const float b = 2.0f * kPi * Value();
    const float r1 = std::sqrt(1.0f - u);
    const float r2 = std::sqrt(u);
    return Quaternion(r1 * std::sin(a), r1 * std::cos(a), r2 * std::sin(b), r2 * std::cos(b)).Normalized();
}

RandomGenerator& Random::Shared() {
    static RandomGenerator generator = RandomGenerator::FromClock();
    return generator;
}

}  // namespace engine
