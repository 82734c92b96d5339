#pragma once
// UITransition: a full-screen cover with a hole in it. Closing shrinks the
// hole to nothing (the screen is covered), opening grows it back to
// maxScale (the screen is clear). The end screens' reload sequence closes
// it, reloads the level behind it and opens it again.
//
// The object carries the full-screen Image; the hole is a HoleMask on an
// object below it, whose uniform local scale is tweened. From the start of
// a closing until an opening ends, the image catches pointers and its hole
// lets none through, so nothing under the cover can be pressed, not even
// where the screen still shows; once open, the cover lets every pointer by.
//
// A singleton with the default settings, but its creation step does not
// register it: the instance is found on first access (TransitionIn/Out).
// Neither operation stops a transition that is still running; a new one
// starts another tween on the same scale (the later one wins each update).
// Tweens run on game time.

#include <functional>

#include "engine/anim/Curve.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "tools/core/Singleton.h"

namespace engine {
class Image;
class HoleMask;
}  // namespace engine

class UITransition : public PellkinTools::Core::DesignPatterns::Singleton<UITransition> {
    TOLM_CLASS(UITransition, PellkinTools::Core::DesignPatterns::Singleton<UITransition>)
public:
    // Scale of the hole when the screen is clear.
    float maxScale = 5;
    // Seconds of the closing and of the opening.
    float inDuration = 1;
    float outDuration = 0.5f;
    // Easing of the closing, over progress 0..1 (a curve without keys
    // closes linearly); the opening's easing kind.
    engine::Curve inCurve = engine::Curve::Linear(0, 0, 1, 1);
    engine::Ease ease = engine::Ease::Linear;

    // Close and open on the registered instance; onComplete (may be empty)
    // runs when the tween ends. Nothing when there is no instance.
    static void TransitionIn(std::function<void()> onComplete = {});
    static void TransitionOut(std::function<void()> onComplete = {});

    // Closing: the image starts catching pointers, in the hole too, then
    // the hole's scale is tweened to 0 over inDuration through inCurve;
    // onComplete after.
    // Without a hole there is nothing to animate: an error is logged and
    // onComplete runs at once, so a reload sequence still goes on.
    void PlayTransitionIn(std::function<void()> onComplete = {});
    // Opening: the hole's scale is tweened to maxScale over outDuration with
    // `ease`; at the end onComplete runs, then the image stops catching
    // pointers and the hole passes them again (at once, as above, without
    // a hole).
    void PlayTransitionOut(std::function<void()> onComplete = {});

    // The Image on this object and the first HoleMask below it, looked up on
    // first use and cached; nullptr (logged once) when missing.
    engine::Image* Image();
    engine::HoleMask* MaskHole();

protected:
    // Opens the hole to maxScale at once; does not register the singleton.
    void OnCreate() override;

private:
    void SetBlocking(bool blocking);
    engine::Ref<engine::Image> m_image;
    engine::Ref<engine::HoleMask> m_maskHole;
    bool m_reportedImage = false;
    bool m_reportedHole = false;
};
