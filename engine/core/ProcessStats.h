#pragma once
// ProcessStats: what the running process holds of the machine, read from the
// kernel (/proc/self on Linux), for long-run checks and reports. Each call
// reads a few hundred bytes of /proc: microseconds, not for every frame.
// Where /proc is missing the calls return -1.

#include <cstdint>

namespace engine {

class ProcessStats {
public:
    // Bytes of the process resident in memory now (statm's resident pages
    // times the page size).
    static std::int64_t ResidentBytes();
    // File descriptors open now: files, sockets, pipes, devices. The one the
    // call opens to list them is not counted.
    static int OpenFileDescriptors();
};

}  // namespace engine
