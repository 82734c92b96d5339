/*
 * Turns the reports of finished children into figures and writes those out. ReadRunReport fills in
 * one LevelRun, Summarise folds a level's runs into a LevelRow, and MarkdownReport and JsonReport
 * print the rows. The outcome string steers it all: a "failed" run is counted but kept out of the
 * rates and medians. A figure with no runs behind it stays an empty optional to the end, where it
 * becomes a dash in the table and null in the JSON.
 */
#include "apps/tolm/BalanceReport.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "apps/tolm/ProcessPool.h"
#include "engine/math/Scalar.h"
#include "engine/storage/Files.h"

namespace balance {
namespace {

// Takes a copy because it sorts. An even count averages the middle two: 10, 20, 30, 40 gives 25.
std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The format must consume exactly one double; text beyond 31 characters is cut off.
std::string Format(const std::optional<double>& v, const char* format, const char* none = "–") {
    if (!v) return none;
    char text[32];
    std::snprintf(text, sizeof text, format, *v);
    return text;
}

nlohmann::ordered_json OrNull(const std::optional<double>& v) { return v ? nlohmann::ordered_json(*v) : nullptr; }

// Game seconds are floats in the engine: a time is written as the float's
// shortest decimal (11.95), a median of two as the float nearest to it.
nlohmann::ordered_json Seconds(float v) { return engine::ShortestDecimal(v); }
nlohmann::ordered_json SecondsOrNull(const std::optional<double>& v) {
    return v ? Seconds(static_cast<float>(*v)) : nullptr;
}

}  // namespace

void ReadRunReport(LevelRun& run) {
    // Set first, so that the early return for an unreadable report already leaves a failed run.
    run.outcome = "failed";
    const std::filesystem::path file = run.ReportFile();
    std::string unread;  // a missing or unreadable report is named below
    const std::optional<std::string> text = engine::Files::Read(file, unread);
    // With exceptions off, broken JSON parses to a discarded value that is not an object, so it
    // takes the same path as a missing file.
    const nlohmann::json report = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    // The order counts: value() throws on anything but an object, and a const object must not be
    // indexed with a key it lacks. A missing gameTime becomes null, which is not a number.
    if (!report.is_object() || !report.contains("outcome") || !report["outcome"].is_string() ||
        !report.value("gameTime", nlohmann::json()).is_number()) {
        run.error = "left no readable report in " + file.string() + ": " + LastLines(run.LogFile(), 3);
        return;
    }
    run.outcome = report["outcome"].get<std::string>();
    if (run.outcome == "error") {
        // Renamed so that the code further on has a single word for failure to test.
        run.outcome = "failed";
        run.error = report.value("error", "the run reported an error without saying why");
        return;
    }
    run.gameTime = report["gameTime"].get<float>();
    // Kills and health are optional in a report and count as 0 when absent, unlike gameTime, which
    // was checked above.
    run.kills = report.value("kills", 0);
    run.health = report.value("health", 0);
    if (run.outcome != "victory" && run.outcome != "defeat" && run.outcome != "timeout") {
        // Built before the outcome is overwritten, since the message quotes it. Turning unknown
        // words into "failed" means Summarise meets only the outcomes it counts.
        run.error = "report " + file.string() + " has the unknown outcome '" + run.outcome + "'";
        run.outcome = "failed";
    }
}

LevelRow Summarise(int level, const std::vector<LevelRun>& runs) {
    LevelRow row;
    row.level = level;
    std::vector<double> wins, kills, damage;
    for (const LevelRun& r : runs) {
        if (r.level != level) continue;
        ++row.runs;
        // Leaves before the figures are collected, as those of a failed run may be mere defaults.
        if (r.outcome == "failed") {
            ++row.failed;
            continue;
        }
        if (r.outcome == "victory") {
            ++row.victories;
            wins.push_back(r.gameTime);
        }
        if (r.outcome == "defeat") ++row.defeats;
        if (r.outcome == "timeout") ++row.timeouts;
        // Defeats and timeouts count here as well, so these medians cover each finished run, while
        // wins holds victories alone.
        kills.push_back(r.kills);
        damage.push_back(100 - r.health);
    }
    // With 20 runs, 2 failed and 9 won, this is 9 / 18 = 0.5. If all failed, the rate stays empty
    // and nothing is divided by zero.
    if (row.runs > row.failed) row.winRate = static_cast<double>(row.victories) / (row.runs - row.failed);
    row.medianWin = Median(wins);
    // The check is needed because max_element of an empty range gives end(), which must not be
    // dereferenced.
    if (!wins.empty()) row.worstWin = *std::max_element(wins.begin(), wins.end());
    row.medianKills = Median(kills);
    row.medianDamage = Median(damage);
    return row;
}

std::string MarkdownReport(const std::vector<LevelRow>& rows, int runCount, double seconds) {
    std::string md = "# Balance report\n\nThe autoplay bot on each level, seeds 1–" + std::to_string(runCount) +
                     ", at most " + Format(seconds, "%g") +
                     " s of game time a run. Win rate counts the runs that finished; times are game seconds; "
                     "damage taken is 100 − health at the end.\n\n";
    md += "| Level | Runs | Win rate | Median time to win | Worst time to win | Median kills | Median damage taken | "
          "Timeouts | Defeats | Failed |\n";
    md += "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const LevelRow& r : rows) {
        // Stays empty along with the rate, so Format prints the dash; a rate of 0.85 becomes "85
        // %".
        std::optional<double> percent;
        if (r.winRate) percent = *r.winRate * 100;
        md += "| " + std::to_string(r.level) + " | " + std::to_string(r.runs) + " | " + Format(percent, "%.0f %%") +
              " | " + Format(r.medianWin, "%.1f s") + " | " + Format(r.worstWin, "%.1f s") + " | " +
              Format(r.medianKills, "%g") + " | " + Format(r.medianDamage, "%g") + " | " + std::to_string(r.timeouts) +
              " | " + std::to_string(r.defeats) + " | " + std::to_string(r.failed) + " |\n";
    }
    return md;
}

