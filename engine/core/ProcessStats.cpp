/*
 * Takes one-off readings of the process's memory and descriptor use, opening and closing its /proc
 * source within the call, so no state is kept between calls.
 */
#include "engine/core/ProcessStats.h"

#include <cstdio>
#include <dirent.h>
#include <unistd.h>

namespace engine {

std::int64_t ProcessStats::ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    long long pages = 0, resident = 0;
    const int read = std::fscanf(statm, "%lld %lld", &pages, &resident);
    std::fclose(statm);
    if (read != 2) return -1;
    // For example, 1000 resident pages of 4096 bytes give 4096000.
    return static_cast<std::int64_t>(resident) * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}

int ProcessStats::OpenFileDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    // Asked before closedir, which ends the stream that dirfd needs.
    const int own = dirfd(dir);
    closedir(dir);
    // The listing's own descriptor shows in it.
    return own >= 0 ? count - 1 : count;
}

}  // namespace engine
