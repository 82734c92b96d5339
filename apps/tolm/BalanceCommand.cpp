/*
 * Plays levels with the autoplay bot in child processes and turns what they leave into a table, a
 * JSON file and a chart. Run settles the level list first, from --levels or by booting the game
 * once, then builds two parallel vectors, one LevelRun and one ChildCommand for each level and
 * seed. As a child ends, the pool's callback fills in the LevelRun of the same index, and
 * Summarise later folds the runs into one row per level for the writers. The children work under a
 * scratch directory named by this process's pid, so any return after that directory is in use has
 * to remove it first.
 */
#include "apps/tolm/BalanceCommand.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "apps/tolm/BalanceChart.h"
#include "apps/tolm/BalanceReport.h"
#include "apps/tolm/CliChecks.h"
#include "apps/tolm/ProcessPool.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/storage/Files.h"
#include "game/GameBoot.h"
#include "tools/levels/LevelManager.h"

namespace {

namespace fs = std::filesystem;
using balance::LevelRow;
using balance::LevelRun;

// The highest level --levels takes.
constexpr int kMaxLevel = 1000;

// "7" → 7; 0 when the text is not a level number from 1 to kMaxLevel.
int ParseLevel(const std::string& text) {
    int level = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, level);
    // from_chars stops at the first character it cannot use, so stop must have reached the end:
    // "7x" and the "2-3" left over from "1-2-3" are refused. A number too large for an int comes
    // back as an error, not as a wrapped value.
    if (text.empty() || error != std::errc{} || stop != end || level < 1 || level > kMaxLevel) return 0;
    return level;
}

// "1-10", "3", "1,4,6-8" → the level numbers in order, or an empty list
// (with the reason) when the text is none of these or names a level twice
// (its runs would share their data directories).
std::vector<int> ParseLevels(const std::string& text, std::string& error) {
    std::vector<int> levels;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const std::size_t dash = part.find('-');
        const int first = ParseLevel(part.substr(0, dash));
        // Without a dash, find gives npos, so the substr above takes the whole part and "3"
        // becomes the range 3 to 3; "5-7" gives 5 and 7.
        const int last = dash == std::string::npos ? first : ParseLevel(part.substr(dash + 1));
        // Zero can mark a failed parse because levels start at 1. The empty part in "1,,3" and the
        // missing start in "-5" both parse to 0 and end up here, as does a downward range such as
        // 7-5.
        if (!first || !last || last < first) {
            error = "expected levels from 1 to " + std::to_string(kMaxLevel) +
                    " such as 1-10 or 1,3,5-7 (a range upwards), not '" + text + "'";
            return {};
        }
        for (int l = first; l <= last; ++l) {
            // Overlapping ranges count as repeats too: "1-3,2" is refused when the second part
            // reaches 2. Since repeats never get in, the list holds at most kMaxLevel entries and
            // a linear search is enough.
            if (std::find(levels.begin(), levels.end(), l) != levels.end()) {
                error = "expected each level once, but '" + text + "' names level " + std::to_string(l) + " twice";
                return {};
            }
            levels.push_back(l);
        }
    }
    // Only an empty text reaches this with no levels, because any part that was read has either
    // added a level or returned above.
    if (levels.empty()) error = "no levels given";
    return levels;
}

