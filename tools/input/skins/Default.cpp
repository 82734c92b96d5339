/*
 * Shows a joystick on screen by copying its state into UI rects and a group's alpha; nothing here
 * writes back to the joystick. Activation sets the sizes and the starting visibility, each tick
 * moves the ring and the stick to the joystick's two positions, and touch down and touch up start
 * fades. Both fades share displaySequence, which activation and deactivation kill before they set
 * the alpha directly.
 */
#include "tools/input/skins/Default.h"

#include "engine/content/FieldCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "tools/input/VirtualJoystick.h"

namespace PellkinTools::VirtualJoysticks::Skins {

TOLM_REFLECT_ENUM(LimitTypes, "PellkinTools.VirtualJoysticks.Skins.LimitTypes") {
    e.Value("Center", LimitTypes::Center).Value("EdgeOut", LimitTypes::EdgeOut).Value("EdgeIn", LimitTypes::EdgeIn);
}

TOLM_REFLECT(Default, "PellkinTools.VirtualJoysticks.Skins.Default") {
    t.Field<&Default::stickFactorRadius>("stickFactorRadius").Tag(engine::MustBeNonNegative());
    t.Field<&Default::mainGroup>("mainGroup");
    t.Field<&Default::rootRect>("rootRect");
    t.Field<&Default::centerRect>("centerRect");
    t.Field<&Default::stickRect>("stickRect");
    t.Field<&Default::limitType>("limitType");
    t.Field<&Default::displayAnimationDuration>("displayAnimationDuration").Tag(engine::MustBeNonNegative());
    t.Method("SetLimitType", &Default::SetLimitType, {"type"});
}

namespace {
// False for Fixed and Reset, which leaves the alpha at the 1 set by OnActivate and makes OnDown
// and OnUp do nothing.
bool ShownOnlyWhileTouched(const VirtualJoystick& j) {
    return j.joystickType == JoystickTypes::Default || j.joystickType == JoystickTypes::Follow;
}
}  // namespace

void Default::CheckAuthored(bool, std::vector<engine::ContentProblem>& problems) const {
    // Tests only the upper bound; the field's MustBeNonNegative tag covers negative values, and 0
    // is accepted.
    if (stickFactorRadius > 1) problems.push_back({"stickFactorRadius", "must be between 0 and 1"});
}

void Default::OnInitialize() {
    if (auto* g = mainGroup.Get()) g->Alpha(0);
}

void Default::OnActivate() {
    // A fade left over from the last activation would otherwise undo the
    // visibility set here.
    displaySequence.Kill(false);
    engine::UiGroup* group = mainGroup.Get();
    VirtualJoystick* joystick = virtualJoystick.Get();
    // Without a joystick the method ends with the group shown; with one, the last step hides it
    // again for the touch-only types.
    if (group) group->Alpha(1);
    if (!joystick) return;
    engine::UiRect* center = centerRect.Get();
    if (center) {
        float d = RingDiameter(*joystick, *center);
        float s = RoundHalfToEven(stickFactorRadius * d);
        // With d = 200 and stickFactorRadius = 0.5, s is 100 and the ring is 300 wide for EdgeOut,
        // 100 for EdgeIn and 200 for Center.
        float ring = limitType == LimitTypes::EdgeOut ? d + s : limitType == LimitTypes::EdgeIn ? d - s : d;
        center->SizeDelta({ring, ring});
        // The stick's size derives from the ring's diameter, so without a ring it keeps the size
        // it had.
        if (auto* stick = stickRect.Get()) stick->SizeDelta({s, s});
    }
    if (group && ShownOnlyWhileTouched(*joystick)) group->Alpha(0);
}

void Default::OnDown() {
    VirtualJoystick* joystick = virtualJoystick.Get();
    if (joystick && ShownOnlyWhileTouched(*joystick))
        Fade(displaySequence, mainGroup.Get(), 1, displayAnimationDuration);
}

void Default::OnUpdate() {
    VirtualJoystick* joystick = virtualJoystick.Get();
    if (!joystick) return;
    if (auto* center = centerRect.Get()) PlaceAt(*center, joystick->startPosition);
    if (auto* stick = stickRect.Get()) PlaceAt(*stick, joystick->currentPosition);
}

void Default::OnUp() {
    VirtualJoystick* joystick = virtualJoystick.Get();
    if (joystick && ShownOnlyWhileTouched(*joystick))
        Fade(displaySequence, mainGroup.Get(), 0, displayAnimationDuration);
}

void Default::OnDeactivate() {
    // A fade in progress would show the joystick again after this.
    displaySequence.Kill(false);
    if (auto* g = mainGroup.Get()) g->Alpha(0);
}

engine::SceneObject* Default::InitialPosition() {
    engine::UiRect* root = rootRect.Get();
    // With null the rest position falls back to the joystick's own object.
    return root ? &root->Host() : nullptr;
}

}  // namespace PellkinTools::VirtualJoysticks::Skins
