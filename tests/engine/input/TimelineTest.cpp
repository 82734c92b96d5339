/*
 * Checks the JSON form of scripted input: reading it, refusing bad text with a message that names
 * the place, writing it back and replaying a recorded run. Parse and Load return an optional and
 * fill the error string when they refuse, so a test asserts the optional before it looks inside.
 * Round trips send ToJson's text through Parse again and compare the texts or the fields. Two
 * tests go on to step a world, one adding the parsed events to the fixture's script and one
 * handing a loaded timeline to Replay, where Snapshot's strings are compared frame by frame.
 */
#include "engine/input/Timeline.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "tests/engine/input/InputFixture.h"

namespace input_test {

using namespace engine;

namespace {

TEST(TimelineParse, ReadsEveryEventKindAndOrdersByFrame) {
    std::string error;
    // The quit of frame 3 stands first on purpose, to show that events are sorted by frame, while
    // events of the same frame keep the order of the text.
    std::optional<Timeline> t = Timeline::Parse(R"({
        "kind": "input", "screen": {"width": 300, "height": 500, "dpi": 160}, "mouseAsTouch": false,
        "events": [
            {"frame": 3, "type": "quit"},
            {"frame": 1, "type": "mouseDown", "x": 1.5, "y": 2, "button": 1},
            {"frame": 1, "type": "touchMove", "finger": 2, "x": 3, "y": 4},
            {"frame": 2, "type": "touchCancel", "finger": 2},
            {"frame": 2, "type": "keyDown", "key": "F12"},
            {"frame": 2, "type": "text", "text": "ok"},
            {"frame": 2, "type": "wheel", "x": 0, "y": -1},
            {"frame": 2, "type": "resize", "width": 10, "height": 20}
        ]})",
                                                "t.json", &error);
    ASSERT_TRUE(t) << error;
    ASSERT_TRUE(t->screen);
    EXPECT_EQ(t->screen->width, 300);
    EXPECT_EQ(t->screen->dpi, 160.0f);
    EXPECT_FALSE(t->mouseAsTouch);
    // After sorting, the two events of frame 1 are at 0 and 1, the five of frame 2 at 2 to 6 and
    // the quit at 7. The indexes below depend on this.
    ASSERT_EQ(t->events.size(), 8u);
    EXPECT_EQ(t->events[0].event.type, InputEventType::MouseDown);  // frame 1, file order kept
    EXPECT_EQ(t->events[0].event.button, 1);
    EXPECT_EQ(t->events[0].event.position, Vector2(1.5f, 2));
    EXPECT_EQ(t->events[1].event.finger, 2);
    EXPECT_EQ(t->events[3].event.key, Key::F12);
    EXPECT_EQ(t->events[6].event.height, 20);
    EXPECT_EQ(t->events[7].event.type, InputEventType::Quit);
    EXPECT_EQ(t->LastFrame(), 3);

    // What it writes reads back the same.
    std::optional<Timeline> again = Timeline::Parse(t->ToJson(), "again", &error);
    ASSERT_TRUE(again) << error;
    // Comparing the two texts covers all that ToJson writes without needing an equality for
    // Timeline.
    EXPECT_EQ(again->ToJson(), t->ToJson());
}

