#pragma once
// Button: a control that reports clicks.
//
// A click is the event system's: the press and the release both land on the
// button (press on it and release beside it, or the reverse, is no click),
// and the pointer did not move far enough to start a drag. A button that is
// not interactable (Control.h) ignores pointers altogether.
//
// `onClick` holds the authored calls (content names targets and methods);
// code adds run-time handlers with OnClick().Add(...). A click runs the
// authored calls first, then the run-time handlers, in the order added.

#include "engine/core/Event.h"
#include "engine/core/PersistentCalls.h"
#include "engine/ui/Control.h"

namespace engine {

class Button : public Control {
    TOLM_CLASS(Button, Control)
public:
    PersistentCalls onClick;

    // The run-time handlers of a click (not authored, not copied by Spawn).
    Event<>& OnClick() { return onClick.Listeners(); }

    // Clicks the button from code: runs the handlers when it is interactable
    // and enabled; returns whether it did.
    bool Click();

    void OnPointerClick(PointerEvent& ev) override;
};

}  // namespace engine
