/*
 * Runs a single-line text field: focus starts and ends an edit, keys and pointer move the caret or
 * change the text, and the caret is drawn over the label. Edits work on m_chars, one element per
 * code point, and reach the UTF-8 `text`, the label and the change event through Commit. Update
 * brings in direct writes to `text`, follows the focus and then reads the keys; LateFrame
 * refreshes the label, placeholder, scroll and blink. Measure caches the x of each character edge,
 * which scrolling, pointer hits and TextCaret share through EdgeX.
 */
#include "engine/ui/TextInput.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiClip.h"
#include "engine/ui/UiRect.h"

namespace engine {

TOLM_REFLECT_ENUM(InputContent, "InputContent") {
    e.Value("Any", InputContent::Any).Value("Integer", InputContent::Integer).Value("Decimal", InputContent::Decimal);
}

TOLM_REFLECT(TextCaret, "TextCaret") { t.Field<&TextCaret::input>("input"); }

TOLM_REFLECT(TextInput, "TextInput") {
    t.Field<&TextInput::text>("text");
    t.Field<&TextInput::textLabel>("textLabel");
    t.Field<&TextInput::placeholder>("placeholder");
    t.Field<&TextInput::maxLength>("maxLength");
    t.Field<&TextInput::contentType>("contentType");
    t.Field<&TextInput::caretColor>("caretColor");
    t.Field<&TextInput::selectionColor>("selectionColor");
    t.Field<&TextInput::caretWidth>("caretWidth");
    t.Field<&TextInput::caretBlinkPeriod>("caretBlinkPeriod");
    // Text is overloaded as getter and setter, so the cast picks the setter.
    t.Method("Text", static_cast<void (TextInput::*)(std::string)>(&TextInput::Text), {"value"});
    t.Method("BeginEdit", &TextInput::BeginEdit);
    t.Method("EndEdit", &TextInput::EndEdit);
}

namespace {

constexpr float kRepeatDelay = 0.5f;      // seconds before a held key repeats
constexpr float kRepeatInterval = 0.05f;  // seconds between repeats

// The lead byte tells the length and each following byte carries six bits. U+20AC takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string EncodeUtf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) AppendUtf8(out, c);
    return out;
}

// Text input is switched in SDL only when its video part is up, so a field can also be edited
// without a window.
bool SdlVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Only a screen overlay canvas scales its units to pixels here; for other canvases, or none, one
// unit counts as one pixel.
float PixelsPerUnit(const TextLabel& label) {
    Canvas* canvas = label.GetCanvas();
    return canvas && canvas->renderMode == CanvasRenderMode::ScreenOverlay ? canvas->ScaleFactor() : 1.0f;
}

}  // namespace

// --- text and selection ----------------------------------------------------

void TextInput::Commit(std::u32string chars, int caret, bool notify) {
    // The single place where m_chars is replaced, so the length limit holds for setters as well as
    // typing. It cuts whole code points, not bytes.
    if (maxLength > 0 && static_cast<int>(chars.size()) > maxLength) chars.resize(static_cast<std::size_t>(maxLength));
    bool changed = chars != m_chars;
    m_chars = std::move(chars);
    text = EncodeUtf8(m_chars);
    // Recording the text as seen keeps the next Sync from taking this change for a direct write.
    m_synced = text;
    // Collapses the selection at the caret; a caller that wants to keep a selection must call
    // Select afterwards.
    m_caret = m_anchor = std::clamp(caret, 0, Length());
    if (TextLabel* label = textLabel.Get()) label->Text(text);
    Touched();
    // Raised last, so a handler finds the text, caret and label already updated.
    if (changed && notify) m_changed.Raise(text);
}

// Commit drops the selection, so both ends are limited to the new length first and selected again
// after it. With anchor 2 and caret 8, a new text of 5 characters leaves 2 to 5 selected.
void TextInput::Text(std::string value) {
    std::u32string chars = DecodeUtf8(value);
    int caret = std::min(m_caret, static_cast<int>(chars.size()));
    int anchor = std::min(m_anchor, static_cast<int>(chars.size()));
    Commit(std::move(chars), caret, true);
    Select(anchor, caret);
}

