#pragma once

// Scalar helpers shared by the whole runtime: constants, clamping and
// interpolation, rounding that behaves the same on every platform, angle
// arithmetic in degrees, and the critically damped smoothing step used by
// cameras and UI.

#include <cfloat>

namespace engine {

struct Vector2;
struct Vector3;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Default absolute tolerance of the vector, quaternion and colour
// Approximately() overloads.
inline constexpr float kEpsilon = 1e-5f;

// The gap between 1 and the next float, for code that needs the raw value.
inline constexpr float kFloatEpsilon = FLT_EPSILON;

// v limited to [lo, hi]; lo wins if the bounds are crossed.
constexpr float Clamp(float v, float lo, float hi) { return v > hi ? (hi < lo ? lo : hi) : (v < lo ? lo : v); }
constexpr int Clamp(int v, int lo, int hi) { return v > hi ? (hi < lo ? lo : hi) : (v < lo ? lo : v); }

// v limited to [0, 1].
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

// a + (b - a) * t with t taken as given, so t outside [0, 1] extrapolates.
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// a + (b - a) * t with t limited to [0, 1].
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// Where v lies between a and b as a fraction in [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

// True when a and b differ by less than a millionth of the larger magnitude,
// with a floor of a few float epsilons so values near zero still compare.
bool Approximately(float a, float b);

// False for infinities and NaN.
bool IsFinite(float v);

// Nearest integer with halves going to the even neighbour (0.5 -> 0,
// 1.5 -> 2, -0.5 -> 0), independent of the FPU rounding mode. Values outside
// the int range saturate; NaN gives 0. The same applies to the two below.
int RoundToInt(float v);
int FloorToInt(float v);
int CeilToInt(float v);

// 1 for v >= 0 (including -0), -1 otherwise.
constexpr float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// t wrapped into [0, length), also for negative t. Returns 0 for length <= 0.
float Repeat(float t, float length);

// t bouncing between 0 and length: rises over [0, length], falls over
// [length, 2 * length], and so on. Returns 0 for length <= 0.
float PingPong(float t, float length);

// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);

// Steps current towards target by at most maxDelta without passing it.
float MoveTowards(float current, float target, float maxDelta);

// MoveTowards for angles in degrees, taking the short way round.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Lerp for angles in degrees, taking the short way round (t clamped).
float LerpAngle(float a, float b, float t);

// One step of a critically damped spring pulling current towards target.
// velocity (units per second) carries the spring's state between calls;
// smoothTime is roughly the time in seconds to reach the target; dt is the
// step in seconds. Never overshoots: when the step would pass the target it
// lands on it and zeroes velocity.
float SmoothDampStep(float current, float target, float& velocity, float smoothTime, float dt);
Vector2 SmoothDampStep(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime, float dt);
Vector3 SmoothDampStep(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float dt);

// The double to hold a float in a file whose numbers are doubles (JSON):
// the one nearest to the shortest decimal that reads back as v, so that
// 11.95f is written "11.95" and not "11.949999809265137". Read back as a
// double and cast to float it gives v again, always (for the two floats
// where the decimal's double would round to a neighbour, it is v's exact
// value instead). NaN and infinities pass through.
double ShortestDecimal(float v);

}  // namespace engine
