#pragma once
// BaseTouchInput: the base of scene components that listen to the touch
// manager. While enabled, its four handlers are on the manager's lists
// (added down, up, tap, held; removed down, held, tap, up). A component
// enabled before the manager is available stays unsubscribed until it is
// enabled again.

#include "engine/core/Component.h"
#include "tools/input/FingerTouch.h"

namespace PellkinTools::TouchInput {

class BaseTouchInput : public engine::Component {
    TOLM_ABSTRACT_CLASS(BaseTouchInput, engine::Component, "PellkinTools.TouchInput.BaseTouchInput")
public:
    // OnTouchDown.
    virtual void OnDown(const FingerTouch& finger) = 0;
    // OnTouchHeld.
    virtual void OnHeld(const FingerTouch& finger) = 0;
    // OnTouchUp: the finger was lifted or cancelled.
    virtual void OnUp(const FingerTouch& finger) = 0;
    // OnTap.
    virtual void OnTap(const FingerTouch& finger) = 0;

protected:
    // Overrides call these first.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace PellkinTools::TouchInput
