#pragma once
// The tween animations of the object's own transform (see TweenAnimation.h
// for Play, Stop and the meaning of forward). Each acts on the transform of
// the object it sits on and caches nothing. Positions are in world or local
// units as the kind says, rotations in degrees (Euler angles, applied z, x,
// then y) or as quaternions.
//
// Every CreateTween makes one tween (O(1)); every SetToStartValue writes the
// transform once.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "tools/tweens/TweenAnimation.h"

namespace PellkinTools::TweenAnimations {

// The world position.
class MoveTween : public TweenAnimation {
    TOLM_CLASS(MoveTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    engine::Vector3 startPosition;
    engine::Vector3 endPosition;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The local position.
class LocalMoveTween : public TweenAnimation {
    TOLM_CLASS(LocalMoveTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    engine::Vector3 startPosition;
    engine::Vector3 endPosition;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The local X alone: Y and Z keep whatever they are, while tweening and when
// set (so other tweens may move them meanwhile).
class LocalMoveXTween : public TweenAnimation {
    TOLM_CLASS(LocalMoveXTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    float startX = 0;
    float endX = 0;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The local Y alone (X and Z kept).
class LocalMoveYTween : public TweenAnimation {
    TOLM_CLASS(LocalMoveYTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    float startY = 0;
    float endY = 0;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The local Z alone (X and Y kept).
class LocalMoveZTween : public TweenAnimation {
    TOLM_CLASS(LocalMoveZTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    float startZ = 0;
    float endZ = 0;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The world rotation by Euler angles; rotateMode says which way round the
// tween turns (for the Add modes the angles are a turn, not a rotation to
// reach, and SetToStartValue still sets the rotation the angles give).
class RotateTween : public TweenAnimation {
    TOLM_CLASS(RotateTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    engine::Vector3 startRotation;
    engine::Vector3 endRotation;
    engine::RotateMode rotateMode = engine::RotateMode::Shortest;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The local rotation by Euler angles (as RotateTween).
class LocalRotateTween : public TweenAnimation {
    TOLM_CLASS(LocalRotateTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    engine::Vector3 startRotation;
    engine::Vector3 endRotation;
    engine::RotateMode rotateMode = engine::RotateMode::Shortest;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The world rotation to a quaternion, along the shorter arc.
class RotateQuaternionTween : public TweenAnimation {
    TOLM_CLASS(RotateQuaternionTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    engine::Quaternion startRotation;
    engine::Quaternion endRotation;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The local rotation to a quaternion, along the shorter arc.
class LocalRotateQuaternionTween : public TweenAnimation {
    TOLM_CLASS(LocalRotateQuaternionTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    engine::Quaternion startRotation;
    engine::Quaternion endRotation;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

// The local scale.
class ScaleTween : public TweenAnimation {
    TOLM_CLASS(ScaleTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    engine::Vector3 startScale;
    engine::Vector3 endScale;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;
};

}  // namespace PellkinTools::TweenAnimations
