#pragma once
// Control: what every UI control (Button, Toggle, Slider, DropDown,
// TextInput) shares: whether it takes input, and the pointer state machine
// that gives its look.
//
// The state follows the pointer events the UiEventSystem routes to it:
//   Normal       nothing is over it
//   Highlighted  a pointer is over it (mouse hover, or a finger down on it)
//   Pressed      it was pressed and the press has not been released yet
//   Disabled     `interactable` is off, or a UiGroup above it is not
//                interactable
// Behaviour lives here and in the subclasses, apart from drawing: the look
// is only a colour tint written to `tintTarget` (any Graphic) when the state
// changes, so a control works the same headless and is tested without a
// window.
//
// The tint multiplies the colour the target had when the control first
// tinted it; a colour written to the target by someone else since is taken
// as the new base on the next change of state, so code and tweens that
// colour the target keep working.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvents.h"

namespace engine {

enum class ControlState : std::uint8_t { Normal, Highlighted, Pressed, Disabled };
TOLM_ENUM(ControlState)

class Control : public Component, public PointerHandler {
    TOLM_CLASS(Control, Component)
public:
    bool interactable = true;
    // The graphic tinted by the state; none: the first Graphic on this object.
    Ref<Graphic> tintTarget;
    Color normalColor = Color::white;
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool Interactable() const { return interactable; }
    // Turning it off ends a press in progress (no click follows).
    void Interactable(bool on);
    // `interactable` and every UiGroup above allowing it (cost: the depth).
    bool IsInteractable() const;

    ControlState State() const;
    // Pressed by a pointer that has not been released yet.
    bool IsPressed() const { return m_pressed && IsInteractable(); }
    // A pointer is over the control (hovering mouse, or a finger on it).
    bool IsHovered() const { return m_hovers > 0; }
    // The pointer holding the press (−1 the mouse, a finger id), valid while IsPressed().
    int PressPointer() const { return m_pressPointer; }

    // The colour for a state (the four fields).
    Color TintFor(ControlState state) const;
    // The graphic that gets the tint: tintTarget, or the first Graphic here.
    Graphic* TintGraphic() const;

    void OnPointerDown(PointerEvent& ev) override;
    void OnPointerUp(PointerEvent& ev) override;
    void OnPointerEnter(PointerEvent& ev) override;
    void OnPointerExit(PointerEvent& ev) override;
    // Controls that only click leave drags to what holds them (a scroll
    // view under a list of buttons); the slider and the text input take them.
    bool WantsDrag() const override { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateFrame() override;
    // Writes the tint when the state changed (also called by subclasses that
    // change state outside the pointer events).
    void ApplyTint();
    // Ends a press without a click (the control was disabled or hidden).
    void CancelPress() { m_pressed = false; }

private:
    bool m_pressed = false;
    int m_pressPointer = -1;
    int m_hovers = 0;  // pointers over it
    bool m_tinted = false;
    ControlState m_shown = ControlState::Normal;
    Color m_base;     // the target's colour before the tint
    Color m_applied;  // what the tint last wrote
    Ref<Graphic> m_tintedGraphic;
};

}  // namespace engine
