/*
 * Supplies the two operations TweenAnimation asks of each kind: make a tween towards one end of
 * the range, and put the property at the other end. Both choose by the same flag but in opposite
 * order, so for one direction the value that is set is the one the tween leaves from.
 * TweenAnimation::Play calls the setter first, when asked to, then CreateTween, and adds easing,
 * loops and time setting itself. The reflection blocks at the end register each kind's name and
 * its authored fields.
 */
#include "tools/tweens/TransformTweens.h"

#include "engine/core/Transform.h"

namespace PellkinTools::TweenAnimations {

using engine::Quaternion;
using engine::TweenHandle;
using engine::Tweens;
using engine::Vector3;

// --- positions ---

TweenHandle MoveTween::CreateTween(bool forward) {
    // Returns a bare tween; easing and loops are added by SetupTween, so setting them here would
    // be overwritten or duplicated.
    return Tweens::Current().Position(HostTransform(), forward ? endPosition : startPosition, duration);
}

// The choice is the reverse of CreateTween's. Backwards, the property is placed at endPosition and
// the tween then heads for startPosition.
void MoveTween::SetToStartValue(bool forward) { HostTransform().Position(forward ? startPosition : endPosition); }

TweenHandle LocalMoveTween::CreateTween(bool forward) {
    return Tweens::Current().LocalPosition(HostTransform(), forward ? endPosition : startPosition, duration);
}

void LocalMoveTween::SetToStartValue(bool forward) {
    HostTransform().LocalPosition(forward ? startPosition : endPosition);
}

namespace {
// Reads the position, changes one component and writes it all back, so the other two keep the
// values they have at the moment of the call. The axis is 0, 1 or 2 for X, Y and Z.
void SetLocalAxis(engine::Transform& t, int axis, float value) {
    Vector3 p = t.LocalPosition();
    p[axis] = value;
    t.LocalPosition(p);
}
}  // namespace

TweenHandle LocalMoveXTween::CreateTween(bool forward) {
    // Uses the single-axis tween instead of a full position, which would also drive Y and Z and
    // fight other tweens on them.
    return Tweens::Current().LocalX(HostTransform(), forward ? endX : startX, duration);
}

void LocalMoveXTween::SetToStartValue(bool forward) { SetLocalAxis(HostTransform(), 0, forward ? startX : endX); }

TweenHandle LocalMoveYTween::CreateTween(bool forward) {
    return Tweens::Current().LocalY(HostTransform(), forward ? endY : startY, duration);
}

// With startY 0 and endY 2, forward writes Y = 0 and backwards writes Y = 2.
void LocalMoveYTween::SetToStartValue(bool forward) { SetLocalAxis(HostTransform(), 1, forward ? startY : endY); }

TweenHandle LocalMoveZTween::CreateTween(bool forward) {
    return Tweens::Current().LocalZ(HostTransform(), forward ? endZ : startZ, duration);
}

void LocalMoveZTween::SetToStartValue(bool forward) { SetLocalAxis(HostTransform(), 2, forward ? startZ : endZ); }

// --- rotations ---

TweenHandle RotateTween::CreateTween(bool forward) {
    // The angles are passed on unconverted along with rotateMode, because a quaternion could not
    // tell a turn of 370 degrees from one of 10.
    return Tweens::Current().Rotation(HostTransform(), forward ? endRotation : startRotation, duration, rotateMode);
}

void RotateTween::SetToStartValue(bool forward) {
    // Setting needs only the final orientation, so the angles become a quaternion here and
    // rotateMode plays no part.
    HostTransform().Rotation(Quaternion::Euler(forward ? startRotation : endRotation));
}

TweenHandle LocalRotateTween::CreateTween(bool forward) {
    return Tweens::Current().LocalRotation(HostTransform(), forward ? endRotation : startRotation, duration,
                                           rotateMode);
}

void LocalRotateTween::SetToStartValue(bool forward) {
    // Same conversion as in RotateTween, but relative to the parent.
    HostTransform().LocalRotation(Quaternion::Euler(forward ? startRotation : endRotation));
}

TweenHandle RotateQuaternionTween::CreateTween(bool forward) {
    // No rotateMode is passed: the ends are already orientations, with no count of turns to keep.
    return Tweens::Current().Rotation(HostTransform(), forward ? endRotation : startRotation, duration);
}

void RotateQuaternionTween::SetToStartValue(bool forward) {
    HostTransform().Rotation(forward ? startRotation : endRotation);
}

TweenHandle LocalRotateQuaternionTween::CreateTween(bool forward) {
    return Tweens::Current().LocalRotation(HostTransform(), forward ? endRotation : startRotation, duration);
}

void LocalRotateQuaternionTween::SetToStartValue(bool forward) {
    // The quaternion is written as authored, without the Euler step of LocalRotateTween.
    HostTransform().LocalRotation(forward ? startRotation : endRotation);
}

// --- scale ---

TweenHandle ScaleTween::CreateTween(bool forward) {
    return Tweens::Current().LocalScale(HostTransform(), forward ? endScale : startScale, duration);
}

void ScaleTween::SetToStartValue(bool forward) { HostTransform().LocalScale(forward ? startScale : endScale); }

// --- reflection ---

#define TOLM_TWEEN_NAME(Kind) "PellkinTools.TweenAnimations." #Kind

// The macro turns the kind into a string literal and joins it to the prefix, giving
// "PellkinTools.TweenAnimations.MoveTween". Content refers to the type by that full name, so
// renaming a class here also changes what content must say.
TOLM_REFLECT(MoveTween, TOLM_TWEEN_NAME(MoveTween)) {
    t.Field<&MoveTween::startPosition>("startPosition");
    t.Field<&MoveTween::endPosition>("endPosition");
}

TOLM_REFLECT(LocalMoveTween, TOLM_TWEEN_NAME(LocalMoveTween)) {
    t.Field<&LocalMoveTween::startPosition>("startPosition");
    t.Field<&LocalMoveTween::endPosition>("endPosition");
}

// The quoted field names are the keys content uses, so they have to stay the same even if a member
// is renamed.
TOLM_REFLECT(LocalMoveXTween, TOLM_TWEEN_NAME(LocalMoveXTween)) {
    t.Field<&LocalMoveXTween::startX>("startX");
    t.Field<&LocalMoveXTween::endX>("endX");
}

TOLM_REFLECT(LocalMoveYTween, TOLM_TWEEN_NAME(LocalMoveYTween)) {
    t.Field<&LocalMoveYTween::startY>("startY");
    t.Field<&LocalMoveYTween::endY>("endY");
}

TOLM_REFLECT(LocalMoveZTween, TOLM_TWEEN_NAME(LocalMoveZTween)) {
    t.Field<&LocalMoveZTween::startZ>("startZ");
    t.Field<&LocalMoveZTween::endZ>("endZ");
}

TOLM_REFLECT(RotateTween, TOLM_TWEEN_NAME(RotateTween)) {
    t.Field<&RotateTween::startRotation>("startRotation");
    t.Field<&RotateTween::endRotation>("endRotation");
    // Registered only for the two Euler kinds, the ones whose CreateTween passes it on.
    t.Field<&RotateTween::rotateMode>("rotateMode");
}

TOLM_REFLECT(LocalRotateTween, TOLM_TWEEN_NAME(LocalRotateTween)) {
    t.Field<&LocalRotateTween::startRotation>("startRotation");
    t.Field<&LocalRotateTween::endRotation>("endRotation");
    t.Field<&LocalRotateTween::rotateMode>("rotateMode");
}

TOLM_REFLECT(RotateQuaternionTween, TOLM_TWEEN_NAME(RotateQuaternionTween)) {
    t.Field<&RotateQuaternionTween::startRotation>("startRotation");
    t.Field<&RotateQuaternionTween::endRotation>("endRotation");
}

TOLM_REFLECT(LocalRotateQuaternionTween, TOLM_TWEEN_NAME(LocalRotateQuaternionTween)) {
    t.Field<&LocalRotateQuaternionTween::startRotation>("startRotation");
    t.Field<&LocalRotateQuaternionTween::endRotation>("endRotation");
}

// Only the fields particular to this kind are listed; duration, ease, loops and the rest are
// registered by TweenAnimation.
TOLM_REFLECT(ScaleTween, TOLM_TWEEN_NAME(ScaleTween)) {
    t.Field<&ScaleTween::startScale>("startScale");
    t.Field<&ScaleTween::endScale>("endScale");
}

#undef TOLM_TWEEN_NAME

}  // namespace PellkinTools::TweenAnimations
