#pragma once
// NiceToggle: a sliding on/off switch with a label. The knob sits right of
// centre when on and left of centre when off, `offset` canvas units beyond
// the track's inner edge; the track's and the label's colours and the
// label's text come from the state's settings. Press() (bound to the
// switch's button in content) flips the value and calls `pressed`; the
// knob then slides over (about a third of a second) and the colours blend
// (about a fifth of a second), frame by frame. Initialize() shows a value
// without calling anyone; Teleport() jumps the colours and the knob to the
// current state (the slide continues from where it was on the next frame).
//
// The click can come from a Button whose authored call is Press, or from a
// Toggle on the switch's own object: the switch then presses on each of the
// toggle's changes and keeps the toggle's state in step with its own (its
// tint and checkmark give the plain toggle's look), without it raising. A
// state the toggle takes silently (code showing a value it read elsewhere,
// as the tweak console's toggle widget does) is shown on the next frame as
// Initialize shows it: at once, calling nobody.
//
// The knob's local x is its rect's anchored position x (the toolkit places
// rects by their anchored position).

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"

namespace engine {
class Image;
class UiRect;
class TextLabel;
class Toggle;
}  // namespace engine

class NiceToggle : public engine::Component {
    TOLM_CLASS(NiceToggle, engine::Component)
public:
    // The look of one state.
    struct StateSettings {
        TOLM_RECORD(StateSettings)

        std::string text;
        engine::Color textColor = engine::Color::white;
        engine::Color backColor = engine::Color::white;
    };

    engine::Ref<engine::Image> centerImage;  // the knob
    engine::Ref<engine::UiRect> centerRT;    // its rect; the anchored x slides
    engine::Ref<engine::Image> backImage;    // the track; its colour blends
    engine::Ref<engine::UiRect> backRT;      // its rect
    engine::Ref<engine::TextLabel> text;     // the state label; its colour blends
    StateSettings trueSet;
    StateSettings falseSet;

    // Called with the new value when the user presses (empty: none).
    std::function<void(bool)> pressed;

    // Shows `b` at once, calling nobody.
    void Initialize(bool b);
    // Flips the value, calls `pressed` with the new one, and starts the slide.
    void Press();
    // Takes the current state's text, alignment and target colours and knob
    // place (from the rects' current widths).
    void Refresh();
    // Writes the target colours and knob place at once.
    void Teleport();

    bool Value() const { return m_value; }
    // Target and current local x of the knob (canvas units).
    float Position() const { return m_position; }
    float P() const { return m_p; }

    // The per-frame step (the runtime calls it; public so a driver can too).
    void Update() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Toggle_OnValueChanged(bool on);
    // Shows the value on the Toggle of this object, if any, without raising.
    void SyncToggle();

    // The knob's target x for the current value and widths.
    float TargetPosition() const;
    void SetKnobX(float x);

    float m_offset = 20;
    bool m_value = false;
    engine::Color m_backColor;
    engine::Color m_textColor;
    float m_position = 0;
    float m_p = 0;
    engine::Ref<engine::Toggle> m_toggle;
};
