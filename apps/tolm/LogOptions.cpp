/*
 * Adds the log options throughout the command tree and turns what was given into a stderr level or
 * into arguments for a child run. Every copy of an option writes the same two members, so Apply
 * and ForChild need not know where on the line it stood. Both are meant for after parsing, when at
 * most one of the members is set.
 */
#include "apps/tolm/LogOptions.h"

#include <optional>
#include <string_view>

namespace {

struct Level {
    std::string_view name;
    engine::LogKind least;
};
constexpr Level kLevels[] = {{"error", engine::LogKind::Error},
                             {"warning", engine::LogKind::Warning},
                             {"info", engine::LogKind::Info},
                             {"debug", engine::LogKind::Debug}};

// Serves both the validator and Apply, so a name that passes parsing also has a level.
std::optional<engine::LogKind> LevelNamed(std::string_view name) {
    for (const Level& level : kLevels)
        if (level.name == name) return level.least;
    return std::nullopt;
}

}  // namespace

LogOptions::LogOptions(CLI::App& tolm) {
    AddTo(tolm);
    // Checked once the whole line is read: the two may sit on different
    // (sub)commands.
    tolm.parse_complete_callback([this] {
        if (m_quiet && !m_level.empty())
            throw CLI::ValidationError("--quiet and --log-level", "both say how much to log: give one");
    });
}

void LogOptions::AddTo(CLI::App& app) {
    app.add_option("--log-level", m_level,
                   "Show log lines of this kind and worse on stderr: error, warning, info or debug (default "
                   "warning for the game, info for the tools)")
            ->type_name("LEVEL")
            ->check(CLI::Validator(
                    [](const std::string& text) -> std::string {
                        // For CLI11 an empty string means the value is accepted; other text is the
                        // error shown.
                        return LevelNamed(text) ? std::string()
                                                : "expected error, warning, info or debug, got '" + text + "'";
                    },
                    "", "LogLevel"));
    app.add_flag("--quiet", m_quiet, "Show only errors on stderr (--log-level error); results are printed as ever");
    // An empty filter yields all subcommands, not just the parsed ones.
    for (CLI::App* sub : app.get_subcommands({})) AddTo(*sub);
}

void LogOptions::Apply(engine::LogKind fallback) const {
    if (m_quiet)
        engine::Log::StderrLevel(engine::LogKind::Error);
    else
        engine::Log::StderrLevel(LevelNamed(m_level).value_or(fallback));
}

std::vector<std::string> LogOptions::ForChild() const {
    if (m_quiet) return {"--quiet"};
    if (!m_level.empty()) return {"--log-level", m_level};
    return {};
}
