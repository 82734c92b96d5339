#pragma once
// ProcessPool: runs commands as child processes of this executable, a few at
// a time, and says how each one ended. It knows the commands and the files
// their output goes to, nothing of what the children do.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// One child: `/proc/self/exe ARGS...`.
struct ChildCommand {
    std::vector<std::string> args;  // after the program's name
    // Where the child's standard output and error go (created or truncated).
    std::filesystem::path log;
    // Made, with their parents, before the child starts.
    std::vector<std::filesystem::path> directories;
};

struct ChildResult {
    bool ok = false;  // it started and exited with status 0
    // Why not: "cannot create DIR: ...", "cannot start ...", "exited with
    // status N: ..." or "was killed by signal N: ..." (with the end of the
    // log), or "lost: ..." when it could no longer be waited for.
    std::string error;
};

class ProcessPool {
public:
    // At most `jobs` children at a time (at least one).
    explicit ProcessPool(int jobs) : m_jobs(jobs < 1 ? 1 : jobs) {}

    // Starts the commands in order, keeping `jobs` of them running, and
    // calls finished(index into commands, result) on this thread as each one
    // ends or fails to start, in the order that happens. Returns 0 once every
    // one has been reported.
    //
    // SIGINT, SIGTERM and SIGHUP are held back while it runs (the children
    // get them as usual): the first one to arrive stops it. It then sends
    // SIGTERM to the children still running, waits for them, reports none of
    // them and returns that signal's number, so that the caller can clean
    // up after them before it ends.
    int Run(const std::vector<ChildCommand>& commands,
            const std::function<void(std::size_t, const ChildResult&)>& finished) const;

private:
    int m_jobs;
};

// The last `count` non-empty lines of a file joined by " | ", or "no output":
// the end of a child's log, for a message about it.
std::string LastLines(const std::filesystem::path& file, std::size_t count);
