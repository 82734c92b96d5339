/*
 * Sends pointer clicks and clicks from code through one check before any handler runs.
 */
#include "engine/ui/Button.h"

namespace engine {

TOLM_REFLECT(Button, "Button") {
    t.Field<&Button::onClick>("onClick");
    t.Method("Click", &Button::Click);
}

bool Button::Click() {
    if (!ActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    // True even when onClick holds no calls.
    return true;
}

void Button::OnPointerClick(PointerEvent&) { Click(); }

}  // namespace engine
