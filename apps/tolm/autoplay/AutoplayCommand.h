#pragma once
// The command line's autoplay and report options:
//
//   --autoplay       the bot plays (AutoplayBot)
//   --level N        store N as the level to play before the game starts
//                    (not with --replay, which leaves the stored level alone)
//   --report FILE    write the run's JSON report to FILE ("-": standard output)
//
// Any of them turns the run into one level played to its end: victory,
// defeat, or --seconds S of game time (scaled, as the report's gameTime
// counts it; plain runs count --seconds in unscaled time, which is the same
// unless something changes the time scale), or --frames N. A headless run
// given neither limit stops after kDefaultSeconds of game time, so that a
// stuck level cannot hang a script. --input FILE plays the level from a
// timeline instead of the bot. With --autoplay and no --seed the seed is 0.

#include <CLI/CLI.hpp>
#include <string>

#include "engine/app/Application.h"
#include "game/GameBoot.h"

namespace autoplay {

class AutoplayCommand {
public:
    static constexpr double kDefaultSeconds = 300;

    // Adds the options to the application's command line.
    explicit AutoplayCommand(CLI::App& tolm);

    // True when the command line gave --autoplay, --level or --report.
    bool Chosen() const;
    // Plays the level with `options` and `game` (as main built them from
    // the rest of the command line); `sandbox` is the --sandbox name, if
    // any. Returns the exit status: 0 for every outcome, 1 for a failed
    // start or report, 2 for options that do not go together.
    int Run(engine::AppOptions options, const GameOptions& game, const std::string& sandbox) const;

private:
    bool m_autoplay = false;
    int m_level = 0;
    std::string m_report;
    CLI::Option* m_levelOption = nullptr;
    CLI::Option* m_reportOption = nullptr;
};

}  // namespace autoplay
