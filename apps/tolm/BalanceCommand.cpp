#include "apps/tolm/BalanceCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "apps/tolm/BalanceChart.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct LevelRun {
    int level = 0;
    int seed = 0;
    fs::path dir;         // the child's own: data/, report.json, log.txt
    std::string outcome;  // "victory", "defeat", "timeout" or "failed"
    double gameTime = 0;  // game seconds to the end of the run
    int kills = 0;
    int health = 0;
    std::string error;  // why it failed, with the end of its output
};

// "1-10", "3", "1,4,6-8" → the level numbers in order, or an empty list
// (with the reason) when the text is none of these.
std::vector<int> ParseLevels(const std::string& text, std::string& error) {
    std::vector<int> levels;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        int first = 0, last = 0;
        char dash = 0, rest = 0;
        const int read = std::sscanf(part.c_str(), "%d%c%d%c", &first, &dash, &last, &rest);
        if (read == 1)
            last = first;
        else if (read != 3 || dash != '-') {
            error = "expected level numbers such as 1-10 or 1,3,5-7, not '" + text + "'";
            return {};
        }
        if (first < 1 || last < first || last - first > 999) {
            error = "level range '" + part + "' is empty or out of bounds (levels start at 1)";
            return {};
        }
        for (int l = first; l <= last; ++l) levels.push_back(l);
    }
    if (levels.empty()) error = "no levels given";
    return levels;
}

std::string LastLines(const fs::path& file, std::size_t count) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    std::string text;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += (text.empty() ? "" : " | ") + lines[i];
    return text.empty() ? "no output" : text;
}

// Starts one run as a child of this executable; its output goes to log.txt.
// Returns the child's pid, or -1 with run.error set.
pid_t Start(LevelRun& run, double seconds, const fs::path& content) {
    std::error_code ec;
    fs::create_directories(run.dir / "data", ec);
    if (ec) {
        run.error = "cannot create " + (run.dir / "data").string() + ": " + ec.message();
        return -1;
    }
    const std::vector<std::string> args = {"/proc/self/exe",
                                           "--headless",
                                           "--autoplay",
                                           "--level",
                                           std::to_string(run.level),
                                           "--seed",
                                           std::to_string(run.seed),
                                           "--seconds",
                                           std::to_string(seconds),
                                           "--content",
                                           content.string(),
                                           "--data-dir",
                                           (run.dir / "data").string(),
                                           "--report",
                                           (run.dir / "report.json").string()};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const std::string log = (run.dir / "log.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int status = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        run.error = std::string("cannot start /proc/self/exe: ") + std::strerror(status);
        return -1;
    }
    return pid;
}

// Reads what a finished child left: its exit status and its report.
void Finish(LevelRun& run, int waitStatus) {
    run.outcome = "failed";
    if (!WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) != 0) {
        const std::string how = WIFEXITED(waitStatus) ? "exited with status " + std::to_string(WEXITSTATUS(waitStatus))
                                                      : "was killed by signal " + std::to_string(WTERMSIG(waitStatus));
        run.error = how + ": " + LastLines(run.dir / "log.txt", 3);
        return;
    }
    const fs::path file = run.dir / "report.json";
    std::ifstream in(file);
    const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    if (!report.is_object() || !report.contains("outcome") || !report["outcome"].is_string() ||
        !report.value("gameTime", nlohmann::json()).is_number()) {
        run.error = "left no readable report in " + file.string() + ": " + LastLines(run.dir / "log.txt", 3);
        return;
    }
    run.outcome = report["outcome"].get<std::string>();
    run.gameTime = report["gameTime"].get<double>();
    run.kills = report.value("kills", 0);
    run.health = report.value("health", 0);
    if (run.outcome != "victory" && run.outcome != "defeat" && run.outcome != "timeout") {
        run.error = "report " + file.string() + " has the unknown outcome '" + run.outcome + "'";
        run.outcome = "failed";
    }
}

std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct LevelRow {
    int level = 0;
    int runs = 0, victories = 0, defeats = 0, timeouts = 0, failed = 0;
    std::optional<double> winRate;  // of the runs that finished
    std::optional<double> medianWin, worstWin, medianKills, medianDamage;
};

