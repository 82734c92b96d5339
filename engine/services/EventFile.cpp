/*
 * Appends events to a file as one JSON object a line, and reads such files back for merging and
 * display. Append stamps the event, turns it into text, then goes through OpenFile, which does its
 * work once, and Write, which leaves either the whole line or tries to remove what it wrote. On
 * the reading side, ReadEventFile parses the lines, SendOrder gives the key for sorting events
 * from several files, and DescribeEvent prints one for a person. The sequence counter is shared by
 * all EventFile objects and has no lock, so appends belong on one thread.
 */
#include "engine/services/EventFile.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace engine::services {

EventFile::EventFile(std::string_view service, std::filesystem::path relative)
    : m_service(service), m_relative(std::move(relative)) {}

EventFile::~EventFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::filesystem::path EventFile::File() const {
    // Once open, the path stays the one that was opened, even if the data directory changes later.
    return m_fd >= 0 ? m_file : Files::PersistentDataDirectory() / m_relative;
}

bool EventFile::Open() {
    std::string error;
    if (OpenFile(&error)) return true;
    Log::Error(m_service + ": cannot record events in " + File().string() + ": " + error);
    return false;
}

// Returns at once when the file is already open, so each Append can call it. On failure m_fd stays
// -1 and the next call starts over.
bool EventFile::OpenFile(std::string* error) {
    if (m_fd >= 0) return true;
    std::filesystem::path file = Files::PersistentDataDirectory() / m_relative;
    if (!Files::CreateDirectories(file.parent_path(), error)) return false;
    // O_APPEND makes each write land at the current end of the file; O_CLOEXEC keeps the
    // descriptor out of programs the process starts.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    // Set before the check of the last line below, because Write uses m_fd to add the line break.
    m_fd = fd;
    m_file = file;
    // A power cut can tear the last line; a line break keeps the next event
    // off the fragment, which readers then skip on its own.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        char last = '\n';
        // The main descriptor is write-only, so reading the last byte takes a second one. If that
        // open or the read fails, `last` stays a line break and nothing is added.
        int rd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (rd >= 0) {
            if (::pread(rd, &last, 1, st.st_size - 1) != 1) last = '\n';
            ::close(rd);
        }
        std::string sealError;
        if (last != '\n' && !Write("\n", &sealError))
            Log::Error(m_service + ": cannot seal the torn last line of " + file.string() + ": " + sealError);
    }
    // A failed seal is logged but does not fail the open.
    return true;
}

bool EventFile::Sync() {
    // Nothing was opened, so nothing was appended that could need a sync.
    if (m_fd < 0) return true;
    if (::fdatasync(m_fd) == 0) return true;
    Log::Error(m_service + ": cannot sync " + m_file.string() + ": " + std::strerror(errno));
    return false;
}

// Writes the whole line, going on after a short write. If 60 of 100 bytes went in and the next
// write fails, `done` is 60 and the file is cut by 60 bytes, back to its earlier length. This
// counts on the fragment being the last bytes of the file, so no one else may append meanwhile.
bool EventFile::Write(const std::string& line, std::string* error) {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A signal arrived before any byte was written; the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        *error = n < 0 ? std::strerror(errno) : "nothing written";
        if (done > 0) {
            // Take the fragment back off, so the file holds whole lines only.
            struct stat st {};
            if (::fstat(m_fd, &st) == 0 && st.st_size >= static_cast<off_t>(done))
                if (::ftruncate(m_fd, st.st_size - static_cast<off_t>(done)) != 0)
                    *error += std::string("; the part written could not be removed: ") + std::strerror(errno);
        }
        return false;
    }
    return true;
}

namespace {
// The last "seq" given, shared by every file of the process.
std::uint64_t s_lastSequence = 0;
}  // namespace

bool EventFile::Append(const EventFields& fields) {
    EventFields line = EventFields::object();
    line["ts"] = UtcTimestamp();
    line["id"] = NewEventId();
    // The number is taken before the line is written, so a failed event leaves a gap, but later
    // events still get higher numbers.
    line["seq"] = ++s_lastSequence;
    // A value that is not an object adds no fields. A field named like one of the three stamps
    // replaces its value and keeps its place at the front.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    std::string text;
    try {
        // Indent -1 puts everything on one line, and line breaks inside strings are escaped, so an
        // event never spans two lines. Invalid UTF-8 is replaced instead of throwing.
        text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const std::exception& e) {
        Log::Error(m_service + ": event not recorded, it cannot be written as JSON: " + e.what());
        return false;
    }
    text += '\n';
    std::string error;
    if (OpenFile(&error) && Write(text, &error)) return true;
    // The log message carries the event's text without its line break, so the event can still be
    // found there.
    text.pop_back();
    Log::Error(m_service + ": event not recorded in " + File().string() + " (" + error + "): " + text);
    return false;
}

