#pragma once
// Stretchy skin: the stick stays on the base and stretches towards the
// input, the ring turning with it.
//
// Sizes, set at each activation: with D the joystick's movement circle in
// the ring's own units (Skin::RingDiameter), the ring and the stick are
// S = stickFactorRadius × D wide (rounded half to even), and scaleFactor =
// 1 / stickFactorRadius. Each tick the stick's local scale is (1, 1 +
// scaleFactor × inputMagnitude, 1), so at full input it is that many times
// taller, reaching past the movement circle; which end stays on the base is
// the stick rect's pivot. While the input is not zero the ring's down
// direction and the stick's up direction point along it; at zero input the
// last rotation stays.
//
// Visibility as for the Default skin: hidden until activation, then always
// shown for Fixed and Reset joysticks and, for Default and Follow ones, faded
// in at touch down and out at touch up. Activation and deactivation stop a
// fade in progress, so that a late fade never undoes the visibility they set.
//
// Reflected as "PellkinTools.VirtualJoysticks.Skins.Stretchy".

#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"
#include "tools/input/Skin.h"

namespace engine {
class UiGroup;
class UiRect;
}  // namespace engine

namespace PellkinTools::VirtualJoysticks::Skins {

class Stretchy : public Skin {
    TOLM_CLASS(Stretchy, Skin)
public:
    // Ring and stick diameter as a fraction of the movement circle (0..1, > 0).
    float stickFactorRadius = 0.5f;
    // How much taller the stick grows per unit of input (computed at
    // activation: 1 / stickFactorRadius).
    float scaleFactor = 0;
    engine::Ref<engine::UiGroup> mainGroup;
    engine::Ref<engine::UiRect> rootRect;
    engine::Ref<engine::UiRect> centerRect;
    engine::Ref<engine::UiRect> stickRect;
    // The fade in progress (not content).
    engine::SequenceHandle displaySequence;
    // Fade duration, seconds.
    float displayAnimationDuration = 0.1f;

    void OnActivate() override;
    void OnDown() override;
    void OnUpdate() override;
    void OnUp() override;
    void OnDeactivate() override;
    engine::SceneObject* InitialPosition() override;

    void CheckAuthored(bool templateRoot, std::vector<engine::ContentProblem>& problems) const override;

protected:
    void OnInitialize() override;
};

}  // namespace PellkinTools::VirtualJoysticks::Skins
