/*
 * Turns the parsed options into RunSettings and hands the run to PlayLevel. Combinations that
 * contradict each other are refused first, so nothing is stored or started for a usage error. The
 * results come back through a RunReport, from which the closing summary line is printed.
 */
#include "apps/tolm/autoplay/AutoplayCommand.h"

#include <cstdio>

#include "apps/tolm/CliChecks.h"
#include "apps/tolm/Replay.h"
#include "apps/tolm/autoplay/RunReport.h"

namespace autoplay {

AutoplayCommand::AutoplayCommand(CLI::App& tolm) {
    tolm.add_flag("--autoplay", m_autoplay,
                  "Let the bot play one level (pointer input only) until victory, defeat or --seconds of game time");
    m_levelOption = tolm.add_option("--level", m_level, "Store N as the current level first, then play it")
                            ->check(cli_checks::WholeNumber("a whole-number level", 1, kMaxStoredLevel, "1 to 2^20"));
    m_reportOption =
            tolm.add_option("--report", m_report,
                            "Play one level and write its JSON report to FILE ('-' prints it): outcome, counts, "
                            "time, the analytics events of the run");
}

// The option pointers test whether the option was given, not what its value is.
bool AutoplayCommand::Chosen() const { return m_autoplay || *m_levelOption || *m_reportOption; }

int AutoplayCommand::Run(engine::AppOptions options, const GameOptions& game, const std::string& sandbox) const {
    if (!sandbox.empty())
        return cli_checks::UsageError("tolm", "--autoplay, --level and --report play the game, not a sandbox scene");
    if (m_autoplay && !options.inputFile.empty())
        return cli_checks::UsageError("tolm", "--autoplay and --input both give the input: choose one");
    // --level writes the player's stored level; a replay leaves it alone.
    if (*m_levelOption && !options.replayFile.empty())
        return cli_checks::UsageError("tolm", "--level and --replay both give the level to start at: choose one");
    // Only an absent seed is replaced; one given on the command line stays.
    if (m_autoplay && !options.seed) options.seed = 0;
    RunSettings settings;
    settings.autoplay = m_autoplay;
    settings.level = m_level;
    settings.reportFile = m_report;
    settings.game = game;
    settings.gameSeconds = options.seconds;
    // A negative value means no limit. With a window, or with --frames 600, the time stays
    // unlimited; a headless or offscreen run with neither limit gets kDefaultSeconds.
    if (settings.gameSeconds < 0 && options.frames < 0 && (options.headless || options.offscreen))
        settings.gameSeconds = kDefaultSeconds;
    RunReport report;
    const int status = PlayLevel(options, settings, report);
    // With "-" standard output carries the JSON, and a summary line after it would break a reader
    // that parses the whole stream.
    if (m_report != "-" && status == 0)
        std::printf("tolm: level %d, %s after %.2f s of game time (%lld frames), %d kills\n", report.level,
                    report.outcome.c_str(), report.gameTime, static_cast<long long>(report.frames), report.kills);
    return status;
}

}  // namespace autoplay
