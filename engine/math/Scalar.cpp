#include "engine/math/Scalar.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "engine/math/Vector.h"

namespace engine {

namespace {

// Converting an out-of-range float to int is undefined behaviour; gameplay
// code feeds us whatever physics produced, so clamp instead.
int SaturateToInt(double v) {
    // NaN fails both range comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Shared by every SmoothDampStep overload: the spring's decay factor for one
// step, from a cheap rational approximation of exp(-x).
struct DampCoefficients {
    float omega;
    float k;
};

DampCoefficients Damp(float smoothTime, float dt) {
    // The floor keeps omega finite for a zero or negative smoothTime.
    const float t = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / t;
    const float x = omega * dt;
    // With smoothTime 0.5 and dt 0.1, omega is 4, x is 0.4 and k is about 0.670, close to
    // exp(-0.4).
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    return {omega, k};
}

template <typename V>
V SmoothDampVector(const V& current, const V& target, V& velocity, float smoothTime, float dt) {
    const DampCoefficients d = Damp(smoothTime, dt);
    const V change = current - target;
    const V temp = (velocity + d.omega * change) * dt;
    velocity = (velocity - d.omega * temp) * d.k;
    V result = target + (change + temp) * d.k;
    // A positive dot product means the step ended beyond target, seen from current; clearing
    // velocity stops the next step from carrying on past it.
    if (V::Dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = V::zero;
    }
    return result;
}

}  // namespace

bool Approximately(float a, float b) {
    // Equal infinities must match here, because their difference below is NaN.
    if (a == b) return true;
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
    return std::fabs(b - a) < tolerance;
}

bool IsFinite(float v) { return std::isfinite(v); }

int RoundToInt(float v) {
    // Work in double: v - floor(v) is then exact, so the tie test is reliable.
    double whole = std::floor(static_cast<double>(v));
    const double frac = static_cast<double>(v) - whole;
    // 2.5 has the even floor 2 and stays there, while 3.5 has the odd floor 3 and goes up to 4.
    if (frac > 0.5 || (frac == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return SaturateToInt(whole);
}

int FloorToInt(float v) { return SaturateToInt(std::floor(static_cast<double>(v))); }

int CeilToInt(float v) { return SaturateToInt(std::ceil(static_cast<double>(v))); }

float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // Rounding in t / length can leave r a hair outside the interval.
    if (r < 0.0f) r += length;
    // Also turns the NaN left by an infinite t into 0.
    if (!(r < length) || r < 0.0f) r = 0.0f;
    return r;
}

float PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    // For length 2, t = 3 gives r = 3 and a result of 1, on the way down.
    const float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// The result is not wrapped: from 350 towards 10 by at most 15 it is 365.
float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float SmoothDampStep(float current, float target, float& velocity, float smoothTime, float dt) {
    const DampCoefficients d = Damp(smoothTime, dt);
    const float change = current - target;
    const float temp = (velocity + d.omega * change) * dt;
    velocity = (velocity - d.omega * temp) * d.k;
    float result = target + (change + temp) * d.k;
    if ((target - current) * (result - target) > 0.0f) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

Vector2 SmoothDampStep(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime, float dt) {
    return SmoothDampVector(current, target, velocity, smoothTime, dt);
}

Vector3 SmoothDampStep(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float dt) {
    return SmoothDampVector(current, target, velocity, smoothTime, dt);
}

double ShortestDecimal(float v) {
    if (!std::isfinite(v)) return v;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    double d = v;
    if (written.ec != std::errc{} || std::from_chars(text, written.ptr, d).ec != std::errc{}) return v;
    // Two rounding steps (decimal to double, double to float) can land on a
    // neighbour where one would not; the exact value never does.
    return static_cast<float>(d) == v ? d : static_cast<double>(v);
}

}  // namespace engine
