#pragma once
// Toggle: an on/off control. A click flips it; `checkmark` (any Graphic) is
// shown while it is on and hidden while it is off.
//
// On(v) raises OnValueChanged with the new state only when the state
// changes; SetOnSilently(v) changes it without raising anything (for code
// that shows a value it read from elsewhere). Writing `on` directly (content,
// tweaks) is noticed at the next LateFrame, which updates the checkmark but
// raises nothing.

#include "engine/core/Event.h"
#include "engine/ui/Control.h"

namespace engine {

class Toggle : public Control {
    TOLM_CLASS(Toggle, Control)
public:
    bool on = false;
    Ref<Graphic> checkmark;

    bool On() const { return on; }
    void On(bool value);
    void SetOnSilently(bool value);
    // Flips the state (what a click does) when interactable.
    void Flip();

    // Raised with the new state after each change made through On or a click.
    Event<bool>& OnValueChanged() { return m_changed; }

    void OnPointerClick(PointerEvent& ev) override;

protected:
    void OnEnable() override;
    void LateFrame() override;

private:
    void ShowCheckmark();
    Event<bool> m_changed;
};

}  // namespace engine
