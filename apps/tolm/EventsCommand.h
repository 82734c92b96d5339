#pragma once
// `tolm events`: prints what the local analytics, attribution and social
// services recorded, one event a line, oldest first, without starting the
// game.
//
//   tolm events                          every service's events, in the order sent
//   tolm events analytics social         only these services
//   tolm events --json                   the recorded lines as they are
//   tolm events --data-dir DIR           (or tolm --data-dir DIR events)
//
// With nothing recorded it prints nothing and says so on stderr.
//
// Exit status: 0 done (also when nothing was recorded yet); 1 a record had
// lines that are not events (a torn line after a power cut), which are
// skipped with a note on stderr, or a --data-dir that cannot be created or
// used; 2 an unknown service (or an empty --data-dir).

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

class EventsCommand {
public:
    explicit EventsCommand(CLI::App& tolm);

    bool Chosen() const { return m_events->parsed(); }
    // Runs it, after the data directory has been set; returns the exit status.
    int Run();

private:
    CLI::App* m_events = nullptr;
    std::vector<std::string> m_services;
    std::string m_dataDir;
    bool m_json = false;
};
