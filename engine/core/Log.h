#pragma once
// The runtime's log: every message has a kind, a text and a stack text, goes
// to the stderr sink when its kind is at or above the sink's level, and
// raises Log::OnMessage (the log callback the console page and tests listen
// to) whatever its kind.
//
// Kinds by use: Debug for notes per event or per frame that only help when
// chasing a fault; Info for what a run does once (a service started, a file
// saved); Warning and worse for what a user should see.
//
// Failure tiers (docs/architecture.md, Failures): bad content, bad input and misuse of an API log
// a warning or an error and return a safe value; a broken internal invariant
// goes through TOLM_ASSERT, which logs with kind Assert and then aborts.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// In rising order of severity: a level is the least kind that is shown.
enum class LogKind : std::uint8_t { Debug, Info, Warning, Error, Exception, Assert };

// "Debug", "Info", "Warning", "Error", "Exception", "Assert".
std::string_view ToString(LogKind kind);

class Log {
public:
    // Raised for every message, muted or not: text, stack text, kind.
    static Event<const std::string&, const std::string&, LogKind>& OnMessage();

    static void Debug(std::string_view text);
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    // Logs an exception caught at a boundary (a callback, a routine), with
    // where it was caught: "Update of Door (Door): what()".
    static void Exception(const std::exception& e, std::string_view where = {});
    static void Exception(std::string_view text);
    static void Write(LogKind kind, std::string_view text);

    // Stderr sink on or off (on by default). Tests use LogCapture instead.
    static void StderrSink(bool on);
    static bool StderrSink();
    // The least kind the stderr sink writes (Debug, everything, by default);
    // the executable sets it from --log-level. Messages below it are still
    // counted, captured and raised.
    static void StderrLevel(LogKind least);
    static LogKind StderrLevel();

    // Number of messages of each kind since start (cheap health figures for
    // reports and tests).
    static std::uint64_t Count(LogKind kind);

private:
    friend class LogCapture;
};

// Collects messages while it lives and keeps the matching ones off stderr:
// tests create one around code that is expected to log.
//
//     LogCapture log;            // mutes everything
//     LogCapture log("[Save]");  // mutes messages containing "[Save]" only
class LogCapture {
public:
    struct Entry {
        LogKind kind;
        std::string text;
    };

    explicit LogCapture(std::string muteContaining = {});
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& Entries() const { return m_entries; }
    // Messages of the kind that contain the text.
    int CountOf(LogKind kind, std::string_view containing = {}) const;
    bool Contains(std::string_view text) const;
    void Clear() { m_entries.clear(); }

private:
    friend class Log;
    bool Mutes(std::string_view text) const;

    std::string m_mute;
    std::vector<Entry> m_entries;
    LogCapture* m_outer = nullptr;
};

[[noreturn]] void AssertFailed(const char* expr, const char* file, int line, std::string_view message);

}  // namespace engine

#define TOLM_ASSERT(cond, message)                                                                                     \
    do {                                                                                                               \
        if (!(cond)) ::engine::AssertFailed(#cond, __FILE__, __LINE__, message);                                       \
    } while (0)
