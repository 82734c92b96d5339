/*
 * Keeps a Toggle's state, its checkmark and its change event in step: On updates `on` and the
 * checkmark before raising the event, so listeners see both settled.
 */
#include "engine/ui/Toggle.h"

namespace engine {

TOLM_REFLECT(Toggle, "Toggle") {
    t.Field<&Toggle::on>("on");
    t.Field<&Toggle::checkmark>("checkmark");
    t.Method("On", static_cast<void (Toggle::*)(bool)>(&Toggle::On), {"value"});
    t.Method("Flip", &Toggle::Flip);
}

void Toggle::On(bool value) {
    if (value == on) return;
    on = value;
    ShowCheckmark();
    m_changed.Raise(on);
}

void Toggle::SetOnSilently(bool value) {
    on = value;
    ShowCheckmark();
}

void Toggle::Flip() {
    if (!IsInteractable()) return;
    On(!on);
}

void Toggle::OnPointerClick(PointerEvent&) { Flip(); }

void Toggle::OnEnable() {
    Control::OnEnable();
    ShowCheckmark();
}

void Toggle::LateFrame() {
    Control::LateFrame();
    ShowCheckmark();
}

void Toggle::ShowCheckmark() {
    // Compares first, so the call in each LateFrame writes nothing while already in step.
    if (Graphic* mark = checkmark.Get(); mark && mark->Enabled() != on) mark->Enabled(on);
}

}  // namespace engine
