/*
 * Shows the input as a stretched and turned stick instead of a displaced one. Activation derives
 * the common size and scaleFactor from stickFactorRadius, and each tick then turns the joystick's
 * magnitude into the stick's height and its direction into a rotation of both rects. Touch down
 * and touch up only fade the group, through the displaySequence that activation and deactivation
 * kill.
 */
#include "tools/input/skins/Stretchy.h"

#include "engine/content/FieldCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "tools/input/VirtualJoystick.h"

namespace PellkinTools::VirtualJoysticks::Skins {

TOLM_REFLECT(Stretchy, "PellkinTools.VirtualJoysticks.Skins.Stretchy") {
    // Zero is excluded for authored values because OnActivate divides by this factor.
    t.Field<&Stretchy::stickFactorRadius>("stickFactorRadius").Tag(engine::MustBePositive());
    // An authored value lasts only until the first activation, which overwrites it.
    t.Field<&Stretchy::scaleFactor>("scaleFactor");
    t.Field<&Stretchy::mainGroup>("mainGroup");
    t.Field<&Stretchy::rootRect>("rootRect");
    t.Field<&Stretchy::centerRect>("centerRect");
    t.Field<&Stretchy::stickRect>("stickRect");
    t.Field<&Stretchy::displayAnimationDuration>("displayAnimationDuration").Tag(engine::MustBeNonNegative());
}

namespace {
bool ShownOnlyWhileTouched(const VirtualJoystick& j) {
    return j.joystickType == JoystickTypes::Default || j.joystickType == JoystickTypes::Follow;
}
}  // namespace

void Stretchy::CheckAuthored(bool, std::vector<engine::ContentProblem>& problems) const {
    if (stickFactorRadius > 1) problems.push_back({"stickFactorRadius", "must be between 0 and 1"});
}

void Stretchy::OnInitialize() {
    if (auto* g = mainGroup.Get()) g->Alpha(0);
}

void Stretchy::OnActivate() {
    // A fade left over from the last activation would otherwise undo the
    // visibility set here.
    displaySequence.Kill(false);
    engine::UiGroup* group = mainGroup.Get();
    VirtualJoystick* joystick = virtualJoystick.Get();
    if (group) group->Alpha(1);
    // Code may set a factor of 0; the stick then does not stretch.
    scaleFactor = stickFactorRadius > 0 ? 1 / stickFactorRadius : 0;
    if (!joystick) return;
    if (engine::UiRect* center = centerRect.Get()) {
        // With a diameter of 200 and stickFactorRadius = 0.5, both rects become 100 wide;
        // scaleFactor is 2, so full input scales the stick's height by 3, to 300, and half input
        // by 2, to 200.
        float s = RoundHalfToEven(stickFactorRadius * RingDiameter(*joystick, *center));
        center->SizeDelta({s, s});
        // Copies the ring's size, so the two match; without a ring the stick keeps its own.
        if (auto* stick = stickRect.Get()) stick->SizeDelta(center->SizeDelta());
    }
    if (group && ShownOnlyWhileTouched(*joystick)) group->Alpha(0);
}

void Stretchy::OnDown() {
    VirtualJoystick* joystick = virtualJoystick.Get();
    if (joystick && ShownOnlyWhileTouched(*joystick))
        Fade(displaySequence, mainGroup.Get(), 1, displayAnimationDuration);
}

void Stretchy::OnUpdate() {
    VirtualJoystick* joystick = virtualJoystick.Get();
    if (!joystick) return;
    engine::UiRect* center = centerRect.Get();
    engine::UiRect* stick = stickRect.Get();
    if (center) PlaceAt(*center, joystick->startPosition);
    if (stick) {
        // Uses the base, not currentPosition: the finger's distance shows only through the scale
        // below.
        PlaceAt(*stick, joystick->startPosition);
        stick->HostTransform().LocalScale({1, 1 + scaleFactor * joystick->inputMagnitude, 1});
    }
    // The threshold is on the squared length, so inputs shorter than 0.00001 count as zero. They
    // have no dependable direction, and skipping them keeps the last rotation after release, while
    // the scale above still returns to 1.
    if (joystick->input.SqrMagnitude() >= 1e-10f) {
        if (center) PointAxisAlong(*center, engine::Vector2::down, joystick->inputNormalized);
        if (stick) PointAxisAlong(*stick, engine::Vector2::up, joystick->inputNormalized);
    }
}

void Stretchy::OnUp() {
    VirtualJoystick* joystick = virtualJoystick.Get();
    if (joystick && ShownOnlyWhileTouched(*joystick))
        Fade(displaySequence, mainGroup.Get(), 0, displayAnimationDuration);
}

void Stretchy::OnDeactivate() {
    // A fade in progress would show the joystick again after this.
    displaySequence.Kill(false);
    if (auto* g = mainGroup.Get()) g->Alpha(0);
}

engine::SceneObject* Stretchy::InitialPosition() {
    engine::UiRect* root = rootRect.Get();
    return root ? &root->Host() : nullptr;
}

}  // namespace PellkinTools::VirtualJoysticks::Skins
