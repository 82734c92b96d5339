// The text input edited by scripted pointer, key and text events.

#include "engine/ui/TextInput.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/ui/UiEvents.h"
#include "tests/support/UiFixture.h"

namespace ui_test {
namespace {

using namespace engine;

// The field is 300 wide and 40 high around (270, 480), so it spans x 120 to 420 on the screen; the
// tests' click positions and limits rest on these numbers. All four events append to one string,
// so the order in which they were raised can be checked along with their text.
class TextInputTest : public UiFixture {
protected:
    TextInputTest() {
        Canvas& canvas = MakeCanvas();
        Image& back = MakeImage(canvas.Host(), {270, 480}, {300, 40}, Color::white, "Field");
        input = back.Host().Add<TextInput>();
        // The log outlives the fixture's members: the world's teardown ends an
        // edit still open, which raises the events once more.
        auto record = [log = m_log](const char* what) {
            // The handler copies the shared pointer, so each one keeps the string alive by itself.
            // The label is kept as a bare pointer, which works because each one passed below is a
            // string literal.
            return [log, what](const std::string& t) { *log += what + t + " "; };
        };
        input->OnValueChanged().Add(record("changed:"));
        input->OnEditDone().Add(record("done:"));
        input->OnSelect().Add(record("select:"));
        input->OnDeselect().Add(record("deselect:"));
    }

    void Feed(const InputEvent& e) { InputSystem::Of(World()).Feed(e); }
    // Press and release go into separate frames, so a click takes two frames and the press has
    // been handled before the release arrives.
    void Click(Vector2 at) {
        Feed(InputEvent::Mouse(InputEventType::MouseDown, at));
        Frames(1);
        Feed(InputEvent::Mouse(InputEventType::MouseUp, at));
        Frames(1);
    }
    // Keys go down together (with `typed` as that frame's text) and come up
    // in the next frame.
    void Type(std::vector<Key> keys, std::string typed = {}) {
        // Keys are fed before the text, and one frame handles both. A row can so present Ctrl+A
        // together with the character "a" and check that the shortcut wins.
        for (Key k : keys) Feed(InputEvent::KeyEvent(InputEventType::KeyDown, k));
        if (!typed.empty()) {
            InputEvent e;
            e.type = InputEventType::Text;
            e.text = std::move(typed);
            Feed(e);
        }
        Frames(1);
        // Without the release a modifier such as LeftShift would still be held in the next step
        // and turn a plain caret move into a selection.
        for (Key k : keys) Feed(InputEvent::KeyEvent(InputEventType::KeyUp, k));
        Frames(1);
    }

