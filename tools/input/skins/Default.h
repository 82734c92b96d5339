#pragma once
// Default skin: a ring on the base and a stick under the finger.
//
// Sizes, set at each activation: the ring diameter D is the joystick's
// movement circle in the ring's own units (Skin::RingDiameter), the stick
// S = stickFactorRadius × D (rounded half to even). The ring is D wide for
// Center, D + S for EdgeOut (the stick's edge reaches the ring's outside),
// D − S for EdgeIn (it stays inside); the stick is S wide.
//
// Visibility: hidden until activation; a Fixed or Reset joystick then shows
// it all the time, a Default or Follow joystick only while a finger drives
// it, fading in at touch down and out at touch up (each fade replacing the
// one in progress, from the alpha reached). The type is read at activation
// and at each touch, so a type changed on an active joystick shows from the
// next activation on. Activation and deactivation stop a fade in progress,
// so that a late fade never undoes the visibility they set.
//
// Reflected as "PellkinTools.VirtualJoysticks.Skins.Default": content names
// it in full, since the short name "Default" says nothing and may well be
// taken by another class (a short name only resolves while it is unique).

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"
#include "tools/input/Skin.h"

namespace engine {
class UiGroup;
class UiRect;
}  // namespace engine

namespace PellkinTools::VirtualJoysticks::Skins {

// How the ring size accounts for the stick.
enum class LimitTypes : std::int32_t { Center = 0, EdgeOut = 1, EdgeIn = 2 };
TOLM_ENUM(LimitTypes)

class Default : public Skin {
    TOLM_CLASS(Default, Skin)
public:
    // Stick diameter as a fraction of the ring diameter (0..1).
    float stickFactorRadius = 0.5f;
    // Shows and hides the whole joystick.
    engine::Ref<engine::UiGroup> mainGroup;
    // Its screen position is the rest position.
    engine::Ref<engine::UiRect> rootRect;
    // The base ring.
    engine::Ref<engine::UiRect> centerRect;
    // The stick.
    engine::Ref<engine::UiRect> stickRect;
    LimitTypes limitType = LimitTypes::Center;
    // The fade in progress (not content).
    engine::SequenceHandle displaySequence;
    // Fade duration, seconds.
    float displayAnimationDuration = 0.1f;

    // Applies at the next activation.
    void SetLimitType(LimitTypes type) { limitType = type; }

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
