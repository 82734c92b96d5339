#pragma once
// EventFile: the record a local SDK service keeps of what it was sent, one
// JSON object a line ("JSON lines"), appended to a file under the persistent
// data directory.
//
// Every line starts with three fields the service adds itself, then the
// event's own fields in the order given:
//   "ts"  the client's wall-clock time, UTC, ISO 8601 with milliseconds
//         ("2026-12-23T11:21:01.123Z")
//   "id"  a random 128-bit id in the usual 8-4-4-4-12 hex form, unique
//         across events, launches and devices (drawn from the system's
//         entropy, never from the game's seeded generator, which repeats)
//   "seq" the event's number among those this process recorded, in every
//         file together, from 1: events stamped in the same millisecond
//         still sort in the order they were sent (SendOrder). Files from
//         before it have lines without one.
//
// Durability: each line reaches the kernel in one write(2) before Append
// returns, with no buffer of ours in between, so a killed process loses
// nothing it appended. A process killed inside the write of a line that
// crosses a page of the file can leave that line cut short (the kernel
// stops a write at a page for a fatal signal), and a power cut may lose the
// last lines or tear the last one: either way only the last line, which the
// next open seals with a line break and readers skip. A write that fails part-way is cut
// back off the file, so a failed line never leaves a fragment behind.
//
// A line that cannot be written is logged as an error naming the file and
// the event, and Append returns false: nothing is dropped silently.
//
// Main thread only, like the services that own these files.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

using EventFields = nlohmann::ordered_json;

class EventFile {
public:
    // `relative` is the file's path under the data directory
    // ("analytics/events.jsonl"); `service` names the service in messages.
    // Nothing is opened until the first Append.
    EventFile(std::string_view service, std::filesystem::path relative);
    ~EventFile();
    EventFile(const EventFile&) = delete;
    EventFile& operator=(const EventFile&) = delete;

    // Appends one line: "ts", "id", "seq", then `fields` (an object). The file and
    // its directory are made on first use, under the data directory of that
    // moment; a file that could not be opened is tried again at the next
    // Append. Cost: one write(2), a few microseconds.
    bool Append(const EventFields& fields);

    // Opens the file now (creating it) without writing a line; false, with
    // an error logged, when it cannot be opened.
    bool Open();

    // Flushes what was appended to the disk itself (fdatasync): for quit,
    // not per event (it costs milliseconds). False, logged, on failure.
    bool Sync();

    // The file, absolute (under the data directory of the first Append or
    // Open; before that, of now).
    std::filesystem::path File() const;
    std::string_view Service() const { return m_service; }

private:
    bool OpenFile(std::string* error);
    bool Write(const std::string& line, std::string* error);

    std::string m_service;
    std::filesystem::path m_relative;
    std::filesystem::path m_file;  // set when opened
    int m_fd = -1;
};

// A fresh event id: 32 hex digits in 8-4-4-4-12 groups (a random, version 4
// UUID). Thread-safe.
std::string NewEventId();
// The current wall-clock time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcTimestamp();

// One file read back: the events in file order and the number of lines that
// were not JSON objects (a torn tail after a power cut), which are skipped.
struct ReadEvents {
    std::vector<EventFields> events;
    int malformedLines = 0;
    bool found = false;  // the file exists and could be read
};
ReadEvents ReadEventFile(const std::filesystem::path& file);

// Where an event goes when files are merged in the order the events were
// sent: by "ts", then by "seq". A line without "seq" (written before it
// existed) counts by `line`, its place among its file's events, which is
// the order it was sent in.
struct SendOrder {
    std::string ts;
    std::uint64_t seq = 0;

    SendOrder(const EventFields& event, std::size_t line);
    bool operator<(const SendOrder& other) const;
};

// One line for a person: time, service, event name, then the other fields
// as key=value (nested maps flattened the same way); the id and the
// sequence number are left out.
//   2026-12-23 11:21:01.123  analytics    design  name=AppLaunch value=1
std::string DescribeEvent(std::string_view service, const EventFields& event);

}  // namespace engine::services