void TextInput::SetTextSilently(std::string value) {
    std::u32string chars = DecodeUtf8(value);
    int caret = std::min(m_caret, static_cast<int>(chars.size()));
    Commit(std::move(chars), caret, false);
}

// Rebuilds m_chars when `text` was written directly. Without this, caret indices and edits would
// still refer to the old characters.
void TextInput::Sync() {
    if (text == m_synced) return;
    // A direct write of `text`: take it as it is, without an event.
    std::string value = text;
    SetTextSilently(std::move(value));
}

void TextInput::Caret(int index, bool extendSelection) {
    m_caret = std::clamp(index, 0, Length());
    // Leaving the anchor where it is makes the selection grow or shrink with the caret.
    if (!extendSelection) m_anchor = m_caret;
    Touched();
}

void TextInput::Select(int anchor, int caret) {
    m_anchor = std::clamp(anchor, 0, Length());
    m_caret = std::clamp(caret, 0, Length());
    Touched();
}

std::string TextInput::SelectedText() const {
    int a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
    return EncodeUtf8(
            std::u32string_view(m_chars).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

// Judges each character by itself, not its place in the number, so a sign is accepted in the
// middle of the digits too.
bool TextInput::Accepts(char32_t c) const {
    if (c < 0x20 || c == 0x7F) return false;  // line breaks, tabs and other controls
    auto digit = c >= '0' && c <= '9';
    switch (contentType) {
    case InputContent::Any:
        return true;
    case InputContent::Integer:
        return digit || c == '-' || c == '+';
    case InputContent::Decimal:
        return digit || c == '-' || c == '+' || c == '.' || c == ',' || c == 'e' || c == 'E';
    }
    return true;
}

void TextInput::Insert(std::string_view utf8) {
    std::u32string typed;
    for (char32_t c : DecodeUtf8(utf8))
        if (Accepts(c)) typed += c;
    // The anchor may lie on either side of the caret, so the ends are sorted before the selection
    // is cut out.
    int a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
    std::u32string chars = m_chars;
    chars.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    if (maxLength > 0) {
        // Room is counted after the selection is removed: with maxLength 5 and two characters of
        // "hello" selected, three remain and two typed ones fit.
        int room = std::max(0, maxLength - static_cast<int>(chars.size()));
        if (static_cast<int>(typed.size()) > room) typed.resize(static_cast<std::size_t>(room));
    }
    // Nothing typed and nothing selected is no edit. With a selection the call goes on and removes
    // it, which is what DeleteBackward and DeleteForward rely on when they pass an empty string.
    if (typed.empty() && a == b) return;
    chars.insert(static_cast<std::size_t>(a), typed);
    Commit(std::move(chars), a + static_cast<int>(typed.size()), true);
}

void TextInput::DeleteBackward() {
    if (HasSelection()) {
        Insert({});
        return;
    }
    if (m_caret == 0) return;
    std::u32string chars = m_chars;
    // Removes one code point, so a combining mark goes before the letter it sits on.
    chars.erase(static_cast<std::size_t>(m_caret - 1), 1);
    Commit(std::move(chars), m_caret - 1, true);
}

void TextInput::DeleteForward() {
    if (HasSelection()) {
        Insert({});
        return;
    }
    if (m_caret >= Length()) return;
    std::u32string chars = m_chars;
    chars.erase(static_cast<std::size_t>(m_caret), 1);
    // The caret index stays the same because the characters after it move down by one.
    Commit(std::move(chars), m_caret, true);
}

// --- focus ---------------------------------------------------------------------

void TextInput::BeginEdit() {
    if (!ActiveAndEnabled() || !IsInteractable()) return;
    UiEventSystem::Of(World::Current()).Focus(&Host());
    // A field already being edited keeps its caret and raises no second OnSelect.
    if (!m_editing) StartEditing(true);
}

// The focus is given up before the edit stops; a field that kept it would be started again by the
// next Update.
void TextInput::EndEdit() {
    if (UiEventSystem* events = UiEventSystem::Current(); events && events->Focused() == &Host())
        events->Focus(nullptr);
    if (m_editing) StopEditing();
}

void TextInput::StartEditing(bool caretAtEnd) {
    m_editing = true;
    if (caretAtEnd) Caret(Length());
    // Forgets a key held from an earlier edit, so it does not go on repeating in this one.
    m_repeatKey = -1;
    if (SdlVideo()) SDL_StartTextInput();
    Touched();
    m_selected.Raise(text);
}

void TextInput::StopEditing() {
    // Cleared before the events go out, so their handlers see IsEditing() as false.
    m_editing = false;
    m_anchor = m_caret;
    m_repeatKey = -1;
    if (SdlVideo()) SDL_StopTextInput();
    Touched();
    // The text goes out as it is now: a handler of the first event may change it.
    std::string done = text;
    m_editDone.Raise(done);
    m_deselected.Raise(done);
}

bool TextInput::CaretShown() const {
    if (!m_editing) return false;
    // Written as a negated test so that a NaN period, like zero or a negative one, keeps the caret
    // on.
    if (!(caretBlinkPeriod > 0)) return true;
    // With a period of 1, the caret shows for the first 0.5 s after m_blinkStart, hides for the
    // next 0.5 s, and so on.
    float t = std::fmod(Time::UnscaledTime() - m_blinkStart, caretBlinkPeriod);
    return t < caretBlinkPeriod * 0.5f;
}

void TextInput::Touched() {
    // Restarting the blink keeps the caret visible right after a move or an edit.
    m_blinkStart = Time::UnscaledTime();
    if (TextCaret* caret = m_caretGraphic.Get()) caret->SetVerticesDirty();
}

// --- pointer -------------------------------------------------------------------

void TextInput::OnPointerDown(PointerEvent& ev) {
    Control::OnPointerDown(ev);
    if (!IsInteractable()) return;
    UiEventSystem::Of(World::Current()).Focus(&Host());
    // Read before StartEditing sets m_editing, so Shift on the press that opens the field does not
    // extend from a stale anchor.
    bool extend = m_editing && (Input::KeyHeld(Key::LeftShift) || Input::KeyHeld(Key::RightShift));
    // The caret is not sent to the end here, because the next line puts it under the pointer.
    if (!m_editing) StartEditing(false);
    Caret(IndexAt(ev.position), extend);
}

void TextInput::OnDrag(PointerEvent& ev) {
    // Only the pointer that pressed the field extends the selection; the anchor stays where the
    // press put it.
    if (m_editing && IsPressed() && ev.pointerId == PressPointer()) Caret(IndexAt(ev.position), true);
}

void TextInput::OnPointerClick(PointerEvent& ev) {
    if (m_editing && ev.clickCount >= 2) SelectAll();
}

// --- keys ------------------------------------------------------------------------

void TextInput::HandleKeys() {
    bool shift = Input::KeyHeld(Key::LeftShift) || Input::KeyHeld(Key::RightShift);
    bool ctrl = Input::KeyHeld(Key::LeftControl) || Input::KeyHeld(Key::RightControl);
    bool alt = Input::KeyHeld(Key::LeftAlt) || Input::KeyHeld(Key::RightAlt);

    // Returns at once, so other keys and text typed in the same frame are not applied to a
    // finished edit.
    if (Input::KeyPressed(Key::Enter) || Input::KeyPressed(Key::Escape)) {
        EndEdit();
        return;
    }
    if (ctrl && Input::KeyPressed(Key::A)) SelectAll();

    auto act = [&](Key key) {
        switch (key) {
        case Key::Left:
            // Without Shift an arrow first drops the selection at its near edge instead of moving
            // a step. With anchor 2 and caret 5, Left goes to 2 and Right to 5.
            if (HasSelection() && !shift)
                Caret(std::min(m_anchor, m_caret));
            else
                Caret(m_caret - 1, shift);
            break;
        case Key::Right:
            if (HasSelection() && !shift)
                Caret(std::max(m_anchor, m_caret));
            else
                Caret(m_caret + 1, shift);
            break;
        case Key::Home:
            Caret(0, shift);
            break;
        case Key::End:
            Caret(Length(), shift);
            break;
        case Key::Backspace:
            DeleteBackward();
            break;
        case Key::Delete:
            DeleteForward();
            break;
        default:
            break;
        }
    };
    static constexpr Key kRepeating[] = {Key::Left, Key::Right, Key::Backspace, Key::Delete};
    static constexpr Key kOnce[] = {Key::Home, Key::End};
    float now = Time::UnscaledTime();
    for (Key key : kOnce)
        if (Input::KeyPressed(key)) act(key);
    // The key pressed last takes over the repeat. If several go down in one frame, the later one
    // in kRepeating wins.
    for (Key key : kRepeating) {
        if (!Input::KeyPressed(key)) continue;
        act(key);
        m_repeatKey = static_cast<int>(key);
        m_nextRepeat = now + kRepeatDelay;
    }
    if (m_repeatKey >= 0) {
        Key key = static_cast<Key>(m_repeatKey);
        if (!Input::KeyHeld(key)) {
            m_repeatKey = -1;
        } else {
            // Catches up on repeats a long frame skipped. If one was due at 1.00 and now is 1.12,
            // the key acts for 1.00, 1.05 and 1.10, and the next is due at 1.15. The guard stops
            // after 8.
            for (int guard = 0; now >= m_nextRepeat && guard < 8; ++guard) {
                act(key);
                m_nextRepeat += kRepeatInterval;
            }
            // Drops whatever backlog is left after those eight, so a long stall does not spill
            // over into later frames.
            if (now >= m_nextRepeat) m_nextRepeat = now + kRepeatInterval;
        }
    }

    // Ctrl shortcuts type nothing (AltGr, which some layouts report as
    // Ctrl+Alt, still types).
    const std::string& typed = Input::TextTyped();
    if (!typed.empty() && (!ctrl || alt)) Insert(typed);
}

// --- frame -------------------------------------------------------------------------

void TextInput::OnCreate() {
    Control::OnCreate();
    SceneObject& host = Host();
    // The rect and the clip are added only if the object lacks them, so authored ones keep their
    // settings.
    if (!host.Get<UiRect>()) host.Add<UiRect>();
    if (!host.Get<UiClip>()) host.Add<UiClip>();
    World& world = World::Current();
    if (!textLabel.Get()) {
        SceneObject& child = world.CreateObject("Text", &host);
        auto* r = child.Add<UiRect>();
        r->AnchorMin({0, 0});
        r->AnchorMax({1, 1});
        r->OffsetMin({6, 2});
        r->OffsetMax({-6, -2});
        auto* label = child.Add<TextLabel>();
        label->alignment = TextAlignment::MiddleLeft;
        // The line must run on past the label's edge, because ScrollToCaret brings hidden text
        // into view by moving the whole label.
        label->horizontalOverflow = HorizontalOverflow::Overflow;
        label->color = {0.1f, 0.1f, 0.1f, 1};
        label->raycastTarget = false;
        textLabel = label;
    }
    TextLabel& label = *textLabel;
    // Caret indices and measured edges count each character of the text. Markup taken out by the
    // label would put them out of step with what is drawn.
    label.richText = false;
    label.raycastTarget = false;
    // Reuses a caret object already under the label instead of adding a second one.
    for (Transform* child : label.HostTransform().Children())
        if (auto* found = child->Host().Get<TextCaret>()) m_caretGraphic = found;
    if (!m_caretGraphic.Get()) {
        SceneObject& child = world.CreateObject("Caret", &label.Host());
        auto* r = child.Add<UiRect>();
        r->AnchorMin({0, 0});
        r->AnchorMax({1, 1});
        r->SizeDelta({0, 0});
        m_caretGraphic = child.Add<TextCaret>();
    }
    m_caretGraphic->input = this;
    m_caretGraphic->raycastTarget = false;
    // Must be read before any scrolling, since each scroll position is worked out from this x.
    m_labelHome = label.HostRect()->anchoredPosition.x;
    // Fills m_chars from the authored text, cut to maxLength, without an event.
    SetTextSilently(text);
}

void TextInput::OnDisable() {
    Control::OnDisable();
    // The edit is ended here because Update, which otherwise follows the focus, belongs to an
    // enabled field.
    if (m_editing) EndEdit();
}

void TextInput::Update() {
    // Comes before the keys, so they edit the text as it is now and not a stale copy.
    Sync();
    UiEventSystem* events = UiEventSystem::Current();
    // The event system's focus decides: gaining or losing it elsewhere starts or stops the edit
    // here, with the same events as BeginEdit and EndEdit.
    bool focused = events && events->Focused() == &Host();
    if (focused && !m_editing) StartEditing(true);
    if (!focused && m_editing) StopEditing();
    if (m_editing && !IsInteractable()) EndEdit();
    if (m_editing) HandleKeys();
}

void TextInput::LateFrame() {
    Control::LateFrame();
    // Picks up writes to `text` made since Update, before the label and the scroll use it.
    Sync();
    if (TextLabel* label = textLabel.Get()) label->Text(text);
    if (Graphic* p = placeholder.Get()) {
        bool show = text.empty() && !m_editing;
        if (p->Enabled() != show) p->Enabled(show);
    }
    ScrollToCaret();
    bool shown = CaretShown();
    // Redraws the caret only when the blink flips, not every frame.
    if (shown != m_caretShown) {
        m_caretShown = shown;
        if (TextCaret* caret = m_caretGraphic.Get()) caret->SetVerticesDirty();
    }
}

void TextInput::ScrollToCaret() {
    TextLabel* label = textLabel.Get();
    if (!label) return;
    // Stays 0 when not editing or not left-aligned, which puts the label back at its home
    // position.
    float scroll = 0;
    // The remainder by 3 gives the alignment's column, 0 being left, as in EdgeX.
    if (m_editing && static_cast<int>(label->alignment) % 3 == 0) {
        float width = label->HostRect()->LocalRect().width;
        // With width 100, caretWidth 2 and a caret at 150, a scroll of 0 becomes 52, just enough
        // to show it. Moving the caret back to 30 then lowers the scroll to 30.
        float caret = EdgeX(m_caret), total = EdgeX(Length());
        // Move only as far as the caret needs, never past the text's end.
        scroll = std::max(std::min(m_scroll, caret), caret - width + caretWidth);
        // The inner limit leaves no gap after the text's end. For a text of 40 in a width of 100
        // it is negative, and the outer one brings the scroll back to 0.
        scroll = std::max(0.0f, std::min(scroll, total - width + caretWidth));
    }
    if (scroll == m_scroll) return;
    m_scroll = scroll;
    UiRect* rect = label->HostRect();
    rect->AnchoredPosition({m_labelHome - m_scroll, rect->anchoredPosition.y});
}

// --- measuring -------------------------------------------------------------------

void TextInput::Measure() const {
    TextLabel* label = textLabel.Get();
    Font* font = label ? label->GetFont() : nullptr;
    if (!font) {
        m_edges.assign(m_chars.size() + 1, 0.0f);
        m_ascender = m_descender = m_lineHeight = 0;
        return;
    }
    float ppu = PixelsPerUnit(*label);
    if (!(ppu > 0) || !std::isfinite(ppu)) ppu = 1;
    float size = std::isfinite(label->fontSize) && label->fontSize > 0 ? label->fontSize : 14.0f;
    // Measuring asks the font for every character, and EdgeX runs in loops, so it is skipped while
    // text, size, scale, font and font generation are the same.
    if (m_measured == m_chars && m_measuredSize == size && m_measuredPpu == ppu && m_measuredFont == font &&
        m_measuredGeneration == font->Generation() && m_edges.size() == m_chars.size() + 1)
        return;
    // The font is asked in pixels and the answers are divided back to canvas units: size 14 at
    // scale 2 is measured at 28 px, and an advance of 16 px counts as 8.
    float px = size * ppu;
    FontMetrics metrics = font->Metrics(px, false);
    m_ascender = metrics.ascender / ppu;
    m_descender = metrics.descender / ppu;
    m_lineHeight = metrics.lineHeight / ppu;
    // Edge 0 is the line's start and each character adds its right edge, so there is one edge more
    // than there are characters.
    m_edges.assign(1, 0.0f);
    GlyphInfo previous;
    bool havePrevious = false;
    float pen = 0;
    for (char32_t c : m_chars) {
        // A tab can still come in through Text(), which does not filter; it is measured as four
        // spaces.
        GlyphInfo glyph = font->Glyph(c == '\t' ? U' ' : c, px, false);
        // Added after the previous edge was stored, so the kerning of a pair falls within the
        // later character's span.
        if (havePrevious) pen += font->Kerning(previous, glyph, px, false) / ppu;
        pen += glyph.advance / ppu * (c == '\t' ? 4.0f : 1.0f);
        m_edges.push_back(pen);
        previous = glyph;
        havePrevious = true;
    }
    m_measured = m_chars;
    m_measuredSize = size;
    m_measuredPpu = ppu;
    m_measuredFont = font;
    m_measuredGeneration = font->Generation();
}

float TextInput::EdgeX(int index) const {
    Measure();
    TextLabel* label = textLabel.Get();
    float width = label ? label->HostRect()->LocalRect().width : 0;
    float total = m_edges.back();
    int column = label ? static_cast<int>(label->alignment) % 3 : 0;
    // For a width of 100 and a text of 40, the start is 0 when left-aligned, 30 when centred and
    // 60 when right-aligned.
    float start = column == 0 ? 0.0f : column == 1 ? (width - total) * 0.5f : width - total;
    float ppu = label ? PixelsPerUnit(*label) : 1.0f;
    // Snaps the start to a whole pixel: 10.5 units at scale 1.5 is 15.75 px, which becomes 16 px.
    if (ppu > 0) start = std::round(start * ppu) / ppu;
    int i = std::clamp(index, 0, static_cast<int>(m_edges.size()) - 1);
    return start + m_edges[static_cast<std::size_t>(i)];
}

int TextInput::IndexAt(Vector2 screenPoint) const {
    TextLabel* label = textLabel.Get();
    Vector2 local;
    // A point that cannot be mapped onto the label leaves the caret where it is.
    if (!label || !label->HostRect()->ScreenToLocal(screenPoint, local)) return m_caret;
    float x = local.x - label->HostRect()->LocalRect().x;
    int best = 0;
    float bestDistance = std::fabs(x - EdgeX(0));
    for (int i = 1; i <= Length(); ++i) {
        float d = std::fabs(x - EdgeX(i));
        // On a tie the lower index stays: with edges at 0, 10 and 20, a point at 15 gives index 1.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TextCaret::Populate(UiMesh& mesh) const {
    const TextInput* in = input.Get();
    if (!in || !in->m_editing) return;
    TextLabel* label = in->textLabel.Get();
    if (!label) return;
    // The line metrics are read directly below, so they are brought up to date first.
    in->Measure();
    engine::Rect r = HostRect()->LocalRect();
    // The line box as the label places a single line.
    float lineBox = in->m_lineHeight * (std::isfinite(label->lineSpacing) ? std::max(label->lineSpacing, 0.0f) : 1.0f);
    int row = static_cast<int>(label->alignment) / 3;
    // Heights count up from the rect's bottom. For a rect 30 high and a line box of 20, the top is
    // at 30 for the upper row, 25 for the middle and 20 for the lower.
    float top = row == 0 ? r.height : row == 1 ? r.height - (r.height - lineBox) * 0.5f : lineBox;
    float baseline = top - in->m_ascender;
    // The descender is used as a positive distance below the baseline, so the bar spans ascender
    // plus descender.
    float bottom = r.y + baseline - in->m_descender;
    float height = in->m_ascender + in->m_descender;
    // The highlight goes into the mesh before the caret.
    if (in->HasSelection()) {
        float a = in->EdgeX(std::min(in->Anchor(), in->Caret()));
        float b = in->EdgeX(std::max(in->Anchor(), in->Caret()));
        mesh.AddQuad(engine::Rect(r.x + a, bottom, b - a, height), engine::Rect(0, 0, 1, 1),
                     in->selectionColor * color);
    }
    if (in->CaretShown()) {
        float x = in->EdgeX(in->Caret());
        float w = std::max(in->caretWidth, 0.0f);
        // The bar is centred on the character edge, with half its width on either side.
        mesh.AddQuad(engine::Rect(r.x + x - w * 0.5f, bottom, w, height), engine::Rect(0, 0, 1, 1),
                     in->caretColor * color);
    }
}

}  // namespace engine
