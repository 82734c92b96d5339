#pragma once
// TweenAnimation: a component that animates one property of its own object
// between an authored start value and end value, through the world's tweens
// (engine/tween/Tweens.h). The kinds are in TransformTweens.h and UiTweens.h;
// TweenSequence.h chains them.
//
// "Forward" always means from the start value towards the end value: a
// forward tween heads for the end value, and SetToStartValue(forward) puts
// the property where a tween in that direction begins (the start value
// forward, the end value backwards).
//
// Each Play kills the previous tween without completing it (the property
// stays where that tween left it) and makes a new one, which the tweens
// start by themselves on their next update. The handle stays in activeTween
// after its tween ended or was killed; killing it again does nothing.
// Disabling or destroying the component leaves its tween running (a tween
// ends quietly once the object it moves is destroyed).
//
// In content (every field optional; the ease by name or number, 0 "Unset"
// meaning the custom curve):
//     {"type": "PellkinTools.TweenAnimations.LocalMoveYTween", "playOnCreate": true,
//      "duration": 0.5, "ease": "InOutSine", "loops": -1, "loopType": "Yoyo",
//      "startY": 0, "endY": 2}

#include "engine/anim/Curve.h"
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

namespace PellkinTools::TweenAnimations {

class TweenAnimation : public engine::Component {
    TOLM_CLASS(TweenAnimation, engine::Component)
public:
    // Plays forward from the start value when the component is created (on
    // an active object, or at its object's first activation).
    bool playOnCreate = false;
    // Seconds, handed to the tween.
    float duration = 1;
    // Unset (0) uses `curve` instead.
    engine::Ease ease = engine::Ease::Linear;
    // The custom ease over [0, 1] while `ease` is Unset. With no keys there
    // is no shape to follow: the tween is linear then (with a warning).
    engine::Curve curve;
    // 0 and 1 play once; a negative count loops for ever.
    int loops = 1;
    engine::LoopType loopType = engine::LoopType::Restart;
    // Runs on real time, unaffected by the time scale.
    bool isIndependentUpdate = false;
    // Authoring-time preview position in [0, 1]; not read at run time.
    float preview = 0;
    // The tween the last Play made; owned by this component.
    engine::TweenHandle activeTween;
    // Authoring-time state; not read at run time.
    bool previewing = false;
    float startTime = 0;

    // Kills the previous tween (without completing it), optionally jumps to
    // where a tween in this direction begins, then makes the new tween with
    // this component's ease, loops and time setting. Returns it (also kept in
    // activeTween); an empty handle when the property's target is missing.
    engine::TweenHandle Play(bool forward, bool setToStartValue);
    // Kills activeTween without completing it (the handle stays), then
    // optionally puts the property at the start value.
    void Stop(bool setToStartValue);

    // Play(true / false, setToStartValue), for authored call lists (which
    // call methods without results).
    void PlayAnimation(bool setToStartValue) { Play(true, setToStartValue); }
    void PlayAnimationBackwards(bool setToStartValue) { Play(false, setToStartValue); }
    // Play(true / false, true): from where a tween in that direction begins.
    engine::TweenHandle PlayForward() { return Play(true, true); }
    engine::TweenHandle PlayBackwards() { return Play(false, true); }

    // A bare tween of the property towards the end value (forward) or the
    // start value, over `duration`, with no ease, loop or time setting, not
    // kept in activeTween. Empty when the target is missing (logged).
    virtual engine::TweenHandle CreateTween(bool forward) = 0;
    // Sets the property at once: the start value forward, the end value
    // backwards. Does nothing (logged) when the target is missing.
    virtual void SetToStartValue(bool forward) = 0;

    // SetToStartValue(true / false): the start value, the end value.
    void SetToStartValue() { SetToStartValue(true); }
    void SetToEndValue() { SetToStartValue(false); }

    // "Kind on 'object'", for log lines.
    std::string Describe() const;

protected:
    void OnCreate() override;

private:
    void SetupTween(bool forward);

    bool m_warnedEmptyCurve = false;
};

}  // namespace PellkinTools::TweenAnimations
