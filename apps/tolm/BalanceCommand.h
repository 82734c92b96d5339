#pragma once
// `tolm balance`: how hard each level is for the autoplay bot, over several
// seeds, as a table and a chart.
//
//   tolm balance [--levels 1-12] [--runs 20] [--seconds T] [--out DIR] [--jobs N] [--content DIR]
//
// Without --levels it plays every level of the content's sequence once
// through (the records of the first scene's level manager).
//
// Every run (level × seed 1..runs) is a child process of this executable,
// headless, with its own temporary data directory and a JSON report file;
// --jobs of them at a time (default 2). A --log-level or --quiet given to
// balance is given to every run; without one the runs log at the game's
// default (warnings and worse) into their output. While it works a progress bar is
// drawn on stderr when that is a terminal, else one line is printed per
// finished level (neither at --log-level warning or error). It writes DIR/balance.md (the table), DIR/balance.json
// (the same per level with each run's outcome) and DIR/balance.png (the
// chart). A child that exits non-zero, or leaves no readable report, is
// reported on stderr with the end of its output and counted as failed.
//
// The children's directories live under TMPDIR/tolm-balance-UID/PID and go
// when it ends. SIGINT, SIGTERM or SIGHUP stop it: its children are stopped,
// their directories removed, nothing is written, and it exits with 128 + the
// signal. What a run killed outright (kill -9) leaves behind, the next run
// removes: the directories whose pid no longer names a process.
//
// Exit status: 0 all runs finished and the files were written; 1 some run
// failed or a file could not be written (the rest is still written); 2 bad
// arguments; 128 + N stopped by signal N.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

class BalanceCommand {
public:
    explicit BalanceCommand(CLI::App& tolm);

    bool Chosen() const { return m_balance->parsed(); }
    // Runs it over the content under its own --content, else under
    // `content` (the content of the main command line; passed on to the
    // children), passing `logArguments` (the log level given to balance, if
    // any) to every run; returns the exit status. Blocks until every run is
    // done or a stop signal came.
    int Run(const std::filesystem::path& content, const std::vector<std::string>& logArguments);

private:
    CLI::App* m_balance = nullptr;
    std::string m_levels;
    CLI::Option* m_levelsOption = nullptr;  // not given: every level of the sequence
    std::string m_content;
    int m_runs = 20;
    double m_seconds = 300;
    std::string m_out = "balance";
    int m_jobs = 2;
};