LevelRow Summarise(int level, const std::vector<LevelRun>& runs) {
    LevelRow row;
    row.level = level;
    std::vector<double> wins, kills, damage;
    for (const LevelRun& r : runs) {
        if (r.level != level) continue;
        ++row.runs;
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
        kills.push_back(r.kills);
        damage.push_back(100 - r.health);
    }
    if (row.runs > row.failed) row.winRate = static_cast<double>(row.victories) / (row.runs - row.failed);
    row.medianWin = Median(wins);
    if (!wins.empty()) row.worstWin = *std::max_element(wins.begin(), wins.end());
    row.medianKills = Median(kills);
    row.medianDamage = Median(damage);
    return row;
}

std::string Format(const std::optional<double>& v, const char* format, const char* none = "–") {
    if (!v) return none;
    char text[32];
    std::snprintf(text, sizeof text, format, *v);
    return text;
}

std::string Markdown(const std::vector<LevelRow>& rows, int runs, double seconds) {
    std::string md = "# Balance report\n\nThe autoplay bot on each level, seeds 1–" + std::to_string(runs) +
                     ", at most " + Format(seconds, "%g") +
                     " s of game time a run. Win rate counts the runs that finished; times are game seconds; "
                     "damage taken is 100 − health at the end.\n\n";
    md += "| Level | Runs | Win rate | Median time to win | Worst time to win | Median kills | Median damage taken | "
          "Timeouts | Defeats | Failed |\n";
    md += "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const LevelRow& r : rows) {
        std::optional<double> percent;
        if (r.winRate) percent = *r.winRate * 100;
        md += "| " + std::to_string(r.level) + " | " + std::to_string(r.runs) + " | " + Format(percent, "%.0f %%") +
              " | " + Format(r.medianWin, "%.1f s") + " | " + Format(r.worstWin, "%.1f s") + " | " +
              Format(r.medianKills, "%g") + " | " + Format(r.medianDamage, "%g") + " | " + std::to_string(r.timeouts) +
              " | " + std::to_string(r.defeats) + " | " + std::to_string(r.failed) + " |\n";
    }
    return md;
}

nlohmann::ordered_json OrNull(const std::optional<double>& v) { return v ? nlohmann::ordered_json(*v) : nullptr; }

nlohmann::ordered_json Json(const std::vector<LevelRow>& rows, const std::vector<LevelRun>& runs, int runCount,
                            double seconds) {
    nlohmann::ordered_json out;
    out["runs"] = runCount;
    out["seconds"] = seconds;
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
        level["medianTimeToWin"] = OrNull(r.medianWin);
        level["worstTimeToWin"] = OrNull(r.worstWin);
        level["medianKills"] = OrNull(r.medianKills);
        level["medianDamageTaken"] = OrNull(r.medianDamage);
        level["results"] = nlohmann::ordered_json::array();
        for (const LevelRun& run : runs) {
            if (run.level != r.level) continue;
            nlohmann::ordered_json result;
            result["seed"] = run.seed;
            result["outcome"] = run.outcome;
            if (run.outcome == "failed") {
                result["error"] = run.error;
            } else {
                result["gameTime"] = run.gameTime;
                result["kills"] = run.kills;
                result["damageTaken"] = 100 - run.health;
            }
            level["results"].push_back(std::move(result));
        }
        out["levels"].push_back(std::move(level));
    }
    return out;
}

bool WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "tolm balance: cannot write %s\n", file.c_str());
    return static_cast<bool>(out);
}

class Progress {
public:
    Progress(std::size_t total) : m_total(total), m_terminal(isatty(STDERR_FILENO) == 1) {}

    // A message on its own line, above the bar.
    void Note(const std::string& text) {
        if (m_terminal) std::fprintf(stderr, "\r\033[K");
        std::fprintf(stderr, "%s\n", text.c_str());
        Draw();
    }
    void Done(std::size_t finished) {
        m_finished = finished;
        Draw();
    }
    void LevelDone(const LevelRow& row) {
        if (m_terminal) return;
        std::fprintf(stderr, "tolm balance: level %d: %d runs, %d won, %d defeats, %d timeouts, %d failed\n", row.level,
                     row.runs, row.victories, row.defeats, row.timeouts, row.failed);
    }
    void End() {
        if (m_terminal) std::fprintf(stderr, "\n");
    }

private:
    void Draw() {
        if (!m_terminal) return;
        constexpr int kWidth = 40;
        const int filled = m_total ? static_cast<int>(kWidth * m_finished / m_total) : kWidth;
        std::fprintf(stderr, "\r[%s%s] %zu/%zu runs", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), m_finished, m_total);
        std::fflush(stderr);
    }

    std::size_t m_total;
    std::size_t m_finished = 0;
    bool m_terminal;
};

}  // namespace

