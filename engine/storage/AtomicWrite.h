#pragma once
// The atomic write behind Files::WriteTextAtomic, with a fault point before
// each of its steps. A crash cannot be staged from inside a test process, but
// a step failing at the moment it would have crashed can: the fault point
// makes a chosen step fail as if the system had returned an error, and the
// test then checks what is left on disk. Only tests pass a fault point.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The steps, in the order they run.
enum class AtomicWriteStep : std::uint8_t {
    CreateTemporary,  // open a new temporary file next to the target
    Write,            // write all the text to it
    SyncFile,         // fsync the temporary
    Close,            // close it (where NFS-like systems report late errors)
    Rename,           // rename it over the target: the commit point
    SyncDirectory,    // fsync the directory, so the rename itself is durable
};

// "create temporary", "write", "sync", "close", "rename", "sync directory".
std::string_view ToString(AtomicWriteStep step);

class AtomicWriteFaults {
public:
    virtual ~AtomicWriteFaults() = default;
    // Called before each step: 0 lets it run, an errno value makes it fail
    // with that error instead.
    virtual int Before(AtomicWriteStep step) = 0;
};

// Files::WriteTextAtomic with an optional fault point (nullptr: none). Same
// results, same error rule.
bool WriteTextAtomic(const std::filesystem::path& file, std::string_view text, AtomicWriteFaults* faults,
                     std::string* error);

}  // namespace engine