// The window's focus, as a timeline scripts it, is seen in its frame only.
TEST_F(InputFixture, FocusEventsParseAndReachTheFrameTheyNameOnly) {
    std::string error;
    std::optional<Timeline> t = Timeline::Parse(R"({"events": [
            {"frame": 2, "type": "focusLost"}, {"frame": 4, "type": "focusGained"},
            {"frame": 5, "type": "focusLost"}, {"frame": 5, "type": "focusGained"}]})",
                                                "t.json", &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->events.size(), 4u);
    EXPECT_EQ(t->events[0].event.type, InputEventType::FocusLost);
    EXPECT_EQ(t->events[1].event.type, InputEventType::FocusGained);
    std::optional<Timeline> again = Timeline::Parse(t->ToJson(), "again", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->ToJson(), t->ToJson());
    // Which fields are allowed depends on the event's type: "x" is fine for a mouse event but
    // unknown here.
    EXPECT_FALSE(Timeline::Parse(R"({"events": [{"frame": 1, "type": "focusLost", "x": 1}]})", "t.json", &error));
    EXPECT_EQ(error, "t.json: /events/0/x: unknown field");

    // Uses the events that went through ToJson and back, so the run below tests the written form
    // too.
    for (const TimedEvent& e : again->events) At(e.frame, e.event);
    std::string seen;
    for (int frame = 1; frame <= 6; ++frame) {
        Frames(1);
        seen += std::string(Input::FocusLost() ? "L" : "-") + (Input::FocusGained() ? "G" : "-") + " ";
    }
    // One group per frame. Frame 3 shows "--" although the focus has not come back: the reads
    // report the change, not the state. Frame 5 has both events, and neither hides the other.
    EXPECT_EQ(seen, "-- L- -- -G LG -- ");
}

