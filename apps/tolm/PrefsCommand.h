#pragma once
// `tolm prefs`: lists, reads and writes the stored settings, for people and
// for tests, without starting the game.
//
//   tolm prefs list                      key <TAB> kind <TAB> value, one a line
//   tolm prefs get KEY                   the value alone
//   tolm prefs set KEY --int N | --float F | --string S
//   tolm prefs delete KEY
//   tolm prefs --data-dir DIR ...        (or tolm --data-dir DIR prefs ...)
//
// Exit status: 0 done; 1 the key is absent (get, delete), or --data-dir
// cannot be created or used; 2 a usage error (an empty --data-dir among
// them); 3 the store could not be opened on disk or refused the write (a
// read-only one, which still reads, refuses every write).

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

class PrefsCommand {
public:
    // Adds the sub-command to the application's command line.
    explicit PrefsCommand(CLI::App& tolm);

    // True when the command line named `prefs`.
    bool Chosen() const { return m_prefs->parsed(); }
    // Runs it, after the data directory has been set; returns the exit status.
    int Run();

private:
    CLI::App* m_prefs = nullptr;
    CLI::App* m_list = nullptr;
    CLI::App* m_get = nullptr;
    CLI::App* m_set = nullptr;
    CLI::App* m_delete = nullptr;
    CLI::Option* m_int = nullptr;
    CLI::Option* m_float = nullptr;
    std::string m_dataDir;
    std::string m_key;
    std::int32_t m_intValue = 0;
    float m_floatValue = 0;
    std::string m_stringValue;
};
