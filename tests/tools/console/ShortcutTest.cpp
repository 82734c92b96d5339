// The console's shortcut: its key, and the tap of several fingers together,
// told apart from the touches that are no such tap.

#include "tools/console/Shortcut.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputEvent.h"
#include "tests/support/UiFixture.h"

namespace PellkinTools::Nimbel {
namespace {

using engine::InputEvent;
using engine::InputEventType;

// An event some frames after the start of a case.
struct Step {
    // Counted from the moment Play starts, so 1 is the next frame.
    int frame;
    InputEvent event;
};

// Fingers stand 60 apart: 0 at x 100, 1 at 160, 2 at 220.
InputEvent Down(int finger, float x = 100) {
    return InputEvent::Touch(InputEventType::TouchDown, finger, {x + 60.0f * finger, 300});
}
// Lifts at the spot where Down landed, so a finger counts as still unless a case moves it.
InputEvent Up(int finger, float x = 100) {
    return InputEvent::Touch(InputEventType::TouchUp, finger, {x + 60.0f * finger, 300});
}
InputEvent Key(InputEventType type, engine::Key key) { return InputEvent::KeyEvent(type, key); }

class ShortcutTest : public ui_test::UiFixture {
protected:
    // Runs before each test, with the shortcut's own default key and finger count, and counts its
    // presses.
    ShortcutTest() {
        shortcut = Make("Console").Add<Shortcut>();
        shortcut->onPress.Listeners().Add([this] { ++presses; });
    }

    // Plays the steps from the next frame on, then a second more for the
    // fingers to be gone; the presses they made.
    int Play(const std::vector<Step>& steps) {
        // All steps are queued against this one frame before any frame runs, so their spacing is
        // exactly that of the table.
        const std::int64_t start = engine::Time::FrameCount();
        int last = 0;
        for (const Step& s : steps) {
            At(start + s.frame, s.event);
            last = std::max(last, s.frame);
        }
        // The count keeps growing through a test, so the difference is what this gesture alone
        // made.
        const int before = presses;
        Frames(last + 60);
        return presses - before;
    }

    Shortcut* shortcut = nullptr;
    int presses = 0;
};

TEST_F(ShortcutTest, TheKeyAndATapOfThreeFingersPressOtherTouchesDoNot) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int presses;
    };
    // Finger 1 lands at x 160 and moves to 220, a slide of 60 with the height unchanged.
    const InputEvent slid = InputEvent::Touch(InputEventType::TouchMove, 1, {160 + 60, 300});
    const InputEvent cancelled = InputEvent::Touch(InputEventType::TouchCancel, 2, {});
    // What counts is that exactly three fingers are down at once, at some moment. In "one after
    // another" that is frame 5, before the first lift at 8. The cases with a fourth finger at
    // frame 2 and with a long hold give 0, so the press cannot come as soon as the third finger
    // lands.
    const Case cases[] = {
            {"the backquote key",
             {{1, Key(InputEventType::KeyDown, engine::Key::Backquote)},
              {2, Key(InputEventType::KeyUp, engine::Key::Backquote)}},
             1},
            {"another key",
             {{1, Key(InputEventType::KeyDown, engine::Key::F3)}, {2, Key(InputEventType::KeyUp, engine::Key::F3)}},
             0},
            {"three fingers together",
             {{1, Down(0)}, {1, Down(1)}, {1, Down(2)}, {4, Up(0)}, {4, Up(1)}, {4, Up(2)}},
             1},
            {"three fingers one after another",
             {{1, Down(0)}, {3, Down(1)}, {5, Down(2)}, {8, Up(1)}, {9, Up(0)}, {11, Up(2)}},
             1},
            {"three fingers, each lifted before the next lands",
             {{1, Down(0)}, {2, Up(0)}, {3, Down(0)}, {4, Up(0)}, {5, Down(0)}, {6, Up(0)}},
             0},
            {"two fingers", {{1, Down(0)}, {1, Down(1)}, {4, Up(0)}, {4, Up(1)}}, 0},
            {"four fingers",
             {{1, Down(0)}, {1, Down(1)}, {1, Down(2)}, {2, Down(3)}, {4, Up(0)}, {4, Up(1)}, {4, Up(2)}, {4, Up(3)}},
             0},
            {"three fingers held a second",
             {{1, Down(0)}, {1, Down(1)}, {1, Down(2)}, {61, Up(0)}, {61, Up(1)}, {61, Up(2)}},
             0},
            {"three fingers, one sliding",
             {{1, Down(0)}, {1, Down(1)}, {1, Down(2)}, {3, slid}, {4, Up(0)}, {4, Up(1)}, {4, Up(2)}},
             0},
            {"three fingers, one cancelled",
             {{1, Down(0)}, {1, Down(1)}, {1, Down(2)}, {3, cancelled}, {4, Up(0)}, {4, Up(1)}},
             0},
            {"two taps of three fingers",
             {{1, Down(0)},
              {1, Down(1)},
              {1, Down(2)},
              {3, Up(0)},
              {3, Up(1)},
              {3, Up(2)},
              {20, Down(0)},
              {20, Down(1)},
              {20, Down(2)},
              {22, Up(0)},
              {22, Up(1)},
              {22, Up(2)}},
             2},
    };
    // All cases run on the same shortcut, so one that left fingers behind would upset the next.
    for (const Case& c : cases) EXPECT_EQ(Play(c.steps), c.presses) << c.what;
}

