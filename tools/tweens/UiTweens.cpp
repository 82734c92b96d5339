/*
 * Drives three UI properties, a rect's anchored position, a group's alpha and an image's fill
 * amount, through the engine's UI tweens. Each kind first passes through one shared lookup that
 * yields its target component or null, and then either makes a tween or writes the property
 * directly. The two paths mirror each other: for the same direction, a tween heads for one
 * authored value while the direct write sets the opposite one.
 */
#include "tools/tweens/UiTweens.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"

namespace PellkinTools::TweenAnimations {

using engine::TweenHandle;

namespace {

// The cached component, or the object's own one (then cached); warns the
// first time there is none.
template <class T>
T* Resolve(engine::Ref<T>& cache, const TweenAnimation& self, bool& warned, const char* what) {
    // While the reference yields nothing, every call searches the object again, so a component
    // added later is still picked up.
    if (T* live = cache.Get()) return live;
    T* found = self.Host().Get<T>();
    if (found) {
        cache = found;
        return found;
    }
    // The flag belongs to the calling component and is not reset here, so repeated plays without a
    // target log one line.
    if (!warned) engine::Log::Warning(self.Describe() + ": the object has no " + what + " to animate; nothing happens");
    warned = true;
    return nullptr;
}

}  // namespace

// --- anchored position ---

engine::UiRect* AnchorPosTween::Rect() { return Resolve(uiRect, *this, m_warned, "UiRect"); }

TweenHandle AnchorPosTween::CreateTween(bool forward) {
    engine::UiRect* r = Rect();
    if (!r) return {};
    // Only the target value and duration are passed on; the authored opposite end matters only if
    // SetToStartValue runs first.
    return engine::UiTweens::AnchorPos(*r, forward ? endPosition : startPosition, duration);
}

void AnchorPosTween::SetToStartValue(bool forward) {
    if (engine::UiRect* r = Rect()) r->AnchoredPosition(forward ? startPosition : endPosition);
}

// --- fade ---

engine::UiGroup* FadeTween::Group() { return Resolve(uiGroup, *this, m_warned, "UiGroup"); }

TweenHandle FadeTween::CreateTween(bool forward) {
    engine::UiGroup* g = Group();
    if (!g) return {};
    return engine::UiTweens::Fade(*g, forward ? endAlpha : startAlpha, duration);
}

void FadeTween::SetToStartValue(bool forward) {
    if (engine::UiGroup* g = Group()) g->Alpha(forward ? startAlpha : endAlpha);
}

TweenHandle FadeTween::Display(bool value, bool withFade) {
    if (withFade) return CreateTween(value);
    // Negated because SetToStartValue writes the end a tween leaves from. With startAlpha 0 and
    // endAlpha 1, showing passes false and sets 1; hiding passes true and sets 0.
    SetToStartValue(!value);
    return {};
}

// Display changes alpha alone, so a caller that also wants input switched must call this as well.
void FadeTween::UpdateUiGroup(bool value) {
    if (engine::UiGroup* g = Group()) {
        g->interactable = value;
        g->blocksRaycasts = value;
    }
}

// --- fill amount ---

engine::Image* FillAmountTween::FillImage() { return Resolve(fillImage, *this, m_warned, "Image"); }

TweenHandle FillAmountTween::CreateTween(bool forward) {
    engine::Image* i = FillImage();
    if (!i) return {};
    return engine::UiTweens::FillAmount(*i, forward ? endFillAmount : startFillAmount, duration);
}

void FillAmountTween::SetToStartValue(bool forward) {
    if (engine::Image* i = FillImage()) i->FillAmount(forward ? startFillAmount : endFillAmount);
}

// --- reflection ---

TOLM_REFLECT(AnchorPosTween, "PellkinTools.TweenAnimations.AnchorPosTween") {
    t.Field<&AnchorPosTween::startPosition>("startPosition");
    t.Field<&AnchorPosTween::endPosition>("endPosition");
    t.Field<&AnchorPosTween::uiRect>("uiRect");
}

TOLM_REFLECT(FadeTween, "PellkinTools.TweenAnimations.FadeTween") {
    t.Field<&FadeTween::startAlpha>("startAlpha");
    t.Field<&FadeTween::endAlpha>("endAlpha");
    t.Field<&FadeTween::uiGroup>("uiGroup");
    // Registered by name so that authored call lists can reach it.
    t.Method("UpdateUiGroup", &FadeTween::UpdateUiGroup, {"value"});
}

TOLM_REFLECT(FillAmountTween, "PellkinTools.TweenAnimations.FillAmountTween") {
    t.Field<&FillAmountTween::startFillAmount>("startFillAmount");
    t.Field<&FillAmountTween::endFillAmount>("endFillAmount");
    t.Field<&FillAmountTween::fillImage>("fillImage");
}

}  // namespace PellkinTools::TweenAnimations
