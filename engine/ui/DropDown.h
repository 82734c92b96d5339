#pragma once
// DropDown: a control that shows one of a list of options and lets the user
// pick another from a list that opens below it.
//
// `value` is the index of the selected option (0 when there are none). The
// caption label shows its text (and `captionImage` its sprite, hidden when
// the option has none). Value(i) clamps to the options and raises
// OnValueChanged only when the index changes; SetValueSilently(i) does not
// raise.
//
// A click opens the list (Show); it is built from plain UI pieces each time
// it opens: a clear full-screen blocker on the canvas's top (a press on it
// closes the list without a choice), and over it one item per option — an
// Image with a Button and a TextLabel (and an Image for the option's sprite)
// — placed below the drop-down, or above it when there is no room below.
// Clicking an item selects its option, closes the list and raises the event.
// The list goes when it closes, when the drop-down is disabled, and when the
// options change while it is open.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Control.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"

namespace engine {

class Button;

struct DropDownOption {
    TOLM_RECORD(DropDownOption)
    std::string text;
    Ref<Sprite> sprite;
};

class DropDown : public Control {
    TOLM_CLASS(DropDown, Control)
public:
    std::vector<DropDownOption> options;
    int value = 0;
    Ref<TextLabel> caption;
    Ref<Image> captionImage;
    // The list's look. itemHeight 0: the drop-down's own height.
    float itemHeight = 0;
    float itemFontSize = 0;  // 0: the caption's size (14 without a caption)
    Color listColor{0.15f, 0.15f, 0.18f, 1};
    Color itemColor{0.22f, 0.22f, 0.26f, 1};
    Color selectedItemColor{0.30f, 0.45f, 0.75f, 1};
    Color itemTextColor = Color::white;

    int Value() const { return value; }
    void Value(int index);
    void SetValueSilently(int index);
    // The selected option, or nullptr when there are none.
    const DropDownOption* Selected() const;

    // Appends options (by text, or whole), keeping the selection.
    void AppendOptions(const std::vector<std::string>& texts);
    void AppendOptions(const std::vector<DropDownOption>& more);
    // Removes every option; the selection goes back to 0 (no event).
    void ClearOptions();
    // Shows the selected option in the caption (after options were written
    // directly; the setters above do it themselves).
    void RefreshCaption();

    // Opens and closes the list.
    void Show();
    void Hide();
    bool IsShown() const { return m_list.Get() != nullptr; }
    // The button of an item of the open list, or nullptr.
    Button* ItemButton(int index) const;

    // Raised with the new index after each change through Value or the list.
    Event<int>& OnValueChanged() { return m_changed; }

    void OnPointerClick(PointerEvent& ev) override;

protected:
    void OnDisable() override;
    void OnDestroy() override;
    void LateFrame() override;

private:
    friend class DropDownBlocker;
    int Clamped(int index) const;
    void Set(int index, bool notify);
    void Choose(int index);

    Event<int> m_changed;
    Ref<SceneObject> m_list;
    Ref<SceneObject> m_blocker;
    std::vector<Ref<Button>> m_items;
};

}  // namespace engine
