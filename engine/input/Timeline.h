#pragma once
// Input timelines: a run's input as JSON, by frame. `--input FILE` replays
// one, `--record FILE` writes one inside a replay (engine/app/Replay.h),
// tests and the autoplay bot script with them. The format:
//
//   {
//     "kind": "input",
//     "screen": {"width": 540, "height": 960, "dpi": 0},    optional
//     "mouseAsTouch": true,                                  optional (default true)
//     "events": [
//       {"frame": 3, "type": "mouseDown", "x": 270, "y": 480, "button": 0},
//       {"frame": 5, "type": "touchMove", "finger": 1, "x": 10, "y": 20},
//       {"frame": 9, "type": "keyDown", "key": "Space"},
//       {"frame": 9, "type": "text", "text": "a"},
//       {"frame": 10, "type": "focusLost"},
//       {"frame": 11, "type": "focusGained"},
//       {"frame": 12, "type": "quit"}
//     ]
//   }
//
// Frames count from 1 (the first frame of a run, Time::FrameCount()); events
// of one frame apply in file order. Fields by type: mouseDown and mouseUp x,
// y and an optional button (0..2); mouseMove x, y; wheel x, y (the amount);
// touchDown, touchMove and touchUp finger, x, y; touchCancel finger; keyDown
// and keyUp key (a Key name); text text; resize width, height; quit, focusLost and focusGained none.
// Positions are pixels, origin bottom-left; frames run from 1 to kMaxFrame,
// sizes from 1 to 65536. Anything else (an unknown type or field, a missing
// field, a non-finite number, a whole number out of its range, however large)
// is an error naming the file and the JSON path, and nothing is loaded.
//
// A replay file (kind "replay", as the game's --record writes) is read for
// the timeline in its "input" member; error paths are then within it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"

namespace engine {

// The last frame a timeline or replay may name: 10^12, over 500 years at 60
// frames a second, and the most --frames takes.
inline constexpr std::int64_t kMaxFrame = 1'000'000'000'000;

struct TimedEvent {
    std::int64_t frame = 1;
    InputEvent event;
};

struct Timeline {
    std::optional<ScreenInfo> screen;
    bool mouseAsTouch = true;
    std::vector<TimedEvent> events;  // by frame; in order within a frame

    // Text in the format above.
    std::string ToJson() const;
    // nullopt, with "FILE: /json/path: message" in error, when the text is not a timeline.
    static std::optional<Timeline> Parse(std::string_view text, std::string_view file, std::string* error);
    static std::optional<Timeline> Load(const std::filesystem::path& path, std::string* error);
    // The last frame with an event (0 when there is none).
    std::int64_t LastFrame() const { return events.empty() ? 0 : events.back().frame; }
};

// Replays a timeline: each frame's input step gets the events of that frame.
class ScriptedInput final : public InputSource {
public:
    ScriptedInput() = default;
    explicit ScriptedInput(Timeline timeline);

    // Adds an event for a frame (kept in frame order; after the events
    // already there for that frame).
    void Add(std::int64_t frame, const InputEvent& event);
    const Timeline& GetTimeline() const { return m_timeline; }

    void Pump(std::int64_t frame, std::vector<InputEvent>& out) override;

private:
    Timeline m_timeline;
    std::size_t m_next = 0;
};

// Puts a timeline to work on a system: its screen (when it has one) and the
// mouse-as-touch setting, and a source that replays it.
ScriptedInput& Replay(InputSystem& system, Timeline timeline);

// Records every event a system folds, frame by frame, with the screen and
// mouse-as-touch setting it had when recording began, until the recorder
// goes.
class InputRecorder {
public:
    explicit InputRecorder(InputSystem& system);
    const Timeline& Recorded() const { return *m_timeline; }

private:
    std::shared_ptr<Timeline> m_timeline;
};

}  // namespace engine
