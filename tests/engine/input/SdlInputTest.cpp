/*
 * Checks how SDL mouse, finger, key, text, window and quit events turn into the engine's input for
 * a frame. SetUp fixes a 200 by 100 screen, which the expected positions are worked out from. Push
 * places an event on SDL's queue, which belongs to the process and not to a test, and the next
 * step of the world reads it through the SdlInput source. Events pushed before the same Frames(1)
 * therefore land in one frame, in the order they were pushed.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "tests/engine/input/InputFixture.h"

namespace input_test {

using namespace engine;

namespace {

// SDL's event queue fed by hand, through the offscreen video driver (no
// display needed), read back through the SDL source.
class SdlInputTest : public tolm::testing::TestWorld {
protected:
    void SetUp() override {
        // SDL picks its video driver during initialisation, so the hint must come first. Override
        // priority lets it win over an environment variable.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Drops what is already queued, such as events from starting up, so the first frame sees
        // just what the test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        InputSystem& system = InputSystem::Of(World());
        ScreenInfo screen;
        screen.width = 200;
        screen.height = 100;
        engine::ScreenState::Of(system.Owner()).Set(screen);
        system.AddSource(std::make_unique<SdlInput>(system));
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // number on error. A failed ASSERT leaves this function, not the test that called it.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // For button events: SDL_Event is a union, and this fills its button member.
    static void Mouse(std::uint32_t type, int x, int y, std::uint8_t button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // x and y are fractions of the window from its top left corner. The device id is the same for
    // all fingers, so the finger id tells them apart.
    static void Finger(std::uint32_t type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 77;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
};

TEST_F(SdlInputTest, MouseButtonsKeysAndTextBecomeTheFramesInput) {
    Mouse(SDL_MOUSEBUTTONDOWN, 20, 9);  // window coordinates: y down from the top
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    Push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "q");
    Push(text);
    Frames(1);
    EXPECT_TRUE(Input::PointerWentDown());
    // Row 9 from the top of 100 rows is row 90 from the bottom: 100 - 1 - 9.
    EXPECT_EQ(Input::PointerPosition(), Vector2(20, 90));  // y up from the bottom row
    EXPECT_EQ(Phases(Input::Touches()), "0B");             // no touch screen: the mouse is touch 0
    EXPECT_TRUE(Input::KeyPressed(Key::Space));
    EXPECT_EQ(Input::TextTyped(), "q");

    key.key.repeat = 1;  // a held key's repeats press nothing
    Push(key);
    Mouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT);
    Frames(1);
    EXPECT_FALSE(Input::KeyPressed(Key::Space));
    // The engine counts the right button as 1, whereas SDL's own constant for it is 3. The left
    // button is still down, so the pointer stays held.
    EXPECT_TRUE(Input::MouseButtonWentDown(1));
    EXPECT_TRUE(Input::PointerHeld());

    Mouse(SDL_MOUSEBUTTONUP, 20, 9);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frames(1);
    // The right button has not been released, so the pointer's up follows the left one.
    EXPECT_TRUE(Input::PointerWentUp());
    EXPECT_TRUE(Input::QuitRequested());
}

TEST_F(SdlInputTest, FingersGetSmallIdsAndAnIdIsNotReusedWhileItsTouchIsListed) {
    Finger(SDL_FINGERDOWN, 1000, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 2000, 0.5f, 0.0f);
    Frames(1);
    EXPECT_EQ(Phases(Input::Touches()), "0B 1B");
    EXPECT_EQ(Input::TouchAt(0).position, Vector2(50, 50));
    // Fractions scale by the full size: 0.5 * 200 is 100, and a y of 0 at the top becomes 100,
    // with no row taken off as for the mouse.
    EXPECT_EQ(Input::TouchAt(1).position, Vector2(100, 100));

    Finger(SDL_FINGERMOTION, 2000, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 1000, 0.25f, 0.5f);
    Frames(1);
    EXPECT_EQ(Phases(Input::Touches()), "0E 1M");
    EXPECT_EQ(Input::TouchAt(1).delta, Vector2(0, -50));

    Finger(SDL_FINGERDOWN, 3000, 0.1f, 0.1f);  // 0 was lifted just now
    Frames(1);
    // Id 0 showed its end in the frame before and is held back for this press, so the new finger
    // gets 2.
    EXPECT_EQ(Phases(Input::Touches()), "1S 2B");
    Finger(SDL_FINGERUP, 3000, 0.1f, 0.1f);
    Frames(3);
    Finger(SDL_FINGERDOWN, 4000, 0.1f, 0.1f);
    Frames(1);
    EXPECT_EQ(Phases(Input::Touches()), "1S 0B");  // free again after its end was seen
}

TEST_F(SdlInputTest, LosingFocusCancelsTheFingersThatAreDown) {
    Finger(SDL_FINGERDOWN, 1000, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 2000, 0.5f, 0.5f);
    Frames(1);
    Finger(SDL_FINGERMOTION, 2000, 0.75f, 0.5f);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    Frames(1);
    // The cancel wins over the move of the same frame, but the move still counts for the position:
    // 0.75 * 200 is 150.
    EXPECT_EQ(Phases(Input::Touches()), "0C 1C");
    EXPECT_EQ(Input::TouchAt(1).position, Vector2(150, 50)) << "where it was last seen";
    EXPECT_TRUE(Input::PointerWentUp());
    Finger(SDL_FINGERUP, 2000, 0.75f, 0.5f);  // the platform's late word on it is ignored
    Frames(1);
    EXPECT_EQ(Phases(Input::Touches()), "");
}

TEST_F(SdlInputTest, TheWindowsFocusBecomesFocusEvents) {
    for (bool lost : {true, false}) {
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = lost ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
        Push(focus);
        Frames(1);
        // Losing and gaining are told apart: the step that reports one must not report the other.
        EXPECT_EQ(Input::FocusLost(), lost);
        EXPECT_EQ(Input::FocusGained(), !lost);
    }
    Frames(1);
    EXPECT_FALSE(Input::FocusLost() || Input::FocusGained());
}

}  // namespace
}  // namespace input_test
