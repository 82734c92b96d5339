#pragma once
// TextInput: a single-line text field the user edits with the keyboard.
//
// Focus: a press on the field gives it the event system's keyboard focus
// and starts editing (OnSelect); a press anywhere else, Enter, Escape,
// EndEdit() or disabling the field ends it (OnEditDone, then OnDeselect, both
// with the text). While editing, the platform's text input is on (SDL's, when
// a window is open), so typed characters arrive as text events.
//
// Editing while focused, each frame, keys first, then the text typed:
//   Left / Right        move the caret one character (Shift: extend the selection)
//   Home / End          to the start / the end (Shift: extend)
//   Backspace / Delete  remove the selection, else the character before / after
//   Ctrl+A              select everything
//   typed text          replaces the selection, then goes in at the caret
// Held arrows and deletions repeat (after 0.5 s, 20 a second). Line breaks
// and other control characters are dropped. `maxLength` (code points; 0 for
// none) cuts what is typed to fit; `contentType` drops characters a number
// field cannot hold. Every change of the text raises OnValueChanged.
//
// Positions are code-point indices into the text (0 .. length). The
// selection runs between the anchor (where it started) and the caret (where
// it ends, the end that moves); with both equal nothing is selected.
//
// Drawing: the text through `textLabel` (a child label is made when it is
// none; it is switched to plain text, so '<' stays a character), and the
// caret and selection through a TextCaret graphic placed over the label.
// `placeholder` (any Graphic, optional) shows while the text is empty and
// the field is not being edited. The field clips its children to its rect.
// A left-aligned text wider than its label scrolls sideways while editing so
// that the caret stays in view (the label's rect is moved; it goes back to
// where it was authored when the edit ends).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextLabel.h"

namespace engine {

class TextInput;

enum class InputContent : std::uint8_t {
    Any,
    Integer,  // digits and a sign
    Decimal,  // digits, a sign, separators and an exponent
};
TOLM_ENUM(InputContent)

// The caret and the selection highlight of a TextInput, drawn over its label.
class TextCaret : public Graphic {
    TOLM_CLASS(TextCaret, Graphic)
public:
    Ref<TextInput> input;
    void Populate(UiMesh& mesh) const override;
};

class TextInput : public Control {
    TOLM_CLASS(TextInput, Control)
public:
    std::string text;
    Ref<TextLabel> textLabel;
    Ref<Graphic> placeholder;
    int maxLength = 0;
    InputContent contentType = InputContent::Any;
    Color caretColor{0.1f, 0.1f, 0.1f, 1};
    Color selectionColor{0.35f, 0.55f, 1.0f, 0.45f};
    float caretWidth = 2;        // canvas units
    float caretBlinkPeriod = 1;  // seconds, on for half of it; 0: always on

    const std::string& Text() const { return text; }
    // Sets the text (cut to maxLength) and raises OnValueChanged when it
    // changed; the caret and selection are kept inside it.
    void Text(std::string value);
    void SetTextSilently(std::string value);

    bool IsEditing() const { return m_editing; }
    // Takes the keyboard focus and starts editing, the caret at the end.
    void BeginEdit();
    // Ends editing and gives the focus back.
    void EndEdit();

    // --- caret and selection (code-point indices) ---
    int Length() const { return static_cast<int>(m_chars.size()); }
    int Caret() const { return m_caret; }
    int Anchor() const { return m_anchor; }
    void Caret(int index, bool extendSelection = false);
    void Select(int anchor, int caret);
    void SelectAll() { Select(0, Length()); }
    bool HasSelection() const { return m_anchor != m_caret; }
    std::string SelectedText() const;

    // --- edits (what the keys do; also for code) ---
    // Replaces the selection with `utf8` (filtered and cut as typing is).
    void Insert(std::string_view utf8);
    // Removes the selection, else one character before (Backspace) or after.
    void DeleteBackward();
    void DeleteForward();

    // The caret index nearest a screen point.
    int IndexAt(Vector2 screenPoint) const;
    // Where index i sits across the label, canvas units from its rect's left
    // edge (alignment included).
    float EdgeX(int index) const;

    Event<const std::string&>& OnValueChanged() { return m_changed; }
    Event<const std::string&>& OnEditDone() { return m_editDone; }
    Event<const std::string&>& OnSelect() { return m_selected; }
    Event<const std::string&>& OnDeselect() { return m_deselected; }

    void OnPointerDown(PointerEvent& ev) override;
    void OnDrag(PointerEvent& ev) override;
    void OnPointerClick(PointerEvent& ev) override;
    bool WantsDrag() const override { return true; }

    // Whether the caret is drawn this frame (editing, blink phase).
    bool CaretShown() const;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void Update() override;
    void LateFrame() override;

private:
    friend class TextCaret;
    void StartEditing(bool caretAtEnd);
    void StopEditing();
    void Commit(std::u32string chars, int caret, bool notify);
    void Sync();
    void Touched();  // the caret moved or the text changed: restart the blink, redraw
    void HandleKeys();
    bool Accepts(char32_t c) const;
    void Measure() const;
    void ScrollToCaret();

    std::u32string m_chars;
    std::string m_synced;  // `text` as last seen, to notice direct writes
    int m_caret = 0, m_anchor = 0;
    bool m_editing = false;
    float m_blinkStart = 0;
    bool m_caretShown = false;
    int m_repeatKey = -1;
    float m_nextRepeat = 0;
    Ref<TextCaret> m_caretGraphic;
    float m_scroll = 0;     // canvas units the label is moved left by
    float m_labelHome = 0;  // the label's authored anchoredPosition.x

    // Edge positions (canvas units from the line's start) and line metrics,
    // computed from the label's font for the text as it is.
    mutable std::vector<float> m_edges;
    mutable float m_ascender = 0, m_descender = 0, m_lineHeight = 0;
    mutable std::u32string m_measured;
    mutable float m_measuredSize = -1, m_measuredPpu = -1;
    mutable const void* m_measuredFont = nullptr;
    mutable std::uint64_t m_measuredGeneration = 0;

    Event<const std::string&> m_changed, m_editDone, m_selected, m_deselected;
};

}  // namespace engine
