/*
 * Ties a component's enabled state to its touch subscriptions: enabling adds four handlers to the
 * manager's lists, and disabling takes the same four off.
 */
#include "tools/input/BaseTouchInput.h"

#include "tools/input/TouchInputHandler.h"

namespace PellkinTools::TouchInput {

void BaseTouchInput::OnEnable() {
    TouchManager* manager = TouchInputHandler::TOUCH_MANAGER();
    if (!manager) return;
    manager->OnTouchDown.Add(this, &BaseTouchInput::OnDown);
    manager->OnTouchUp.Add(this, &BaseTouchInput::OnUp);
    manager->OnTap.Add(this, &BaseTouchInput::OnTap);
    manager->OnTouchHeld.Add(this, &BaseTouchInput::OnHeld);
}

void BaseTouchInput::OnDisable() {
    // Without a manager there are no lists to leave, so disabling ends quietly here.
    TouchManager* manager = TouchInputHandler::ExistingTouchManager();
    if (!manager) return;
    manager->OnTouchDown.Remove(this, &BaseTouchInput::OnDown);
    manager->OnTouchHeld.Remove(this, &BaseTouchInput::OnHeld);
    manager->OnTap.Remove(this, &BaseTouchInput::OnTap);
    manager->OnTouchUp.Remove(this, &BaseTouchInput::OnUp);
}

}  // namespace PellkinTools::TouchInput
