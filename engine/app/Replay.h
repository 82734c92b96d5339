#pragma once
// Replays: a recorded run that can be played again and checked, every 60
// frames, against the state it reached the first time.
//
//   tolm --headless --seed 7 --input taps.json --record run.json   records
//   tolm --headless --replay run.json                              checks
//
// AppOptions::recordFile makes the Application write a replay (below) at
// quit; AppOptions::inputFile takes a replay as well as a plain input
// timeline, for its input alone. AppOptions::replayFile restores the seed
// and the stored settings the recording started with, plays the recorded
// input for as many frames as the recording ran, and compares the world's
// state hash (StateHash.h) with the recorded one every 60 frames. The
// verdict is one line, Application::ReplayVerdict: "Replay matched: ..." or
// "Replay drifted at frame N: ..." (then Run returns 1). Content that differs from the
// recording's (another content hash) is logged at the start; the run still
// plays, so the drift shows where the difference first matters. Recorded
// and replayed runs are on the virtual clock, in a window too.
//
// A replay plays on a scratch copy of the stored settings
// (StoredSettings::BeginScratch): what it restores and what the run writes
// (a won level, the health) never reach the player's settings. The file
// may restore only the settings the app names (AppOptions::replaySettings),
// each within its range; anything else is refused before the run starts.
//
// The file (JSON):
//
//   {
//     "kind": "replay",
//     "seed": 7,                         the engine-wide random seed
//     "settings": {"level": 3},          stored ints at the start (null: absent)
//     "contentHash": "9a0c...",          16 hex digits, see ContentHash
//     "frames": 300,                     frames the recording ran (0 to 10^12)
//     "stateHashes": [{"frame": 60, "hash": "03f1..."}, ...],
//     "input": {...}                     an input timeline (engine/input/Timeline.h)
//   }
//
// A recording hashes the state at frames 60, 120, 180, ...: the hashes must
// come in that order, and there must be one for every 60 frames the file
// says it ran (frames / 60 of them, rounded down). So a file cannot make a
// replay run longer than what it recorded: 10^12 frames with two hashes is
// refused ("/frames: 1000000000000 frames need 16666666666 state hashes").
//
// The state is hashed at the end of every 60th frame's late step, before
// that frame's deferred destructions: the same point in both runs.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/StateHash.h"
#include "engine/core/World.h"
#include "engine/input/Timeline.h"

namespace engine {

struct ReplayCheck {
    std::int64_t frame = 0;
    std::uint64_t hash = 0;
};

// A stored int that a recording keeps and a replay restores, with the
// values a replay file may give it: from `least` to `most`, or null (absent).
struct ReplaySetting {
    std::string key;
    std::int32_t least = INT32_MIN;
    std::int32_t most = INT32_MAX;
};

struct RecordedRun {
    static constexpr std::int64_t kCheckEvery = 60;  // frames between state hashes

    std::uint64_t seed = 0;
    std::vector<std::pair<std::string, std::optional<std::int32_t>>> settings;
    std::uint64_t contentHash = 0;
    std::int64_t frames = 0;
    std::vector<ReplayCheck> stateHashes;  // by increasing frame
    Timeline input;

    // Text in the format above.
    std::string ToJson() const;
    // nullopt, with "FILE: /json/path: message" in error, when the file is
    // not a replay (a plain input timeline is not one) or its settings name
    // a key `restorable` lacks or a value outside that key's range.
    static std::optional<RecordedRun> Load(const std::filesystem::path& path,
                                           const std::vector<ReplaySetting>& restorable, std::string* error);
};

// A hash of every regular file under dir: the relative paths (with '/'),
// sorted, each followed by its bytes; it changes when a file is added,
// removed, renamed or edited. Reads everything once (about a millisecond for
// the game's content, under a megabyte). 0 for a missing directory.
std::uint64_t ContentHash(const std::filesystem::path& dir);

// The recorder and checker the Application runs while it records or
// replays: a world system that hashes the state every 60 frames.
class ReplaySession final : public WorldSystem {
public:
    // `expected`: the run being replayed, or none when only recording.
    // Restores expected's stored settings (into the shared store: begin a
    // scratch copy first to keep them from the player's), then notes the
    // values of `settings` (stored ints) for the recording. Adds itself to
    // the world; the session must go before the world.
    ReplaySession(World& world, StateHashOptions hashing, const std::vector<ReplaySetting>& settings,
                  std::optional<RecordedRun> expected, std::uint64_t seed, std::uint64_t contentHash);
    ~ReplaySession() override;
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    void AfterLateFrame() override;

    // The run so far as a replay of `frames` frames with this input.
    RecordedRun Recording(std::int64_t frames, const Timeline& input) const;
    // One line on how the replay went after `frames` frames, and whether it
    // stayed on the path; `limited`: the run stopped at a frame or time limit
    // (its own, or one given on the command line), not by itself. Empty
    // when nothing is being replayed.
    std::pair<std::string, bool> Verdict(std::int64_t frames, bool limited) const;

private:
    World& m_world;
    StateHashOptions m_hashing;
    std::optional<RecordedRun> m_expected;
    RecordedRun m_recording;  // seed, settings, content hash and hashes so far
    std::size_t m_next = 0;
    std::size_t m_checked = 0;
    std::optional<ReplayCheck> m_drift;  // the first frame that differed, with the hash found
};

}  // namespace engine
