/*
 * Turns pointer events into a press flag and a hover count, derives the control's state from them,
 * and writes the matching tint to a graphic. The handlers change the flags and then call
 * ApplyTint, which compares against what it last wrote. LateFrame repeats that call, so changes
 * with no event, such as a UiGroup being switched off, still reach the colour.
 */
#include "engine/ui/Control.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiGroup.h"

namespace engine {

TOLM_REFLECT_ENUM(ControlState, "ControlState") {
    e.Value("Normal", ControlState::Normal)
            .Value("Highlighted", ControlState::Highlighted)
            .Value("Pressed", ControlState::Pressed)
            .Value("Disabled", ControlState::Disabled);
}

TOLM_REFLECT(Control, "Control") {
    t.Field<&Control::interactable>("interactable");
    t.Field<&Control::tintTarget>("tintTarget");
    t.Field<&Control::normalColor>("normalColor");
    t.Field<&Control::highlightedColor>("highlightedColor");
    t.Field<&Control::pressedColor>("pressedColor");
    t.Field<&Control::disabledColor>("disabledColor");
}

void Control::Interactable(bool on) {
    if (on == interactable) return;
    interactable = on;
    if (!on) CancelPress();
    ApplyTint();
}

bool Control::IsInteractable() const { return interactable && UiGroup::EffectiveInteractable(Host()); }

ControlState Control::State() const {
    // Tested first, so a control that is off shows Disabled even while m_pressed or m_hovers is
    // still set.
    if (!IsInteractable()) return ControlState::Disabled;
    if (m_pressed) return ControlState::Pressed;
    if (m_hovers > 0) return ControlState::Highlighted;
    return ControlState::Normal;
}

Color Control::TintFor(ControlState state) const {
    switch (state) {
    case ControlState::Normal:
        return normalColor;
    case ControlState::Highlighted:
        return highlightedColor;
    case ControlState::Pressed:
        return pressedColor;
    case ControlState::Disabled:
        return disabledColor;
    }
    return normalColor;
}

Graphic* Control::TintGraphic() const {
    if (Graphic* g = tintTarget.Get()) return g;
    return Host().Get<Graphic>();
}

void Control::OnPointerDown(PointerEvent& ev) {
    if (!IsInteractable()) return;
    m_pressed = true;
    m_pressPointer = ev.pointerId;
    ApplyTint();
}

void Control::OnPointerUp(PointerEvent& ev) {
    if (ev.pointerId != m_pressPointer) return;
    m_pressed = false;
    ApplyTint();
}

void Control::OnPointerEnter(PointerEvent&) {
    ++m_hovers;
    ApplyTint();
}

void Control::OnPointerExit(PointerEvent&) {
    // Kept at 0 or above: an exit with no counted enter would otherwise make the next enter bring
    // the count only to 0.
    m_hovers = std::max(0, m_hovers - 1);
    ApplyTint();
}

void Control::OnEnable() { ApplyTint(); }

void Control::OnDisable() {
    // The event system sends nothing more to a disabled handler, so what it
    // was in the middle of is over.
    m_pressed = false;
    m_hovers = 0;
    ApplyTint();
}

void Control::LateFrame() { ApplyTint(); }

void Control::ApplyTint() {
    Graphic* g = TintGraphic();
    if (!g) return;
    if (m_tintedGraphic.Get() != g) m_tinted = false;
    // A control that is not active leaves its target in the normal tint, not the disabled one.
    ControlState state = ActiveAndEnabled() ? State() : ControlState::Normal;
    if (m_tinted && state == m_shown && g->color == m_applied) return;
    // A colour other than m_applied came from elsewhere and becomes the base; otherwise the old
    // base is kept, so tints do not compound: base 0.5 pressed gives 0.39, and Normal returns to
    // 0.5.
    if (!m_tinted || !(g->color == m_applied)) m_base = g->color;
    m_applied = m_base * TintFor(state);
    g->color = m_applied;
    m_shown = state;
    m_tinted = true;
    m_tintedGraphic = g;
}

}  // namespace engine