std::string JsonReport(const std::vector<LevelRow>& rows, const std::vector<LevelRun>& runs, int runCount,
                       double seconds) {
    // The ordered type keeps keys as inserted, so the order of the assignments below is the order
    // in the file.
    nlohmann::ordered_json out;
    out["runs"] = runCount;
    out["seconds"] = seconds;
    // Made an array explicitly, so that no rows give [] and not null; results below is treated the
    // same way.
    out["levels"] = nlohmann::ordered_json::array();
    for (const LevelRow& r : rows) {
        nlohmann::ordered_json level;
        level["level"] = r.level;
        level["runs"] = r.runs;
        level["victories"] = r.victories;
        level["defeats"] = r.defeats;
        level["timeouts"] = r.timeouts;
        level["failed"] = r.failed;
        level["winRate"] = OrNull(r.winRate);
        level["medianTimeToWin"] = SecondsOrNull(r.medianWin);
        level["worstTimeToWin"] = SecondsOrNull(r.worstWin);
        level["medianKills"] = OrNull(r.medianKills);
        level["medianDamageTaken"] = OrNull(r.medianDamage);
        level["results"] = nlohmann::ordered_json::array();
        for (const LevelRun& run : runs) {
            if (run.level != r.level) continue;
            nlohmann::ordered_json result;
            result["seed"] = run.seed;
            result["outcome"] = run.outcome;
            // A failed run gets its reason in place of figures, so a reader must look at outcome
            // before expecting gameTime.
            if (run.outcome == "failed") {
                result["error"] = run.error;
            } else {
                result["gameTime"] = Seconds(run.gameTime);
                result["kills"] = run.kills;
                result["damageTaken"] = 100 - run.health;
            }
            level["results"].push_back(std::move(result));
        }
        out["levels"].push_back(std::move(level));
    }
    return out.dump(2) + "\n";
}

}  // namespace balance