TEST(TimelineParse, RefusesBadInputWithTheFileAndPath) {
    // message is searched for within the error, so a case may leave out the file name or the end
    // of the text.
    struct Case {
        std::string text;
        const char* message;
    };
    // The large numbers are chosen to look valid if cut to fewer bits. 4294967296 is 2^32 and
    // would become button 0, 4294967297 would become finger 1, and 18446744073709551617 is 2^64 +
    // 1, too big even for an unsigned 64-bit integer. 1e300 and -1e39 are finite as doubles but
    // beyond a float. The last case gives its length because a plain literal would stop at the
    // NUL: 14 characters of valid JSON, the NUL at column 15 and four more make 19.
    const Case cases[] = {
            {"{", "t.json: /: not valid JSON"},
            {R"({"events": {}})", "t.json: /events: expected a list"},
            {R"({"events": [{"frame": 1, "type": "jump"}]})", "t.json: /events/0/type: unknown event type \"jump\""},
            {R"({"events": [{"frame": 1, "type": "mouseDown", "y": 1}]})", "t.json: /events/0: missing field \"x\""},
            {R"({"events": [{"frame": 1, "type": "quit", "x": 1}]})", "t.json: /events/0/x: unknown field"},
            {R"({"events": [{"frame": 0, "type": "quit"}]})", "t.json: /events/0/frame: frames count from 1"},
            {R"({"events": [{"frame": 1, "type": "keyDown", "key": "space"}]})", "t.json: /events/0/key: unknown key"},
            {R"({"events": [{"frame": 1, "type": "mouseUp", "x": 1, "y": 1, "button": 3}]})", "/events/0/button"},
            {R"({"events": [{"frame": 1, "type": "touchDown", "finger": 1, "x": "1", "y": 1}]})",
             "/events/0/x: expected a finite number"},
            {R"({"events": [{"frame": 1, "type": "mouseMove", "x": 1e300, "y": 1}]})",
             "t.json: /events/0/x: expected a finite number within float range"},
            {R"({"events": [], "screen": {"width": 9, "height": 5, "dpi": -1e39}})",
             "t.json: /screen/dpi: expected a finite number within float range"},
            {"{\"events\": [{\"frame\": 1, \"type\": \"text\", \"text\": \"\xff\"}]}", "t.json: /: not valid JSON"},
            {R"({"events": [], "screen": {"width": 0, "height": 5}})", "/screen/width"},
            {R"({"events": [], "speed": 2})", "t.json: /speed: unknown field"},
            // Whole numbers out of range are refused however large, never folded into it.
            {R"({"events": [{"frame": 1, "type": "mouseDown", "x": 1, "y": 1, "button": 4294967296}]})",
             "t.json: /events/0/button: expected a button from 0 to 2"},
            {R"({"events": [{"frame": 1, "type": "mouseUp", "x": 1, "y": 1, "button": 18446744073709551615}]})",
             "t.json: /events/0/button: expected a button from 0 to 2"},
            {R"({"events": [{"frame": 1, "type": "touchCancel", "finger": 4294967297}]})",
             "t.json: /events/0/finger: expected a finger id from 0 to 255"},
            {R"({"events": [{"frame": 1, "type": "touchCancel", "finger": -4294967296}]})",
             "t.json: /events/0/finger: expected a finger id from 0 to 255"},
            {R"({"events": [{"frame": 9223372036854775808, "type": "quit"}]})",
             "t.json: /events/0/frame: frames count from 1 to 10^12"},
            {R"({"events": [{"frame": 1000000000001, "type": "quit"}]})",
             "t.json: /events/0/frame: frames count from 1 to 10^12"},
            {R"({"events": [{"frame": 2.5, "type": "quit"}]})", "t.json: /events/0/frame: frames count from 1"},
            {R"({"events": [{"frame": 1, "type": "resize", "width": 4294967297, "height": 5}]})",
             "t.json: /events/0/width: expected a size from 1 to 65536"},
            {R"({"events": [], "screen": {"width": 9, "height": 18446744073709551617}})",
             "t.json: /screen/height: expected a size from 1 to 65536"},
            {std::string("{\"events\": []}\0junk", 19), "t.json: /: not valid JSON at line 1, column 15: a NUL byte"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a message left by an earlier case cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(Timeline::Parse(c.text, "t.json", &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
    // Ten thousand levels deep: refused by the bound, well before the stack.
    std::string deep = R"({"events": [{"frame": 1, "type": "quit"}], "x": )" + std::string(10000, '[') +
                       std::string(10000, ']') + "}";
    std::string error;
    EXPECT_FALSE(Timeline::Parse(deep, "t.json", &error));
    // Compares the message up to " levels" and leaves its ending open. The "x" field is unknown as
    // well, but the depth is what gets reported. If " levels" were missing, find would give npos,
    // substr would keep the whole message and the comparison would fail.
    EXPECT_EQ(error.substr(0, error.find(" levels")), "t.json: /: nesting deeper than 16");
}

// A recorded pointer lands anywhere; its floats are written short and read
// back bit for bit, so a replay feeds the run the same positions.
TEST(TimelineParse, PositionsAreWrittenAsTheirShortestDecimalAndReadBackExactly) {
    Timeline timeline;
    timeline.screen = ScreenInfo{};
    timeline.screen->dpi = 96.1f;
    InputEvent down;
    down.type = InputEventType::MouseDown;
    down.position = {270.3f, 0.1f};
    timeline.events.push_back({2, down});
    InputEvent wheel;
    wheel.type = InputEventType::Wheel;
    // One third has no exact float, and the second amount is tiny, so a fixed number of decimals
    // would write it as zero.
    wheel.amount = {1.0f / 3.0f, -7.038531e-26f};
    timeline.events.push_back({3, wheel});

    const std::string text = timeline.ToJson();
    // A float widened to double before writing would come out longer: 0.1f would read
    // 0.10000000149011612.
    EXPECT_NE(text.find(R"("x":270.3,"y":0.1)"), std::string::npos) << text;
    // The comma belongs to the search, so extra digits after 0.33333334 would not match.
    EXPECT_NE(text.find(R"("x":0.33333334,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("dpi":96.1)"), std::string::npos) << text;
    std::string error;
    std::optional<Timeline> back = Timeline::Parse(text, "t.json", &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->events.size(), 2u);
    EXPECT_EQ(back->events[0].event.position, down.position);
    EXPECT_EQ(back->events[1].event.amount, wheel.amount);
    EXPECT_EQ(back->screen->dpi, 96.1f);
}

TEST(TimelineParse, TextThatIsNotUtf8IsWrittenReplacedAndReadsBack) {
    Timeline timeline;
    InputEvent typed;
    typed.type = InputEventType::Text;
    // 0xC3 opens a two-byte UTF-8 character whose second byte is not there. Parse refuses JSON
    // that is not valid UTF-8, so writing the byte as it is would make a file that cannot be
    // loaded.
    typed.text = "a\xC3";  // cut inside a character
    timeline.events.push_back({4, typed});
    std::string error;
    std::optional<Timeline> back = Timeline::Parse(timeline.ToJson(), "t.json", &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->events.size(), 1u);
    // U+FFFD, the replacement character, stands in for the cut one, and the "a" before it
    // survives.
    EXPECT_EQ(back->events[0].event.text, "a\uFFFD");
}

// Everything a frame shows, as text, to compare two runs by.
std::string Snapshot() {
    // The bools print as 0 or 1, so a pointer held without a change in this frame starts the line
    // with "010".
    std::string s = std::to_string(Input::PointerWentDown()) + std::to_string(Input::PointerHeld()) +
                    std::to_string(Input::PointerWentUp());
    Vector2 p = Input::PointerPosition();
    s += " " + std::to_string(p.x) + "," + std::to_string(p.y) + " [" + Phases(Input::Touches()) + "]";
    // Deltas follow the order of the touch list, so they line up with the ids and phases in the
    // brackets.
    for (const Touch& t : Input::Touches()) s += " " + std::to_string(t.delta.x) + "," + std::to_string(t.delta.y);
    s += Input::KeyHeld(Key::Space) ? " space" : "";
    // The quotes keep a frame without text distinct. The width makes a resize visible in the
    // comparison.
    s += " '" + Input::TextTyped() + "' " + std::to_string(Screen::Width());
    return s;
}

// The script mixes what a recording has to keep: a move and an up in one frame, a finger and the
// mouse down together, a held key, text and a resize.
TEST_F(InputFixture, ARecordedRunReplaysToTheSameFrames) {
    MouseDown(2, 10, 10);
    MouseMove(3, 12.25f, 11);
    MouseUp(3, 12.25f, 11);
    Finger(4, InputEventType::TouchDown, 3, 200, 300);
    Finger(5, InputEventType::TouchMove, 3, 210, 290);
    MouseDown(5, 40, 40);
    At(6, InputEvent::KeyEvent(InputEventType::KeyDown, Key::Space));
    Finger(7, InputEventType::TouchUp, 3, 211, 291);
    MouseUp(8, 41, 41);
    InputEvent text;
    text.type = InputEventType::Text;
    text.text = "x";
    At(8, text);
    InputEvent resize;
    resize.type = InputEventType::Resize;
    resize.width = 400;
    resize.height = 700;
    At(9, resize);

    std::vector<std::string> original;
    std::filesystem::path file = DataDir() / "run.json";
    {
        // The block ends the recorder's life before RebuildWorld replaces the world whose input
        // system it was given.
        InputRecorder recorder(System());
        // The last event is in frame 9, so frames 10 to 12 compare the state that is left
        // afterwards.
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            original.push_back(Snapshot());
        }
        // The unnamed stream is destroyed at the end of this statement, which closes the file, so
        // its text is complete when Load reads it.
        std::ofstream(file) << recorder.Recorded().ToJson();
    }

    // The fixture's script belonged to the former world, so from here on events must come from
    // Replay and not from At. Calling Attach instead would add a script as a second source.
    RebuildWorld();  // a fresh world: frames count from 1, nothing held
    std::string error;
    std::optional<Timeline> timeline = Timeline::Load(file, &error);
    ASSERT_TRUE(timeline) << error;
    // The timeline is moved from here and must not be read afterwards.
    Replay(InputSystem::Of(World()), std::move(*timeline));
    std::vector<std::string> replayed;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        replayed.push_back(Snapshot());
    }
    // Comparing whole vectors checks timing as well as content: an event replayed one frame late
    // would change two strings or more.
    EXPECT_EQ(replayed, original);
}

}  // namespace
}  // namespace input_test