std::string NewEventId() {
    static std::mutex mutex;
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::uint64_t hi, lo;
    {
        std::lock_guard<std::mutex> lock(mutex);
        hi = generator();
        lo = generator();
    }
    // Fixes the bits that mark a random UUID and leaves the rest random. Low bits ABCD of `hi`
    // become 4BCD, the third group; top bits FFFF of `lo` become BFFF, the fourth.
    hi = (hi & ~0xF000ull) | 0x4000ull;                          // version 4
    lo = (lo & ~0xC000000000000000ull) | 0x8000000000000000ull;  // variant 1
    char text[64];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

std::string UtcTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    if (millis < 0) millis += 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

ReadEvents ReadEventFile(const std::filesystem::path& file) {
    ReadEvents result;
    std::string error;
    // A file that does not exist is no error: the result is empty, `found` is false and nothing is
    // logged.
    if (!Files::Exists(file)) return result;
    std::optional<std::string> text = Files::ReadText(file, &error);
    if (!text) {
        Log::Error("cannot read " + file.string() + ": " + error);
        return result;
    }
    result.found = true;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        // The last line may lack its line break; it is still parsed, and counted as malformed if
        // it was cut short.
        if (end == std::string::npos) end = text->size();
        std::string_view line(text->data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        // With exceptions off, a bad line gives a discarded value, which is not an object. Valid
        // JSON of another type, such as a bare number, is counted as malformed too.
        EventFields event = EventFields::parse(line, nullptr, false);
        if (event.is_object())
            result.events.push_back(std::move(event));
        else
            ++result.malformedLines;
    }
    return result;
}

namespace {

std::string ValueText(const EventFields& value) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // An empty string is shown as a pair of quotes, so that the key is not followed by
        // nothing.
        return text.empty() ? "\"\"" : text;
    }
    // Whole numbers sent as floats read as whole numbers.
    if (value.is_number_float()) {
        double d = value.get<double>();
        // 1.0 prints as 1, while 32.5 falls through to the JSON form. The bound keeps the cast
        // well inside the range of long long.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
    }
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Flattens nested objects by growing the prefix: {"values":{"a":"b"}} adds " values.a=b". The
// stamps and the event name are left out only at the top level, so a nested "id" is still shown.
void AppendFields(std::string& out, const EventFields& fields, const std::string& prefix) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& key = it.key();
        if (prefix.empty() && (key == "ts" || key == "id" || key == "seq" || key == "event")) continue;
        if (it.value().is_object()) {
            AppendFields(out, it.value(), prefix + key + ".");
            continue;
        }
        out += ' ';
        out += prefix + key + "=" + ValueText(it.value());
    }
}

}  // namespace

// A missing or non-string "ts" becomes an empty string, which sorts before every real time.
SendOrder::SendOrder(const EventFields& event, std::size_t line)
    : ts(event.contains("ts") && event["ts"].is_string() ? event["ts"].get<std::string>() : std::string()),
      seq(event.contains("seq") && event["seq"].is_number_unsigned() ? event["seq"].get<std::uint64_t>() : line) {}

// Fixed-width UTC timestamps compare as text in time order. The time must come first because "seq"
// starts again from 1 in each process.
bool SendOrder::operator<(const SendOrder& other) const { return ts != other.ts ? ts < other.ts : seq < other.seq; }

std::string DescribeEvent(std::string_view service, const EventFields& event) {
    std::string when = event.contains("ts") && event["ts"].is_string() ? event["ts"].get<std::string>() : "?";
    // "2026-12-23T11:21:01.123Z" -> "2026-12-23 11:21:01.123"
    if (when.size() == 24 && when[10] == 'T') when = when.substr(0, 10) + " " + when.substr(11, 12);
    std::string out = when + "  ";
    std::string name(service);
    if (name.size() < 12) name.resize(12, ' ');
    out += name;
    out += event.contains("event") ? ValueText(event["event"]) : "?";
    AppendFields(out, event, "");
    return out;
}

}  // namespace engine::services
