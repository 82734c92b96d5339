#pragma once
// --log-level and --quiet: how much of the log reaches stderr.
//
//   --log-level error|warning|info|debug   the least kind shown
//   --quiet                                the same as --log-level error
//
// Without either, a game run (window, headless, offscreen, autoplay,
// replay, sandbox) shows warnings and worse, and a tool (prefs, events,
// balance, --check-content and any other subcommand) info and worse. Only
// log lines are thinned: what a command prints as its result (a report, a
// list, a summary) is printed whatever the level, and the tweak console's
// log page lists every message. Both options go anywhere on the line, after
// a subcommand too; given together they are a usage error.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"

class LogOptions {
public:
    // Adds the two options to `tolm` and to every subcommand it has by
    // now, at any depth: make it after the subcommands.
    explicit LogOptions(CLI::App& tolm);

    // Sets the log's stderr level from the command line, or to `fallback`
    // when it gave none. Call once the line is parsed.
    void Apply(engine::LogKind fallback) const;

    // What passes the level given on this command line to a child run of
    // the executable ({"--log-level", "debug"} or {"--quiet"}); nothing when
    // none was given, so the child keeps its own default.
    std::vector<std::string> ForChild() const;

private:
    void AddTo(CLI::App& app);

    std::string m_level;  // as given, empty when not
    bool m_quiet = false;
};