TEST_F(ShortcutTest, AFingerDownBeforeTheOthersLandIsNoTap) {
    // The first finger lands before the shortcut exists, so it sees only
    // part of the gesture.
    shortcut->Host().SetActive(false);
    At(engine::Time::FrameCount() + 1, Down(0));
    // Runs past the frame of the touch, so the finger lands while the shortcut is inactive.
    Frames(2);
    shortcut->Host().SetActive(true);
    // Three fingers are down and lift together, yet the shortcut saw just two of them land.
    EXPECT_EQ(Play({{1, Down(1)}, {1, Down(2)}, {3, Up(0)}, {3, Up(1)}, {3, Up(2)}}), 0);
    // The next tap, on an empty screen, counts.
    EXPECT_EQ(Play({{1, Down(0)}, {1, Down(1)}, {1, Down(2)}, {3, Up(0)}, {3, Up(1)}, {3, Up(2)}}), 1);
}

TEST_F(ShortcutTest, NoKeyNoTapAndAWrongKeyName) {
    // Set before the component is created (its object is inactive until then).
    auto make = [this](const char* name, std::string key, int fingers) {
        // The steps below must keep this order: inactive first, then the settings, then active,
        // since the key name is checked on creation.
        engine::SceneObject& o = Make(name);
        o.SetActive(false);
        auto* s = o.Add<Shortcut>();
        s->key = std::move(key);
        // Zero switches the tap off, as for "Quiet" below.
        s->fingers = fingers;
        // Adds to the same count as the fixture's shortcut, so a press from any of them shows.
        s->onPress.Listeners().Add([this] { ++presses; });
        o.SetActive(true);
        return s;
    };
    // The fixture's shortcut would answer both the key and the tap and spoil the counts.
    shortcut->Host().SetActive(false);
    // Must exist before the shortcuts are made, because the complaint about the key comes while
    // they are created.
    engine::LogCapture log;
    make("Quiet", "", 0);
    make("Typo", "Backquot", 3);
    // A wrong key name is reported but does not disable the component: its tap still works.
    EXPECT_EQ(
            log.CountOf(engine::LogKind::Error, "Shortcut on 'Typo': \"Backquot\" is no key name; only the tap is on"),
            1);
    EXPECT_EQ(log.CountOf(engine::LogKind::Error, "Shortcut on 'Quiet'"), 0);
    // Only the misnamed one's tap is left.
    EXPECT_EQ(Play({{1, Key(InputEventType::KeyDown, engine::Key::Backquote)},
                    {2, Key(InputEventType::KeyUp, engine::Key::Backquote)}}),
              0);
    // Both new shortcuts are active and share the count, so 1 means that "Typo" answered and
    // "Quiet" did not.
    EXPECT_EQ(Play({{1, Down(0)}, {1, Down(1)}, {1, Down(2)}, {3, Up(0)}, {3, Up(1)}, {3, Up(2)}}), 1);
}

}  // namespace
}  // namespace PellkinTools::Nimbel
