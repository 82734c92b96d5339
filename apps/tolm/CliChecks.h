#pragma once

// Checks for the command line's values, and the one way a usage error is
// told. Each check refuses what it cannot use and says, in words, what it
// expected and what it got; CLI11 puts the option's name in front
// ("--frames: expected ...").

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/storage/Files.h"

namespace cli_checks {

// The exit status of every usage error.
constexpr int kUsageStatus = 2;

// A usage error's line: "COMMAND: MESSAGE; see COMMAND --help", where
// `command` is the program and subcommand that refused ("tolm", "tolm balance").
inline std::string UsageText(const std::string& command, const std::string& message) {
    return command + ": " + message + "; see " + command + " --help\n";
}

// Reports a usage error found after parsing (options that do not go
// together, a value only the command can judge) on standard error; returns
// kUsageStatus.
inline int UsageError(const std::string& command, const std::string& message) {
    std::fputs(UsageText(command, message).c_str(), stderr);
    return kUsageStatus;
}

// A whole number from `min` to `max`, written out in digits (no sign, no
// exponent). `expected` says it in words, for the message ("a whole number
// of frames"), `range` the bounds ("0 to 10^12").
inline CLI::Validator WholeNumber(std::string expected, unsigned long long min, unsigned long long max,
                                  std::string range) {
    return CLI::Validator(
            [=](const std::string& text) -> std::string {
                unsigned long long value = 0;
                const char* end = text.data() + text.size();
                const auto [stop, error] = std::from_chars(text.data(), end, value);
                if (text.empty() || error != std::errc{} || stop != end || value < min || value > max)
                    return "expected " + expected + " from " + range + ", got '" + text + "'";
                return {};
            },
            "", "WholeNumber");
}

// A finite number from `min` to `max`, zero refused unless `zeroAllowed`.
// `expected` says it in words ("a number of seconds from 0 to 10^9").
inline CLI::Validator Number(std::string expected, double min, double max, bool zeroAllowed) {
    return CLI::Validator(
            [=](const std::string& text) -> std::string {
                char* stop = nullptr;
                const double value = text.empty() ? NAN : std::strtod(text.c_str(), &stop);
                if (text.empty() || *stop != '\0' || !std::isfinite(value) || value < min || value > max ||
                    (value == 0 && !zeroAllowed))
                    return "expected " + expected + ", got '" + text + "'";
                return {};
            },
            "", "Number");
}

// Text that is not empty; `what` names what it should be ("a directory").
inline CLI::Validator NotEmpty(std::string what) {
    return CLI::Validator(
            [=](const std::string& text) -> std::string {
                return text.empty() ? "expected " + what + ", got ''" : std::string();
            },
            "", "NotEmpty");
}

// Makes `dir`, given with --data-dir, the data directory, creating it. A
// directory that cannot be created or used is one line on stderr naming it,
// after `command` ("tolm", "tolm prefs"), and false: the caller exits with 1.
inline bool UseDataDirectory(const std::string& dir, const char* command) {
    std::string why;
    if (engine::Files::PersistentDataDirectory(dir, &why)) return true;
    std::fprintf(stderr, "%s: --data-dir: %s\n", command, why.c_str());
    return false;
}

}  // namespace cli_checks
