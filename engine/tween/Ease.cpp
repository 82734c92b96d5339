/*
 * Turns tween progress into eased progress. EaseValue settles the end points itself and passes
 * what lies strictly between 0 and 1 to Shape, which picks a formula by ease. Most families are
 * written once as an In curve, and Out and InOut derive the other two by mirroring it. There is no
 * shared state, so a result depends on the arguments alone.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/math/Scalar.h"

namespace engine {

namespace {

constexpr float kBack = 1.70158f;
// InOut halves its curve, so the larger factor keeps the dip near 0.1, the same as InBack's.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = 0.45f;

// Four parabolas of equal steepness that meet at 1, where the value bounces. At t = 0.5 the second
// one applies: t becomes about -0.045 and the result is 0.0156 + 0.75 = 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float OutElastic(float t, float period) {
    // A quarter period of shift makes the sine -1 at t = 0, so the curve starts at 1 - 1 = 0.
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / period) + 1;
}

float InOut(float (*in)(float), float t) { return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; }

float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float InQuad(float t) { return t * t; }
float InCubic(float t) { return t * t * t; }
float InQuart(float t) { return t * t * t * t; }
float InQuint(float t) { return t * t * t * t * t; }
float InExpo(float t) { return std::pow(2.0f, 10 * t - 10); }
float InCirc(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
float InBack(float t) { return t * t * ((kBack + 1) * t - kBack); }
float InBackInOut(float t) { return t * t * ((kBackInOut + 1) * t - kBackInOut); }
float InElastic(float t) { return 1 - OutElastic(1 - t, kElasticPeriod); }
float InElasticInOut(float t) { return 1 - OutElastic(1 - t, kElasticInOutPeriod); }
float InBounce(float t) { return 1 - OutBounce(1 - t); }

float Out(float (*in)(float), float t) { return 1 - in(1 - t); }

float Shape(Ease ease, float t) {
    switch (ease) {
    case Ease::Unset:
        // kDefaultEase must be a listed ease other than Unset, or this call would recurse without
        // end.
        return Shape(kDefaultEase, t);
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return InSine(t);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return (1 - std::cos(kPi * t)) / 2;
    case Ease::InQuad:
        return InQuad(t);
    case Ease::OutQuad:
        return Out(InQuad, t);
    case Ease::InOutQuad:
        return InOut(InQuad, t);
    case Ease::InCubic:
        return InCubic(t);
    case Ease::OutCubic:
        return Out(InCubic, t);
    case Ease::InOutCubic:
        return InOut(InCubic, t);
    case Ease::InQuart:
        return InQuart(t);
    case Ease::OutQuart:
        return Out(InQuart, t);
    case Ease::InOutQuart:
        return InOut(InQuart, t);
    case Ease::InQuint:
        return InQuint(t);
    case Ease::OutQuint:
        return Out(InQuint, t);
    case Ease::InOutQuint:
        return InOut(InQuint, t);
    case Ease::InExpo:
        return InExpo(t);
    case Ease::OutExpo:
        return Out(InExpo, t);
    case Ease::InOutExpo:
        return InOut(InExpo, t);
    case Ease::InCirc:
        return InCirc(t);
    case Ease::OutCirc:
        return Out(InCirc, t);
    case Ease::InOutCirc:
        return InOut(InCirc, t);
    case Ease::InElastic:
        return InElastic(t);
    case Ease::OutElastic:
        return OutElastic(t, kElasticPeriod);
    case Ease::InOutElastic:
        return InOut(InElasticInOut, t);
    case Ease::InBack:
        return InBack(t);
    case Ease::OutBack:
        return Out(InBack, t);
    case Ease::InOutBack:
        return InOut(InBackInOut, t);
    case Ease::InBounce:
        return InBounce(t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return InOut(InBounce, t);
    }
    // A number from content outside the list.
    return Shape(kDefaultEase, t);
}

}  // namespace

// A NaN progress fails the first comparison and yields 0, so it never reaches the formulas.
float EaseValue(Ease ease, float t) {
    // The formulas are exact at the ends only up to rounding (the Expo and
    // Elastic ones not even in theory); tweens must land on their end values.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return Shape(ease, t);
}

// The ends are not pinned here: a curve that is 0 at 1 brings a tween back to its start value.
float EaseValue(const Curve& curve, float t) { return curve.Evaluate(Clamp01(t)); }

}  // namespace engine