    std::shared_ptr<std::string> m_log = std::make_shared<std::string>();
    // Members are initialised in the order they are declared, so this reference must stay below
    // m_log, which it dereferences.
    std::string& log = *m_log;
    TextInput* input = nullptr;
};

TEST_F(TextInputTest, KeysAndTypedTextEditAroundTheCaretAndSelection) {
    Click({270, 480});
    ASSERT_TRUE(input->IsEditing());
    EXPECT_EQ(UiEventSystem::Of(World()).Focused(), &input->Host());

    struct Step {
        const char* what;
        std::vector<Key> keys;
        std::string typed;
        std::string text;
        // Both count characters, not bytes. The selection is what lies between them, and they are
        // equal when nothing is selected.
        int caret, anchor;
    };
    // Each row starts from the text, caret and anchor the row before it left, so rows can't be
    // moved or dropped alone. For example, shift+left takes the caret from 4 to 3 and leaves the
    // anchor at 4, which selects the second "l" of "hello"; typing "p" then gives "helpo" with the
    // caret at 4.
    const Step steps[] = {
            {"typing inserts at the caret", {}, "hello", "hello", 5, 5},
            {"left moves the caret", {Key::Left}, "", "hello", 4, 4},
            {"shift+left selects", {Key::LeftShift, Key::Left}, "", "hello", 3, 4},
            {"typing replaces the selection", {}, "p", "helpo", 4, 4},
            {"backspace removes before the caret", {Key::Backspace}, "", "helo", 3, 3},
            {"home", {Key::Home}, "", "helo", 0, 0},
            {"delete removes after the caret", {Key::Delete}, "", "elo", 0, 0},
            {"shift+end selects to the end", {Key::LeftShift, Key::End}, "", "elo", 3, 0},
            {"backspace removes the selection", {Key::Backspace}, "", "", 0, 0},
            {"line breaks and tabs are dropped", {}, "a\nb\tc", "abc", 3, 3},
            {"ctrl+a selects everything and types nothing", {Key::LeftControl, Key::A}, "a", "abc", 3, 0},
            {"multi-byte characters count as one", {}, "h\xC3\xA9", "h\xC3\xA9", 2, 2},
            {"right at the end stays", {Key::Right}, "", "h\xC3\xA9", 2, 2},
    };
    for (const Step& s : steps) {
        Type(s.keys, s.typed);
        EXPECT_EQ(input->Text(), s.text) << s.what;
        EXPECT_EQ(input->Caret(), s.caret) << s.what;
        EXPECT_EQ(input->Anchor(), s.anchor) << s.what;
    }
    // Steps that just move the caret or select add nothing here. Replacing a selection raises one
    // change with the final text, so "abc" goes straight to the two-character text with no empty
    // value between them.
    EXPECT_EQ(log, "select: changed:hello changed:helpo changed:helo changed:elo changed: changed:abc "
                   "changed:h\xC3\xA9 ");
}

TEST_F(TextInputTest, EnterEscapeAndAPressElsewhereEndTheEdit) {
    struct Case {
        const char* what;
        std::function<void()> end;
    };
    // The point (30, 30) lies outside the field, so that click ends the edit by pressing where the
    // input is not.
    const Case cases[] = {
            {"enter", [&] { Type({Key::Enter}); }},
            {"escape", [&] { Type({Key::Escape}); }},
            {"a press elsewhere",
             [&] {
                 Click({30, 30});
             }},
    };
    for (const Case& c : cases) {
        // The silent setter empties the field without a changed event. Each case then opens its
        // own edit with a click.
        input->SetTextSilently("");
        Click({270, 480});
        Type({}, "hi");
        // Drops the select and changed entries of the set-up, so the log holds just what ending
        // the edit raises.
        log.clear();
        c.end();
        EXPECT_FALSE(input->IsEditing()) << c.what;
        EXPECT_EQ(UiEventSystem::Of(World()).Focused(), nullptr) << c.what;
        // Done comes before deselect and both carry the final text. Escape gives the same result
        // as Enter: the typed text is kept, not put back to what it was.
        EXPECT_EQ(log, "done:hi deselect:hi ") << c.what;
        Type({}, "more");  // typing after the edit ended goes nowhere
        EXPECT_EQ(input->Text(), "hi") << c.what;
    }
}

TEST_F(TextInputTest, TheLimitAndTheContentTypeFilterWhatIsTyped) {
    struct Case {
        const char* what;
        int maxLength;
        InputContent content;
        std::string typed;
        std::string expected;
    };
    // A limit of 0 means no limit, as the last two rows show. The integer row loses "a" and "."
    // and keeps the sign; the decimal row loses the space and "x" but keeps the point and the
    // exponent.
    const Case cases[] = {
            {"cut to the limit", 4, InputContent::Any, "abcdef", "abcd"},
            {"integers", 0, InputContent::Integer, "-12a.5", "-125"},
            {"decimals", 0, InputContent::Decimal, " -2.5e1x", "-2.5e1"},
    };
    for (const Case& c : cases) {
        // The edit of the previous case is closed before the text, limit and content type change,
        // so each case types into a fresh edit. On the first pass no edit is open yet.
        input->EndEdit();
        input->SetTextSilently("");
        input->maxLength = c.maxLength;
        input->contentType = c.content;
        input->BeginEdit();
        Type({}, c.typed);
        EXPECT_EQ(input->Text(), c.expected) << c.what;
    }
    // A full field takes nothing more, but a selection can still be replaced.
    input->maxLength = 3;
    // The last case left the edit open with the Decimal filter, which would drop the letters typed
    // below.
    input->contentType = InputContent::Any;
    input->SetTextSilently("abc");
    input->Caret(3);
    Type({}, "d");
    EXPECT_EQ(input->Text(), "abc");
    // The selection covers "b" alone. Replacing it frees one place under the limit of 3, so "X"
    // goes in and "Y" is cut.
    input->Select(1, 2);
    Type({}, "XY");
    EXPECT_EQ(input->Text(), "aXc");
}

TEST_F(TextInputTest, APressPlacesTheCaretNearestToThePointer) {
    input->SetTextSilently("wide text");
    Frames(1);
    // The label runs from x = 120 + 6 (the field's left edge and the label's
    // inset). Clicks are kept apart so that none counts as a double click.
    Click({122, 480});
    // The press at x = 122 is inside the field but left of the text's start at 126, so the caret
    // goes to the first edge.
    EXPECT_EQ(input->Caret(), 0);
    Seconds(0.5);
    // The offset is measured from the label's left edge, so 126 turns it into a screen position.
    // Edge 4 is the one after "wide", and a press one unit to its right is still nearer to it than
    // to edge 5.
    float afterWide = 126 + input->EdgeX(4);
    Click({afterWide + 1, 480});
    EXPECT_EQ(input->Caret(), 4);
    Seconds(0.5);
    // Still inside the field, which ends at 420, but past the end of the text.
    Click({415, 480});
    EXPECT_EQ(input->Caret(), input->Length());
    EXPECT_GT(input->EdgeX(4), input->EdgeX(1));
}

TEST_F(TextInputTest, ALongTextScrollsToKeepTheCaretInsideTheField) {
    input->BeginEdit();
    Type({}, std::string(60, 'm'));
    // The caret's place on the screen: the label's left edge plus its offset.
    auto caretX = [&] { return input->textLabel->HostRect()->ScreenRect().x + input->EdgeX(input->Caret()); };
    // If the text fitted into the field, nothing would have to scroll and the two checks below
    // would hold without testing it.
    ASSERT_GT(input->EdgeX(60), 300) << "the text is wider than the field";
    EXPECT_LE(caretX(), 420);
    EXPECT_GE(caretX(), 120);
    // The caret is now at character 0, so the label has to slide back to its unscrolled place at
    // 120 + 6.
    Type({Key::Home});
    EXPECT_NEAR(caretX(), 126, 0.01f);
    input->EndEdit();
    Frames(1);
    EXPECT_NEAR(input->textLabel->HostRect()->ScreenRect().x, 126, 0.01f) << "back home after the edit";
}

}  // namespace
}  // namespace ui_test
