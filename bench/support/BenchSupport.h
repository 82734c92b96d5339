#pragma once
// Pieces the benchmark programs share: a temporary directory that goes with
// its owner, the thread's CPU clock, and the timing of single calls for
// figures given as a median and a maximum rather than a mean.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tolm::bench {

// A fresh directory under the system's temporary one, removed with
// everything in it when this goes; Path() is empty when none could be made.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolm-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// CPU time of the calling thread, in seconds (for figures that leave out
// time spent waiting, e.g. on the GPU).
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times `count` calls of call(i) one by one, each iteration of the
// benchmark, and reports the last iteration's median, 99th percentile and
// maximum in microseconds ("median_us", "p99_us", "max_us"), their sum
// ("total_ms") and how many took over 1 ms (the counter `slowName`). A call
// that returns false stops the benchmark with `failure` as its error.
template <typename Call>
void TimeEach(benchmark::State& state, int count, const char* failure, const char* slowName, Call call) {
    std::vector<double> micros;
    micros.reserve(count);
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < count; ++i) {
            auto start = std::chrono::steady_clock::now();
            bool ok = call(i);
            auto end = std::chrono::steady_clock::now();
            if (!ok) {
                state.SkipWithError(failure);
                return;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    if (micros.empty()) return;
    double total = 0;
    int slow = 0;
    for (double m : micros) {
        total += m;
        slow += m > 1000 ? 1 : 0;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["total_ms"] = total / 1000;
    state.counters[slowName] = slow;
}

}  // namespace tolm::bench