// How many levels the game under `content` plays before its sequence starts
// over: the records of the first scene's level manager's sequence. 0 when
// it cannot tell (no level manager, or a sequence without a fixed list).
// Boots the game once with `dataDir` as the data directory, so that the
// user's stored settings and records stay as they are; of what the boot
// logs, only warnings and errors are shown.
int SequenceLevels(const fs::path& content, const fs::path& dataDir) {
    using namespace PellkinTools::LevelManager;
    engine::Files::PersistentDataDirectory(dataDir);
    int count = 0;
    // Declared outside the capture's block so that the entries outlive it: they are copied while
    // the capture exists and written once it is gone, when Write goes to the normal log again.
    std::vector<engine::LogCapture::Entry> problems;
    {
        engine::LogCapture log;
        {
            // The game has a block of its own inside the capture's, so messages from its shutdown
            // are captured before the entries are read. The sequence belongs to the game, which is
            // why only the count leaves this block.
            HeadlessGame game(content, 1.0 / 60);
            const LevelManager* manager = game.World().FindFirst<LevelManager>();
            LevelSequence* sequence = manager ? manager->LevelSequence() : nullptr;
            // A dynamic_cast of a null pointer gives null, so a missing manager or sequence needs
            // no check here and leaves count at 0, as does a sequence of another type.
            if (const auto* loop = dynamic_cast<const LevelSequenceByLoop*>(sequence)) count = loop->NbLevels();
            if (const auto* hub = dynamic_cast<const LevelSequenceByLoopAndHub*>(sequence)) count = hub->NbLevels();
        }
        for (const engine::LogCapture::Entry& entry : log.Entries())
            if (entry.kind != engine::LogKind::Info) problems.push_back(entry);
    }
    for (const engine::LogCapture::Entry& entry : problems) engine::Log::Write(entry.kind, entry.text);
    return count;
}

// Where a balance run keeps its children's directories: one directory per
// run, named by its pid, under one per user.
fs::path ScratchParent(std::error_code& ec) {
    return fs::temp_directory_path(ec) / ("tolm-balance-" + std::to_string(getuid()));
}

// Removes what runs killed before they could clean up (kill -9) left: the
// directories whose pid no longer names a process.
void RemoveLeftovers(const fs::path& parent) {
    std::error_code ec;
    // If the parent does not exist yet, the iterator made with an error code is already at its end
    // and the loop does nothing.
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        int pid = 0;
        const auto [stop, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // Only names that are a positive number from end to end are taken as pids. Zero and
        // negative values must not reach kill, which reads them as process groups.
        if (error != std::errc{} || stop != name.data() + name.size() || pid <= 0) continue;
        // Signal 0 delivers nothing and only asks whether the process exists. The errno test
        // matters because kill also fails with EPERM for a live process of another user, whose
        // directory must stay.
        if (kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}

// The bar and the per-level lines are notes, shown at the info level and
// below; a failed run is always told.
class Progress {
public:
    Progress(std::size_t total)
        : m_total(total),
          m_shown(engine::Log::StderrLevel() <= engine::LogKind::Info),
          m_terminal(m_shown && isatty(STDERR_FILENO) == 1) {}

    // A message on its own line, above the bar.
    void Note(const std::string& text) {
        // The carriage return and the erase sequence wipe the bar, so the message takes its line
        // and Draw puts the bar back on the next one.
        if (m_terminal) std::fprintf(stderr, "\r\033[K");
        std::fprintf(stderr, "%s\n", text.c_str());
        Draw();
    }
    void Done(std::size_t finished) {
        m_finished = finished;
        Draw();
    }
    void LevelDone(const LevelRow& row) {
        if (m_terminal || !m_shown) return;
        std::fprintf(stderr, "tolm balance: level %d: %d runs, %d won, %d defeats, %d timeouts, %d failed\n", row.level,
                     row.runs, row.victories, row.defeats, row.timeouts, row.failed);
    }
    void End() {
        // Draw leaves the cursor at the end of the bar, so this line break keeps later messages
        // off it.
        if (m_terminal) std::fprintf(stderr, "\n");
    }

private:
    void Draw() {
        if (!m_terminal) return;
        constexpr int kWidth = 40;
        // Multiplying before dividing keeps the integer division useful: 5 of 20 runs give 40 * 5
        // / 20 = 10 marks, where 5 / 20 alone would be 0. With no runs at all the bar is full and
        // nothing is divided by zero.
        const int filled = m_total ? static_cast<int>(kWidth * m_finished / m_total) : kWidth;
        std::fprintf(stderr, "\r[%s%s] %zu/%zu runs", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), m_finished, m_total);
        std::fflush(stderr);
    }

    std::size_t m_total;
    std::size_t m_finished = 0;
    // Must stay declared before m_terminal, whose initialiser reads it; members are initialised in
    // declaration order.
    bool m_shown;
    bool m_terminal;
};

}  // namespace

