#pragma once
// The balance report: what each autoplay run of `tolm balance` ended in,
// summed up per level as the rows of balance.md (a Markdown table) and
// balance.json (the same per level, with each run's outcome).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace balance {

// One run: a level played by the bot with one seed, in a child process.
struct LevelRun {
    int level = 0;
    int seed = 0;
    std::filesystem::path dir;  // the child's own, holding the three below
    std::string outcome;        // "victory", "defeat", "timeout" or "failed"
    float gameTime = 0;         // game seconds to the end of the run
    int kills = 0;
    int health = 0;
    std::string error;  // why it failed, with the end of its output

    std::filesystem::path DataDir() const { return dir / "data"; }
    std::filesystem::path ReportFile() const { return dir / "report.json"; }
    std::filesystem::path LogFile() const { return dir / "log.txt"; }
};

// Reads the report a child that exited cleanly left in ReportFile(): its
// outcome, game time, kills and health; a missing, unreadable or unknown
// report, or one of outcome "error", makes the run "failed", with the reason
// in `error`.
void ReadRunReport(LevelRun& run);

// One level's line of the table. The medians and the worst time are of the
// runs that finished (victories alone for the times); none when there are
// no such runs.
struct LevelRow {
    int level = 0;
    int runs = 0, victories = 0, defeats = 0, timeouts = 0, failed = 0;
    std::optional<double> winRate;  // 0..1, of the runs that finished
    std::optional<double> medianWin, worstWin, medianKills, medianDamage;
};

// The row of `level`, from those of `runs` that played it.
LevelRow Summarise(int level, const std::vector<LevelRun>& runs);

// balance.md: a title, what the numbers mean for `runCount` seeds and a
// limit of `seconds` of game time, and the table of `rows`.
std::string MarkdownReport(const std::vector<LevelRow>& rows, int runCount, double seconds);

// balance.json, indented, ending in a newline: the settings, then per row
// its figures and each of its runs (seed, outcome and figures, or error).
std::string JsonReport(const std::vector<LevelRow>& rows, const std::vector<LevelRun>& runs, int runCount,
                       double seconds);

}  // namespace balance
