/*
 * Runs the life of one tween for a component: kill the old one, optionally place the property,
 * create the new one and apply the authored settings. The derived kinds supply only CreateTween
 * and SetToStartValue, and the handle in activeTween links one call to the next.
 */
#include "tools/tweens/TweenAnimation.h"

#include <string>

#include "engine/core/Log.h"

namespace PellkinTools::TweenAnimations {

engine::TweenHandle TweenAnimation::Play(bool forward, bool setToStartValue) {
    // Killing comes first so that the old tween cannot go on writing the property after it has
    // been placed for the new one.
    activeTween.Kill(false);
    if (setToStartValue) SetToStartValue(forward);
    SetupTween(forward);
    return activeTween;
}

void TweenAnimation::Stop(bool setToStartValue) {
    activeTween.Kill(false);
    // Always the forward start value, even if the stopped tween was playing backwards.
    if (setToStartValue) SetToStartValue(true);
}

void TweenAnimation::SetupTween(bool forward) {
    activeTween = CreateTween(forward);
    // A named ease wins over the curve, which is consulted only while ease is Unset.
    if (ease != engine::Ease::Unset) {
        activeTween.Easing(ease);
    } else if (!curve.keys.empty()) {
        activeTween.Easing(curve);
    } else {
        // A curve with no keys reads 0 everywhere: the property would never
        // leave its start value.
        if (!m_warnedEmptyCurve)
            engine::Log::Warning(Describe() + ": ease is Unset and the curve has no keys; playing it linear");
        // Limits the warning to once per component, however often it is played.
        m_warnedEmptyCurve = true;
        activeTween.Easing(engine::Ease::Linear);
    }
    activeTween.Unscaled(isIndependentUpdate);
    activeTween.Loops(loops, loopType);
}

void TweenAnimation::OnCreate() {
    if (playOnCreate) Play(true, true);
}

std::string TweenAnimation::Describe() const {
    return std::string(GetType().Name()) + " on '" + std::string(Name()) + "'";
}

TOLM_REFLECT(TweenAnimation, "PellkinTools.TweenAnimations.TweenAnimation") {
    t.Field<&TweenAnimation::playOnCreate>("playOnCreate");
    t.Field<&TweenAnimation::duration>("duration");
    t.Field<&TweenAnimation::ease>("ease");
    t.Field<&TweenAnimation::curve>("curve");
    t.Field<&TweenAnimation::loops>("loops");
    t.Field<&TweenAnimation::loopType>("loopType");
    t.Field<&TweenAnimation::isIndependentUpdate>("isIndependentUpdate");
    t.Field<&TweenAnimation::preview>("preview");
    t.Field<&TweenAnimation::previewing>("previewing",
                                         engine::kPublicField | engine::kSerializedField | engine::kHiddenField);
    t.Field<&TweenAnimation::startTime>("startTime");

    // The calls an authored callback list can make.
    t.Method("PlayAnimation", &TweenAnimation::PlayAnimation, {"setToStartValue"});
    t.Method("PlayAnimationBackwards", &TweenAnimation::PlayAnimationBackwards, {"setToStartValue"});
    t.Method("Stop", &TweenAnimation::Stop, {"setToStartValue"});
    // The cast picks the overload that takes a bool, as the name alone is ambiguous. The call
    // through the pointer is still virtual, so it reaches the derived kind.
    t.Method("SetToStartValue", static_cast<void (TweenAnimation::*)(bool)>(&TweenAnimation::SetToStartValue),
             {"forward"}, {true});
    t.Method("SetToEndValue", &TweenAnimation::SetToEndValue);
}

}  // namespace PellkinTools::TweenAnimations
