#pragma once
// Ease: how a tween's progress maps to its value's progress. Stored as an
// int in content; the numbers are fixed (new eases go at the end).
//
// EaseValue takes progress in [0, 1] (clamped) and is exactly 0 at 0 and 1
// at 1; in between the Back and Elastic eases overshoot outside [0, 1].
// Unset reads as the default ease, OutQuad.

#include "engine/anim/Curve.h"

namespace engine {

enum class Ease : int {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};
// Content names an ease by its name here ("InOutSine") or its number.
TOLM_ENUM(Ease)

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float EaseValue(Ease ease, float t);
// A curve as an ease: its value at t (t clamped to [0, 1]); the curve's own
// keys decide the end points.
float EaseValue(const Curve& curve, float t);

}  // namespace engine