// CLI11 keeps references to the members and writes to them while parsing, so this object has to
// stay where it is until parsing is over. A member whose option is absent keeps the default from
// the header.
BalanceCommand::BalanceCommand(CLI::App& tolm) {
    m_balance = tolm.add_subcommand("balance", "Run the autoplay bot on levels over several seeds and write the "
                                               "balance table (Markdown, JSON) and chart (PNG)");
    // The option is kept so that Run can ask whether --levels was given, instead of guessing from
    // an empty m_levels.
    m_levelsOption = m_balance->add_option(
            "--levels", m_levels, "Levels to play, such as 1-10 or 1,3,5-7 (default: every level of the sequence)");
    m_balance->add_option("--runs", m_runs, "Runs a level, with seeds 1..N (default 20)")
            ->check(cli_checks::WholeNumber("a whole number of runs", 1, 10000, "1 to 10000"));
    m_balance->add_option("--seconds", m_seconds, "Game-time limit of a run in seconds (default 300)")
            ->check(cli_checks::Number("a number of seconds above 0, up to 10^9", 0, 1e9, false));
    m_balance->add_option("--out", m_out, "Write balance.md, balance.json and balance.png in DIR (default balance/)");
    m_balance->add_option("--jobs", m_jobs, "Runs at a time, one process each (default 2)")
            ->check(cli_checks::WholeNumber("a whole number of processes", 1, 64, "1 to 64"));
    m_balance->add_option("--content", m_content, "Play the content in DIR (default: tolm's --content)")
            ->check(CLI::ExistingDirectory);
}

