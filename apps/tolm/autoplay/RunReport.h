#pragma once
// Run reports: one level played from its start to victory, defeat or a time
// limit, by the autoplay bot or by scripted input, summed up as JSON.
//
//   tolm --headless --autoplay --level 3 --seed 7 --seconds 120 --report -
//
// RunWatcher looks at the world after every frame and keeps the counts;
// PlayLevel runs a whole application around it; ReportJson writes the
// result. Tools that drive the loop themselves (replays) use the watcher
// and ReportJson directly. Main thread only.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/GameBoot.h"

class GameController;

namespace autoplay {

struct RunReport {
    // "victory", "defeat" or "timeout" (the limit came first, or the window
    // was closed); "error" when the run could not start or its content
    // failed to load (then `error` says why and the exit status is 1).
    std::string outcome = "timeout";
    std::string error;         // with outcome "error": why, naming the file and the place
    int level = 0;             // the level played (1-based)
    int storedLevelAfter = 0;  // the stored "level" once the run has ended
    float gameTime = 0;        // game seconds (scaled) from start-up to the end, as the engine keeps them
    std::int64_t frames = 0;
    int kills = 0;           // counted kills (the ones doors take)
    int shots = 0;           // shots the player's gun fired
    int health = 0;          // the player's health at the end
    int doorsOpened = 0;     // the level's doors that opened
    int enemiesSpawned = 0;  // distinct enemies that appeared in the level
    double wallSeconds = 0;  // real seconds the run took, start-up included
    double loopSeconds = 0;  // the part of wallSeconds spent in the frames themselves
    // The analytics service's events written during the run, in file order
    // (an array of objects as the service recorded them).
    nlohmann::ordered_json analytics = nlohmann::ordered_json::array();
    // Sounds started during the run, by content path ({"audio/Shot": 212,
    // ...}), whether or not anything played them; and haptics played, by
    // kind, every kind ({"Success": 1, "LightImpact": 212, ...}; all 0
    // while vibration is off).
    nlohmann::ordered_json sounds = nlohmann::ordered_json::object();
    nlohmann::ordered_json haptics = nlohmann::ordered_json::object();
};

// The report as a JSON object, fields in the order of RunReport (`error`
// only with outcome "error"); gameTime as the shortest decimal that reads
// back as the same float (11.95).
nlohmann::ordered_json ReportJson(const RunReport& report);

// Keeps a run's counts from what the world shows after each frame.
class RunWatcher {
public:
    // Call after every frame of the run. Cost: one pass over the doors and
    // enemies.
    void AfterFrame(engine::World& world);
    // True once the level was won or lost.
    bool Ended() const { return m_report.outcome == "victory" || m_report.outcome == "defeat"; }
    // The counts so far; the run-level fields (storedLevelAfter, gameTime,
    // frames, wallSeconds, analytics) are the caller's to fill.
    const RunReport& Report() const { return m_report; }

private:
    RunReport m_report;
    engine::Ref<GameController> m_game;  // found on first use
    std::set<int> m_enemies;
    float m_lastCooldown = 0;
    bool m_sawPlayer = false;
};

struct RunSettings {
    bool autoplay = false;    // the bot plays (else the input is the options')
    int level = 0;            // stored as the level to play first; 0 keeps the stored one
    double gameSeconds = -1;  // stop after this much game time (−1: no limit)
    std::string reportFile;   // where the JSON goes: "-" standard output, "" nowhere
    GameOptions game;         // the game's start (--no-console)
};

// Plays one level under an application made from `options` (its seconds
// limit is ignored: settings.gameSeconds counts game time instead) and ends
// at victory, defeat, the game-time limit, the frame limit, or a closed
// window, or at the first frame after which the game cannot go on (its
// level did not load). Fills `report` and writes it where the settings say;
// a run that could not start, or whose content failed, is written with
// outcome "error". Returns the exit status: 0 for victory, defeat and
// timeout; 1 when the report file cannot be written (found before anything
// is played), for an error outcome, a failed recording or screenshot, or a
// report that could not be written (each is logged with the file it
// concerns). Once per process: the game's
// singletons and services outlive the application, so a second level is a
// second process (as the tests and the benchmark run it).
int PlayLevel(engine::AppOptions options, const RunSettings& settings, RunReport& report);

}  // namespace autoplay