BalanceCommand::BalanceCommand(CLI::App& tolm) {
    m_balance = tolm.add_subcommand("balance", "Run the autoplay bot on levels over several seeds and write the "
                                               "balance table (Markdown, JSON) and chart (PNG)");
    m_balance->add_option("--levels", m_levels, "Levels to play, such as 1-10 or 1,3,5-7 (default 1-10)");
    m_balance->add_option("--runs", m_runs, "Runs a level, with seeds 1..N (default 20)")->check(CLI::PositiveNumber);
    m_balance->add_option("--seconds", m_seconds, "Game-time limit of a run in seconds (default 300)")
            ->check(CLI::PositiveNumber);
    m_balance->add_option("--out", m_out, "Write balance.md, balance.json and balance.png in DIR (default balance/)");
    m_balance->add_option("--jobs", m_jobs, "Runs at a time, one process each (default 2)")->check(CLI::PositiveNumber);
}

int BalanceCommand::Run(const fs::path& contentRoot) {
    std::string error;
    const std::vector<int> levels = ParseLevels(m_levels, error);
    if (levels.empty()) {
        std::fprintf(stderr, "tolm balance: --levels: %s\n", error.c_str());
        return 2;
    }
    std::error_code ec;
    const fs::path out = fs::absolute(m_out, ec);
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "tolm balance: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    const fs::path content = fs::absolute(contentRoot, ec);
    const fs::path scratch = fs::temp_directory_path(ec) / ("tolm-balance-" + std::to_string(getpid()));
    fs::remove_all(scratch, ec);

    std::vector<LevelRun> runs;
    for (int level : levels)
        for (int seed = 1; seed <= m_runs; ++seed) {
            LevelRun run;
            run.level = level;
            run.seed = seed;
            run.dir = scratch / (std::to_string(level) + "-" + std::to_string(seed));
            runs.push_back(std::move(run));
        }

    Progress progress(runs.size());
    std::map<pid_t, std::size_t> running;
    std::map<int, int> leftOfLevel;
    for (int level : levels) leftOfLevel[level] += m_runs;
    std::size_t next = 0, finished = 0;
    int failures = 0;
    auto finishRun = [&](LevelRun& run) {
        ++finished;
        if (run.outcome == "failed") {
            ++failures;
            progress.Note("tolm balance: level " + std::to_string(run.level) + " seed " + std::to_string(run.seed) +
                          " failed: " + run.error);
        }
        progress.Done(finished);
        if (--leftOfLevel[run.level] == 0) progress.LevelDone(Summarise(run.level, runs));
    };
    progress.Done(0);
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && static_cast<int>(running.size()) < m_jobs) {
            LevelRun& run = runs[next++];
            const pid_t pid = Start(run, m_seconds, content);
            if (pid < 0) {
                run.outcome = "failed";
                finishRun(run);
            } else {
                running[pid] = next - 1;
            }
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            // No children left to wait for although some were counted running:
            // they cannot report, so they count as failed.
            for (auto& [_, index] : running) {
                runs[index].outcome = "failed";
                runs[index].error = std::string("lost: ") + std::strerror(errno);
                finishRun(runs[index]);
            }
            running.clear();
            continue;
        }
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        LevelRun& run = runs[it->second];
        running.erase(it);
        Finish(run, status);
        finishRun(run);
    }
    progress.End();
    fs::remove_all(scratch, ec);

    std::vector<LevelRow> rows;
    std::vector<balance::ChartLevel> chart;
    for (int level : levels) {
        rows.push_back(Summarise(level, runs));
        chart.push_back({level, rows.back().winRate.value_or(0), rows.back().medianWin});
    }
    bool written = WriteText(out / "balance.md", Markdown(rows, m_runs, m_seconds));
    written = WriteText(out / "balance.json", Json(rows, runs, m_runs, m_seconds).dump(2) + "\n") && written;
    std::string pngError;
    if (!engine::WritePng(out / "balance.png", balance::DrawBalanceChart(chart), true, &pngError)) {
        std::fprintf(stderr, "tolm balance: cannot write %s: %s\n", (out / "balance.png").c_str(), pngError.c_str());
        written = false;
    }
    if (failures > 0) std::fprintf(stderr, "tolm balance: %d of %zu runs failed\n", failures, runs.size());
    std::printf("tolm balance: %zu runs of %zu levels; wrote %s/balance.{md,json,png}\n", runs.size(), levels.size(),
                out.c_str());
    return failures == 0 && written ? 0 : 1;
}
