/*
 * Registers the `events` sub-command and, when run, merges the event records of the chosen
 * services into one ordered listing. The constructor binds the command-line values to members,
 * which Run reads once parsing is done. Run settles the data directory and rejects unknown names
 * first, then reads each chosen record, turns its events into text held beside a sort key, sorts
 * the lot and prints it. Notes go to stderr, so stdout carries event lines alone.
 */
#include "apps/tolm/EventsCommand.h"

#include <algorithm>
#include <cstdio>

#include "apps/tolm/CliChecks.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/AttributionService.h"
#include "engine/services/EventFile.h"
#include "engine/services/SocialService.h"
#include "engine/storage/Files.h"

namespace {

struct Service {
    const char* name;
    std::string_view file;
};
constexpr Service kServices[] = {
        {"analytics", engine::services::AnalyticsService::kFile},
        {"attribution", engine::services::AttributionService::kFile},
        {"social", engine::services::SocialService::kFile},
};

}  // namespace

// The options write straight into this object's members during parsing, so it must stay alive and
// in place until the command line has been parsed.
EventsCommand::EventsCommand(CLI::App& tolm) {
    m_events =
            tolm.add_subcommand("events", "Print the events the analytics, attribution and social services recorded");
    m_events->add_option("SERVICE", m_services, "Only these services: analytics, attribution, social");
    m_events->add_flag("--json", m_json, "Print the recorded JSON lines as they are");
    m_events->add_option("--data-dir", m_dataDir, "Read the records in DIR instead of the data directory")
            ->check(cli_checks::NotEmpty("a data directory"));
}

int EventsCommand::Run() {
    if (!m_dataDir.empty() && !cli_checks::UseDataDirectory(m_dataDir, "tolm events")) return 1;
    // Names are checked before a record is read: `analytics foo` ends in the usage error without
    // listing the analytics events.
    for (const std::string& name : m_services)
        if (std::none_of(std::begin(kServices), std::end(kServices), [&](const Service& s) { return name == s.name; }))
            return cli_checks::UsageError("tolm events", "no service '" + name + "' (analytics, attribution, social)");

    struct Line {
        engine::services::SendOrder order;
        std::string text;
    };
    std::vector<Line> lines;
    int malformed = 0;
    for (const Service& service : kServices) {
        // An empty list means no filter. Walking kServices rather than m_services means a service
        // named twice is still read once.
        if (!m_services.empty() && std::find(m_services.begin(), m_services.end(), service.name) == m_services.end())
            continue;
        std::filesystem::path file = engine::Files::PersistentDataDirectory() / std::string(service.file);
        engine::services::ReadEvents read = engine::services::ReadEventFile(file);
        if (read.malformedLines > 0) {
            std::fprintf(stderr, "tolm events: %s: skipped %d line(s) that are not events\n", file.c_str(),
                         read.malformedLines);
            malformed += read.malformedLines;
        }
        for (std::size_t i = 0; i < read.events.size(); ++i) {
            const engine::services::EventFields& event = read.events[i];
            // An indent of -1 keeps the JSON on one line, and the replace handler substitutes
            // invalid UTF-8 where the default one would throw.
            std::string text = m_json ? event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                                      : engine::services::DescribeEvent(service.name, event);
            // The event's position in its own record goes into the sort key with it.
            lines.push_back({engine::services::SendOrder(event, i), std::move(text)});
        }
    }
    // Same-millisecond events in the order they were sent, across records
    // too; stable, so old lines without a number keep their file order.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.order < b.order; });
    for (const Line& line : lines) std::printf("%s\n", line.text.c_str());
    // Nothing printed and nothing wrong: say so where a person sees it and a
    // pipe does not.
    if (lines.empty() && malformed == 0)
        std::fprintf(stderr, "tolm events: no events recorded in %s\n",
                     engine::Files::PersistentDataDirectory().c_str());
    // Malformed lines turn the status to 1 even though the readable events were printed.
    return malformed > 0 ? 1 : 0;
}
