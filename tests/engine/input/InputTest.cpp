/*
 * Scripts mouse, finger, key, text, resize and quit events by frame number and checks what the
 * static reads return after that frame is stepped. The fixture tests queue their events first,
 * then call Frames and compare the reads with the values expected for that frame. Because reads
 * come after the step, a press scripted for frame 2 shows up once Frames(1) has run twice. Phases
 * condenses the touch list into a string, and the SDL and timeline tests use it as well. The last
 * test goes without the fixture to check the reads where there is no input system.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>
#include <vector>

#include "engine/core/Screen.h"
#include "tests/engine/input/InputFixture.h"

namespace input_test {

using namespace engine;

std::string Phases(std::span<const Touch> touches) {
    std::string out;
    for (const Touch& t : touches) {
        // The phase's numeric value picks the letter, so this string must follow the enum's order:
        // a touch with id 1 and phase value 3 gives "1E".
        const char* p = "BMSEC";
        if (!out.empty()) out += ' ';
        out += std::to_string(t.fingerId) + p[static_cast<int>(t.phase)];
    }
    return out;
}

namespace {

// What one frame should show. down and up mark the frame of the change; held is also true in a
// frame that has both the press and the release.
struct PointerFrame {
    bool down, held, up;
    std::string touches;  // the mouse reported as touch 0
};

// A touch shows one phase per frame, so the tap in frame 6 puts its end off to frame 7. The
// pointer has no such delay: it reports down, held and up together in frame 6 and nothing in frame
// 7.
TEST_F(InputFixture, PointerDownHeldUpByFrameIncludingAPressWithinOneFrame) {
    MouseDown(2, 10, 20);
    MouseMove(3, 15, 20);
    MouseUp(4, 15, 20);
    MouseDown(6, 30, 40);  // pressed and released in the same frame
    MouseUp(6, 30, 40);
    MouseUp(8, 30, 40);  // an up without a down is nothing

    const std::vector<PointerFrame> expected = {
            {false, false, false, ""},    // 1
            {true, true, false, "0B"},    // 2
            {false, true, false, "0M"},   // 3
            {false, false, true, "0E"},   // 4
            {false, false, false, ""},    // 5
            {true, true, true, "0B"},     // 6: seen beginning...
            {false, false, false, "0E"},  // 7: ...and ending
            {false, false, false, ""},    // 8
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Frames(1);
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const PointerFrame& e = expected[i];
        EXPECT_EQ(Input::PointerWentDown(), e.down);
        EXPECT_EQ(Input::PointerHeld(), e.held);
        EXPECT_EQ(Input::PointerWentUp(), e.up);
        EXPECT_EQ(Phases(Input::Touches()), e.touches);
        // Index 2 is frame 3, where the move from x 10 to x 15 gives a delta of 5.
        if (i == 2) {
            EXPECT_EQ(Input::TouchAt(0).delta, Vector2(5, 0));
            EXPECT_EQ(Input::PointerPosition(), Vector2(15, 20));
        }
    }
    // The position outlives the press: with nothing held, it stays where the last release was.
    EXPECT_EQ(Input::PointerPosition(), Vector2(30, 40));
    EXPECT_EQ(Input::MousePosition(), Vector2(30, 40));
}

TEST_F(InputFixture, TwoFingersKeepTheirIdsAndPhasesAndThePointerIsTheFirst) {
    // Attach replaces both world and script, so it has to come before the events; ones queued
    // earlier would sit in the former script.
    Attach(false);
    Finger(1, InputEventType::TouchDown, 0, 10, 10);
    Finger(2, InputEventType::TouchDown, 1, 100, 100);
    Finger(2, InputEventType::TouchMove, 0, 12, 10);
    Finger(3, InputEventType::TouchUp, 0, 12, 11);
    // The position defaults to (0, 0) here, yet the rows still expect (100, 100): a cancel does
    // not move the touch.
    Finger(5, InputEventType::TouchCancel, 1);

    struct Row {
        std::string touches;
        bool down, held, up;
        Vector2 pointer;
    };
    // In frame 3 finger 0 lifts, but the pointer stays held because finger 1 is still down. In
    // frame 4 it jumps to finger 1 at (100, 100) without a new down, and the up comes in frame 5,
    // when the last finger goes.
    const std::vector<Row> expected = {
            {"0B", true, true, false, {10, 10}},     {"0M 1B", false, true, false, {12, 10}},
            {"0E 1S", false, true, false, {12, 11}}, {"1S", false, true, false, {100, 100}},
            {"1C", false, false, true, {100, 100}},  {"", false, false, false, {100, 100}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Frames(1);
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(Phases(Input::Touches()), expected[i].touches);
        EXPECT_EQ(Input::PointerWentDown(), expected[i].down);
        EXPECT_EQ(Input::PointerHeld(), expected[i].held);
        EXPECT_EQ(Input::PointerWentUp(), expected[i].up);
        EXPECT_EQ(Input::PointerPosition(), expected[i].pointer);
        if (i == 1) {
            EXPECT_EQ(Input::TouchAt(0).delta, Vector2(2, 0));
            EXPECT_EQ(Input::TouchAt(1).delta, Vector2(0, 0));  // zero in the frame it began
        }
        // The lift itself carries movement: from (12, 10) to (12, 11) is a delta of (0, 1).
        if (i == 2) {
            EXPECT_EQ(Input::TouchAt(0).delta, Vector2(0, 1));
        }
    }
    EXPECT_FALSE(Input::MouseButtonHeld(0));  // fingers are not the mouse
}

TEST_F(InputFixture, TheMouseAsATouchTakesTheLowestFreeIdAndWaitsForAnEndedTouchToGo) {
    Attach(true);
    Finger(1, InputEventType::TouchDown, 0, 1, 1);
    MouseDown(2, 50, 50);  // 0 is taken: the mouse is touch 1
    Finger(3, InputEventType::TouchUp, 0, 1, 1);
    MouseUp(4, 50, 50);
    MouseDown(4, 60, 60);  // 0 is free again, 1 still lists its end
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        seen.push_back(Phases(Input::Touches()));
    }
    // The list runs in order of starting, not of id, hence "1E 0B" in frame 4. The second press is
    // not released, so frame 5 still shows it.
    EXPECT_EQ(seen, (std::vector<std::string>{"0B", "0S 1B", "0E 1S", "1E 0B", "0S"}));
}

TEST_F(InputFixture, KeysHeldPressedReleasedAndText) {
    At(1, InputEvent::KeyEvent(InputEventType::KeyDown, Key::Space));
    At(2, InputEvent::KeyEvent(InputEventType::KeyDown, Key::Space));  // a second down is no new press
    At(2, InputEvent::KeyEvent(InputEventType::KeyDown, Key::A));
    At(2, InputEvent::KeyEvent(InputEventType::KeyUp, Key::A));
    InputEvent text;
    text.type = InputEventType::Text;
    text.text = "h\xC3\xA9";
    At(2, text);
    text.text = "!";
    At(2, text);
    At(3, InputEvent::KeyEvent(InputEventType::KeyUp, Key::Space));

    Frames(1);
    EXPECT_TRUE(Input::KeyPressed(Key::Space));
    EXPECT_TRUE(Input::KeyHeld(Key::Space));
    Frames(1);
    EXPECT_FALSE(Input::KeyPressed(Key::Space));
    EXPECT_TRUE(Input::KeyHeld(Key::Space));
    EXPECT_TRUE(Input::KeyPressed(Key::A));
    EXPECT_TRUE(Input::KeyHeld(Key::A));  // a tap within a frame is held for that frame
    EXPECT_TRUE(Input::KeyReleased(Key::A));
    // Both text events of the frame are joined in order. The \xA9 escape ends at "!" because that
    // is not a hex digit.
    EXPECT_EQ(Input::TextTyped(), "h\xC3\xA9!");
    Frames(1);
    EXPECT_TRUE(Input::KeyReleased(Key::Space));
    EXPECT_FALSE(Input::KeyHeld(Key::Space));
    EXPECT_FALSE(Input::KeyHeld(Key::A));
    EXPECT_EQ(Input::TextTyped(), "");
}

TEST_F(InputFixture, ScreenSizeChangesRaiseAnEventOnce) {
    std::vector<std::pair<int, int>> changes;
    // Added before the first change, or the 300 by 400 entry would be missing from the list below.
    Screen::OnResolutionChanged().Add([&](int w, int h) { changes.emplace_back(w, h); });
    EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
    EXPECT_EQ(Screen::Dpi(), 0.0f);  // headless cannot tell
    Screen::Resolution(300, 400);    // headless: at once
    EXPECT_EQ(Screen::Width(), 300);
    InputEvent resize;
    resize.type = InputEventType::Resize;
    resize.width = 320;
    resize.height = 480;
    At(1, resize);
    At(1, resize);  // the same size again is no change
    Frames(1);
    EXPECT_EQ(Screen::Height(), 480);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{300, 400}, {320, 480}}));
}

TEST_F(InputFixture, QuitIsReportedForItsFrameOnly) {
    InputEvent quit;
    quit.type = InputEventType::Quit;
    At(2, quit);
    Frames(1);
    EXPECT_FALSE(Input::QuitRequested());
    Frames(1);
    EXPECT_TRUE(Input::QuitRequested());
    Frames(1);
    EXPECT_FALSE(Input::QuitRequested());
}

TEST(InputWithoutSystem, ReadsAsNoInputOnTheDefaultScreen) {
    engine::World world;
    // The static reads take no world argument, so this world is made the current one for them.
    world.MakeCurrent();
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_TRUE(Input::Touches().empty());
    // An index past the end of the list gives a default touch, so a finger id of 0 does not prove
    // that a touch exists.
    EXPECT_EQ(Input::TouchAt(3).fingerId, 0);
    EXPECT_EQ(Screen::Height(), Screen::kDefaultHeight);
    EXPECT_EQ(InputSystem::Find(world), nullptr);  // reading made nothing
}

}  // namespace
}  // namespace input_test
