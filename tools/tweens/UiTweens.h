#pragma once
// The tween animations of UI components on the tween's own object (see
// TweenAnimation.h for Play, Stop and the meaning of forward). Each needs
// its target component on the same object: the reference field may be left
// empty, and is then filled on first use by looking the component up on the
// object, and kept. Without one, CreateTween returns an empty handle and
// SetToStartValue does nothing, each logging a warning (once per component).

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "tools/tweens/TweenAnimation.h"

namespace engine {
class UiRect;
class UiGroup;
class Image;
}  // namespace engine

namespace PellkinTools::TweenAnimations {

// The anchored position of the object's UI rect (canvas units).
class AnchorPosTween : public TweenAnimation {
    TOLM_CLASS(AnchorPosTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    engine::Vector2 startPosition;
    engine::Vector2 endPosition;
    engine::Ref<engine::UiRect> uiRect;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;

    // uiRect, looked up on the object and kept when empty; nullptr (logged)
    // when the object has none.
    engine::UiRect* Rect();

private:
    bool m_warned = false;
};

// The alpha (0..1) of the object's UI group, which fades everything under it.
class FadeTween : public TweenAnimation {
    TOLM_CLASS(FadeTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    float startAlpha = 0;
    float endAlpha = 0;
    engine::Ref<engine::UiGroup> uiGroup;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;

    // Shows (value true: towards endAlpha) or hides (towards startAlpha).
    // With a fade: returns a bare tween (CreateTween(value)), with no ease,
    // loop or time setting, that is not kept in activeTween, so later Play
    // and Stop calls leave it alone. Without: jumps there and returns an
    // empty handle.
    engine::TweenHandle Display(bool value, bool withFade);
    // Whether the group's controls can be operated and it takes pointer
    // input (both of the group's flags).
    void UpdateUiGroup(bool value);

    // uiGroup, looked up on the object and kept when empty; nullptr (logged)
    // when the object has none.
    engine::UiGroup* Group();

private:
    bool m_warned = false;
};

// The fill amount (0..1) of the object's image.
class FillAmountTween : public TweenAnimation {
    TOLM_CLASS(FillAmountTween, TweenAnimation)
public:
    using TweenAnimation::SetToStartValue;
    float startFillAmount = 0;
    float endFillAmount = 0;
    engine::Ref<engine::Image> fillImage;

    engine::TweenHandle CreateTween(bool forward) override;
    void SetToStartValue(bool forward) override;

    // fillImage, looked up on the object and kept when empty; nullptr
    // (logged) when the object has none.
    engine::Image* FillImage();

private:
    bool m_warned = false;
};

}  // namespace PellkinTools::TweenAnimations
