/*
 * Covers the screen by shrinking a hole and clears it by growing the hole again, holding back
 * input in between. The static calls forward to the instance, which switches the blocking, tweens
 * the scale and reports back through a callback. Closing turns blocking on as its first step and
 * opening turns it off as its last, so a closing needs a later opening before the UI below can be
 * pressed again.
 */
#include "ui/UITransition.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/Image.h"
#include "game/GameAudio.h"

namespace {

// Runs an optional callback, keeping an exception inside it.
void Run(const std::function<void()>& fn, const char* what) {
    // Calling an empty std::function would throw, so it is skipped.
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        engine::Log::Exception(e, what);
    }
}

}  // namespace

// Without an instance the callback is dropped, not run; a caller whose next step sits in it stops
// there.
void UITransition::TransitionIn(std::function<void()> onComplete) {
    if (UITransition* t = Instance()) t->PlayTransitionIn(std::move(onComplete));
}

void UITransition::TransitionOut(std::function<void()> onComplete) {
    if (UITransition* t = Instance()) t->PlayTransitionOut(std::move(onComplete));
}

// While the Image is missing, the lookup is repeated on each call and just the log is limited to
// once, so one added later is still found.
engine::Image* UITransition::Image() {
    if (m_image == nullptr) {
        m_image = Host().Get<engine::Image>();
        if (m_image == nullptr && !m_reportedImage) {
            m_reportedImage = true;
            engine::Log::Error("UITransition on '" + std::string(Host().Name()) +
                               "' has no Image on its object: input is not blocked while it is covered");
        }
    }
    return m_image.Get();
}

engine::HoleMask* UITransition::MaskHole() {
    if (m_maskHole == nullptr) {
        m_maskHole = Host().GetInChildren<engine::HoleMask>(true);
        if (m_maskHole == nullptr && !m_reportedHole) {
            m_reportedHole = true;
            engine::Log::Error("UITransition on '" + std::string(Host().Name()) +
                               "' has no HoleMask below it: there is no hole to close or open");
        }
    }
    return m_maskHole.Get();
}

void UITransition::OnCreate() {
    // Gives the first closing a fully open hole to start from, whatever scale was stored on the
    // object.
    if (engine::HoleMask* hole = MaskHole()) hole->HostTransform().LocalScale(engine::Vector3::one * maxScale);
}

// The two flags move in opposite directions, and each part is handled on its own, so one still
// works if the other is missing.
void UITransition::SetBlocking(bool blocking) {
    if (engine::Image* image = Image()) image->raycastTarget = blocking;
    // A hole passes pointers by default; while the cover blocks, a press in
    // the part of the screen still showing is caught as well.
    if (engine::HoleMask* hole = MaskHole()) hole->passPointers = !blocking;
}

void UITransition::PlayTransitionIn(std::function<void()> onComplete) {
    GameAudio::Play(Cue::Transition);
    // Comes before the hole check, so input is blocked even when there is nothing to animate.
    SetBlocking(true);
    engine::HoleMask* hole = MaskHole();
    if (!hole) {
        Run(onComplete, "UITransition: closing callback");
        return;
    }
    engine::TweenHandle tween =
            engine::Tweens::Current().LocalScale(hole->HostTransform(), engine::Vector3::zero, inDuration);
    if (inCurve.keys.empty())
        tween.Easing(engine::Ease::Linear);
    else
        tween.Easing(inCurve);
    if (onComplete) tween.OnComplete(std::move(onComplete));
}

void UITransition::PlayTransitionOut(std::function<void()> onComplete) {
    engine::HoleMask* hole = MaskHole();
    if (!hole) {
        // Same order as in the animated path: callback first, then input.
        Run(onComplete, "UITransition: opening callback");
        SetBlocking(false);
        return;
    }
    // The tween can outlast this object, so the lambda holds a reference it checks at the end. If
    // the object is gone, the callback still runs and just the unblocking is skipped.
    engine::Ref<UITransition> self(this);
    engine::Tweens::Current()
            .LocalScale(hole->HostTransform(), engine::Vector3::one * maxScale, outDuration)
            .Easing(ease)
            .OnComplete([self, done = std::move(onComplete)] {
                // Run logs a standard exception instead of letting it out, so a failing callback
                // does not leave the screen blocked.
                Run(done, "UITransition: opening callback");
                if (UITransition* t = self.Get()) t->SetBlocking(false);
            });
}

// Registers the tuning values; the cached Image and hole are found at run time instead.
TOLM_REFLECT(UITransition, "UITransition") {
    t.Field<&UITransition::maxScale>("maxScale");
    t.Field<&UITransition::inDuration>("inDuration");
    t.Field<&UITransition::outDuration>("outDuration");
    t.Field<&UITransition::inCurve>("inCurve");
    t.Field<&UITransition::ease>("ease");
}
