/*
 * Derives a pinch distance and a turn angle from exactly two touches, comparing their positions
 * now with those one delta earlier. Each call starts from zero and drops changes that do not
 * exceed their thresholds, so a frame without a gesture reports none.
 */
#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "tools/input/TouchManager.h"

namespace PellkinTools::TouchInput {

namespace {
constexpr double kRadToDeg = 57.29577951308232;

// The shortest signed turn from `from` to `to`, degrees in (−180, 180].
float DeltaAngle(float from, float to) {
    // From 350 to 10 the raw difference is -340, and adding 360 gives the short turn of 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
}  // namespace

float PinchDetector::Angle(engine::Vector2 pos1, engine::Vector2 pos2) {
    const double vx = static_cast<double>(pos2.x) - pos1.x;
    const double vy = static_cast<double>(pos2.y) - pos1.y;
    const double length = std::sqrt(vx * vx + vy * vy);
    double angle = length < 1e-15 ? 0.0 : std::acos(std::clamp(vx / length, -1.0, 1.0)) * kRadToDeg;
    // acos cannot tell which side of the x axis the line is on: for (0, -1) it gives 90, mirrored
    // here to 270.
    if (vy < 0) angle = 360.0 - angle;
    // A direction a hair below the x axis rounds to 360: it is the axis.
    if (angle >= 360.0) angle -= 360.0;
    return static_cast<float>(angle);
}

void PinchDetector::CalculatePinch() {
    turnAngleDelta = 0;
    turnAngle = 0;
    pinchDistanceDelta = 0;
    pinchDistance = 0;

    const auto touches = engine::Input::Touches();
    if (touches.size() != 2) return;
    const engine::Touch& first = touches[0];
    const engine::Touch& second = touches[1];
    if (first.phase != engine::FingerPhase::Moved && second.phase != engine::FingerPhase::Moved) return;

    const engine::Vector2 firstBefore = first.position - first.delta;
    const engine::Vector2 secondBefore = second.position - second.delta;

    pinchDistance = engine::Vector2::Distance(first.position, second.position);
    pinchDistanceDelta = pinchDistance - engine::Vector2::Distance(firstBefore, secondBefore);
    // Written as a negated test so that a NaN delta is dropped as well.
    if (!(std::fabs(pinchDistanceDelta) > minPinchDistance)) {
        pinchDistance = 0;
        pinchDistanceDelta = 0;
    }

    turnAngle = Angle(first.position, second.position);
    turnAngleDelta = DeltaAngle(Angle(firstBefore, secondBefore), turnAngle);
    if (std::fabs(turnAngleDelta) > minTurnAngle) {
        // The ratio scales only the delta, after the threshold test; turnAngle stays in plain
        // degrees.
        turnAngleDelta *= pinchTurnRatio;
    } else {
        turnAngleDelta = 0;
        turnAngle = 0;
    }
}

}  // namespace PellkinTools::TouchInput
