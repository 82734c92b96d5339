/*
 * Defines the `prefs` sub-command with its four actions and carries out the parsed one on the
 * stored settings. The constructor builds the command tree and binds its values to members; get,
 * set and delete share m_key, since just one action can be given. Run picks the data directory
 * before it opens the store there, stops if the store is not persistent, and then maps the
 * action's outcome to an exit status.
 */
#include "apps/tolm/PrefsCommand.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "apps/tolm/CliChecks.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"

namespace {

using engine::SettingKind;
using engine::StoredSettings;

constexpr int kAbsent = 1;
constexpr int kStoreFailed = 3;

// Shortest text that reads back as the same float.
std::string FloatText(float value) {
    // The shortest form of a float fits well within 32 characters; 0.1f gives "0.1", not the
    // longer digits of its exact value.
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// The kind decides which of the entry's value fields is read.
std::string ValueText(const StoredSettings::Entry& entry) {
    switch (entry.kind) {
    case SettingKind::Int:
        return std::to_string(entry.intValue);
    case SettingKind::Float:
        return FloatText(entry.floatValue);
    case SettingKind::String:
        return entry.stringValue;
    }
    return {};
}

// Keys and strings may hold anything; a listing must stay one entry a line.
std::string Escaped(std::string_view text) {
    // The backslash is escaped as well, so a real tab, written as \t, stays distinct from a stored
    // backslash followed by t, written as \\t.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void Print(std::string_view text) {
    // Written by length, so a zero byte inside a stored string does not cut the output short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

int NoKey(const std::string& key) {
    std::fprintf(stderr, "tolm prefs: no key '%s'\n", key.c_str());
    return kAbsent;
}

}  // namespace

PrefsCommand::PrefsCommand(CLI::App& tolm) {
    m_prefs = tolm.add_subcommand("prefs", "List, read and write the stored settings");
    m_prefs->add_option("--data-dir", m_dataDir, "Use the settings in DIR instead of the data directory")
            ->check(cli_checks::NotEmpty("a data directory"));
    // Exactly one action must follow, so a bare `tolm prefs` is a usage error.
    m_prefs->require_subcommand(1);

    // Options after the action (`get KEY --data-dir D`) still reach prefs.
    m_list = m_prefs->add_subcommand("list", "Print every key: key, kind and value, tab-separated")->fallthrough();
    m_get = m_prefs->add_subcommand("get", "Print a key's value")->fallthrough();
    m_get->add_option("KEY", m_key, "The key")->required();
    m_set = m_prefs->add_subcommand("set", "Write a key as an int, a float or a string")->fallthrough();
    m_set->add_option("KEY", m_key, "The key")->required();
    CLI::Option_group* value = m_set->add_option_group("value", "The value, with its kind");
    m_int = value->add_option("--int", m_intValue, "A 32-bit integer");
    // The bounds are the largest finite floats of either sign, so 1e39 is refused at parsing
    // instead of reaching the store as infinity.
    m_float = value->add_option("--float", m_floatValue, "A 32-bit float")
                      ->check(cli_checks::Number("a finite 32-bit float (magnitude up to 3.4e38)",
                                                 -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                                 true));
    value->add_option("--string", m_stringValue, "A string");
    // Exactly one of the three kinds must be given; Run relies on this when it picks the setter.
    value->require_option(1);
    m_delete = m_prefs->add_subcommand("delete", "Remove a key")->fallthrough();
    m_delete->add_option("KEY", m_key, "The key")->required();
}

int PrefsCommand::Run() {
    // This has to come before the store is constructed, which takes its directory from
    // PersistentDataDirectory.
    if (!m_dataDir.empty() && !cli_checks::UseDataDirectory(m_dataDir, "tolm prefs")) return 1;
    StoredSettings store(engine::Files::PersistentDataDirectory());
    if (!store.Persistent()) {
        // The store has logged why; writing to its in-memory stand-in would
        // only pretend to work.
        std::fprintf(stderr, "tolm prefs: cannot use the settings in %s\n",
                     engine::Files::PersistentDataDirectory().c_str());
        return kStoreFailed;
    }

    if (m_list->parsed()) {
        for (const StoredSettings::Entry& entry : store.Entries())
            Print(Escaped(entry.key) + "\t" + std::string(engine::ToString(entry.kind)) + "\t" +
                  Escaped(ValueText(entry)));
        return 0;
    }
    if (m_get->parsed()) {
        std::optional<StoredSettings::Entry> entry = store.Find(m_key);
        if (!entry) return NoKey(m_key);
        // Unlike list, get prints the value unescaped, so a string holding a newline spans several
        // lines.
        Print(ValueText(*entry));
        return 0;
    }
    if (m_set->parsed()) {
        // The options are tested for presence, not by value, so `--int 0` still stores an int.
        // With neither number given, the group's rule leaves --string, and an empty string is a
        // valid value there.
        bool written = *m_int     ? store.SetInt(m_key, m_intValue)
                       : *m_float ? store.SetFloat(m_key, m_floatValue)
                                  : store.SetString(m_key, m_stringValue);
        return written ? 0 : kStoreFailed;
    }
    if (m_delete->parsed()) {
        // Looking for the key first keeps the two failures apart: an absent key gives 1, a
        // deletion the store refuses gives 3.
        if (!store.HasKey(m_key)) return NoKey(m_key);
        return store.DeleteKey(m_key) ? 0 : kStoreFailed;
    }
    return 0;
}