int BalanceCommand::Run(const fs::path& contentRoot, const std::vector<std::string>& logArguments) {
    std::string error;
    std::vector<int> levels;
    if (*m_levelsOption) {
        levels = ParseLevels(m_levels, error);
        if (levels.empty()) return cli_checks::UsageError("tolm balance", "--levels: " + error);
    }
    std::error_code ec;
    // Absolute, so that the path handed to the children does not depend on the directory they
    // start in.
    const fs::path content = fs::absolute(m_content.empty() ? contentRoot : fs::path(m_content), ec);
    const fs::path parent = ScratchParent(ec);
    RemoveLeftovers(parent);
    const fs::path scratch = parent / std::to_string(getpid());
    // RemoveLeftovers spares a directory bearing our own pid, since that pid is alive. If one
    // exists, an earlier process with the same number left it, and it has to go before this run
    // uses the name.
    fs::remove_all(scratch, ec);
    if (!*m_levelsOption) {
        const int count = SequenceLevels(content, scratch / "sequence");
        if (count < 1) {
            fs::remove_all(scratch, ec);
            std::fprintf(stderr, "tolm balance: cannot tell the levels of the sequence in %s; give --levels\n",
                         content.c_str());
            return 1;
        }
        // A sequence longer than kMaxLevel is played only up to that level, the same limit that
        // --levels has.
        for (int level = 1; level <= std::min(count, kMaxLevel); ++level) levels.push_back(level);
    }
    const fs::path out = fs::absolute(m_out, ec);
    // Done before any run starts, so that an unusable --out is found before time is spent playing.
    // The call sets ec afresh, so the test below sees its result alone.
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "tolm balance: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        // Has to follow the message, because it overwrites the ec that the message reads.
        fs::remove_all(scratch, ec);
        return 1;
    }

    std::vector<LevelRun> runs;
    std::vector<ChildCommand> commands;
    // runs and commands grow in step, so one index names the same level and seed in both; the
    // callback below depends on that.
    for (int level : levels)
        for (int seed = 1; seed <= m_runs; ++seed) {
            LevelRun run;
            run.level = level;
            run.seed = seed;
            // The dash keeps the names apart: level 1 with seed 12 is "1-12", level 11 with seed 2
            // is "11-2".
            run.dir = scratch / (std::to_string(level) + "-" + std::to_string(seed));
            std::vector<std::string> arguments = {"--headless", "--autoplay",
                                                  "--level",    std::to_string(level),
                                                  "--seed",     std::to_string(seed),
                                                  "--seconds",  std::to_string(m_seconds),
                                                  "--content",  content.string(),
                                                  "--data-dir", run.DataDir().string(),
                                                  "--report",   run.ReportFile().string()};
            arguments.insert(arguments.end(), logArguments.begin(), logArguments.end());
            // The paths are taken from run here, before the line below moves it away.
            commands.push_back({std::move(arguments), run.LogFile(), {run.DataDir()}});
            runs.push_back(std::move(run));
        }

    Progress progress(runs.size());
    // Runs still to end for each level. With several jobs, runs of neighbouring levels can end
    // interleaved, so a level is complete when its own count reaches 0, not when the next level
    // begins.
    std::map<int, int> leftOfLevel;
    for (int level : levels) leftOfLevel[level] += m_runs;
    std::size_t finished = 0;
    int failures = 0;
    progress.Done(0);
    const int stoppedBy = ProcessPool(m_jobs).Run(commands, [&](std::size_t index, const ChildResult& result) {
        LevelRun& run = runs[index];
        if (result.ok) {
            balance::ReadRunReport(run);
        } else {
            run.outcome = "failed";
            run.error = result.error;
        }
        ++finished;
        // Tests the outcome and not result.ok, because ReadRunReport can also fail a run whose
        // child exited cleanly.
        if (run.outcome == "failed") {
            ++failures;
            progress.Note("tolm balance: level " + std::to_string(run.level) + " seed " + std::to_string(run.seed) +
                          " failed: " + run.error);
        }
        progress.Done(finished);
        if (--leftOfLevel[run.level] == 0) progress.LevelDone(balance::Summarise(run.level, runs));
    });
    progress.End();
    // By now each report has been read into runs, with the log's last lines copied into error
    // where a report was unreadable, so the rest needs nothing from the scratch directory.
    fs::remove_all(scratch, ec);
    if (stoppedBy) {
        // Its children are stopped and their directories gone; a partial
        // table would pass for the whole one, so none is written.
        std::fprintf(stderr, "tolm balance: stopped by signal %d (%s) after %zu of %zu runs; nothing written\n",
                     stoppedBy, strsignal(stoppedBy), finished, runs.size());
        return 128 + stoppedBy;
    }

    std::vector<LevelRow> rows;
    std::vector<balance::ChartLevel> chart;
    for (int level : levels) {
        rows.push_back(balance::Summarise(level, runs));
        // A level whose runs all failed has no win rate and is drawn as a bar of zero, like one
        // that was played and never won.
        chart.push_back({level, rows.back().winRate.value_or(0), rows.back().medianWin});
    }
    // Each file replaces the last run's atomically; only those written are
    // reported as written.
    std::vector<std::string> written;
    // why has to be a reference. Arguments may be evaluated in any order, so a copy could be taken
    // before the writing call beside it has stored its reason; the reference is read only once
    // that call has returned.
    auto write = [&](const char* name, bool ok, const std::string& why) {
        if (ok)
            written.push_back(name);
        else
            std::fprintf(stderr, "tolm balance: %s\n", why.c_str());
    };
    std::string why;
    write("balance.md",
          engine::Files::WriteTextAtomic(out / "balance.md", balance::MarkdownReport(rows, m_runs, m_seconds), &why),
          why);
    write("balance.json",
          engine::Files::WriteTextAtomic(out / "balance.json", balance::JsonReport(rows, runs, m_runs, m_seconds),
                                         &why),
          why);
    write("balance.png", engine::WritePng(out / "balance.png", balance::DrawBalanceChart(chart), true, &why), why);
    if (failures > 0) std::fprintf(stderr, "tolm balance: %d of %zu runs failed\n", failures, runs.size());
    std::printf("tolm balance: %zu runs of %zu levels", runs.size(), levels.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        std::printf("%s%s", i == 0 ? "; wrote " : ", ", (out / written[i]).c_str());
    std::printf("\n");
    // The 3 is the number of write calls above and has to change with them.
    return failures == 0 && written.size() == 3 ? 0 : 1;
}
