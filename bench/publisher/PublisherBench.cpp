// Figures of the publisher layer, each beside its baseline:
//   publisher.progression_report      median main-thread cost of one
//                                     progression report, end to end
//   publisher.progression_report_max  the slowest of those reports
//
// A report is what the game sends when a level is won:
// PellkinSDK::Analytics()->GetLevel(n).ProgressionComplete(), which goes
// through the facade and the internal manager to both adapters: the
// analytics adapter appends two lines to its record (the progression and
// its time), the attribution adapter drops both with a log line each (the
// log's stderr sink is off, as the game's release log would be quiet).
// 10,000 reports, each timed on its own, five runs on a fresh data
// directory each; the figures read the median run.
//
// The baseline appends a line of the same length to a file opened for
// appending, with the same single write(2) per line and nothing else: what
// the disk and the kernel allow on this machine for the record alone.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"
#include "publisher/AnalyticsManager.h"
#include "publisher/PellkinSDK.h"
#include "publisher/SDKSetup.h"

namespace publisher_bench {

namespace fs = std::filesystem;

constexpr int kReports = 10000;

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "tolm-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!m_path.empty()) fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Times each call on its own; median, 99th percentile and maximum in
// microseconds, and how many took over 1 ms.
template <typename Call>
void TimeEach(benchmark::State& state, Call call) {
    std::vector<double> micros;
    micros.reserve(kReports);
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < kReports; ++i) {
            auto start = std::chrono::steady_clock::now();
            bool ok = call(i);
            auto end = std::chrono::steady_clock::now();
            if (!ok) {
                state.SkipWithError("a report could not be recorded");
                return;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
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
    state.counters["slow_reports"] = slow;
}

void BM_ProgressionReport(benchmark::State& state) {
    TemporaryDirectory directory;
    engine::Files::PersistentDataDirectory(directory.Path());
    fs::path content = directory.Path() / "content";
    fs::create_directories(content);
    // The strip the ads facade makes; the settings assets are left out.
    std::ofstream(content / "BannerBackground.json")
            << R"({"kind": "template", "root": {"name": "BannerBackground", "children": [{"name": "Strip",
                  "components": [{"type": "UiRect"}, {"type": "Image"}]}]}})";
    fs::path previousRoot = engine::Resources::Root();
    engine::Resources::Root(content);
    engine::Resources::Clear();
    bool sink = engine::Log::StderrSink();
    engine::Log::StderrSink(false);
    {
        engine::World world;
        world.MakeCurrent();
        world.CreateScene("Bench", 0);
        Pellkin::VorloSDK::SDKSetup::Reset();
        Pellkin::VorloSDK::SDKSetup::SetupSDK();
        auto* analytics = Pellkin::VorloSDK::PellkinSDK::Analytics();
        if (!analytics) {
            state.SkipWithError("the publisher layer did not start");
        } else {
            analytics->GetLevel(7).ProgressionStart();
            fs::path record = directory.Path() / "analytics/events.jsonl";
            TimeEach(state, [&](int) {
                analytics->GetLevel(7).ProgressionComplete();
                return true;
            });
            // Every report reached the record: two lines each, after the
            // launch's two and the start's one.
            std::ifstream in(record);
            std::size_t lines = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
            if (lines != 3 + 2 * static_cast<std::size_t>(kReports) * state.iterations())
                state.SkipWithError("the record misses reports");
        }
        Pellkin::VorloSDK::SDKSetup::Reset();
    }
    engine::StoredSettings::CloseShared();
    engine::Log::StderrSink(sink);
    engine::Resources::Root(previousRoot);
    engine::Resources::Clear();
    engine::Files::PersistentDataDirectory({});
}
BENCHMARK(BM_ProgressionReport)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);

void BM_AppendLine(benchmark::State& state) {
    TemporaryDirectory directory;
    fs::path file = directory.Path() / "events.jsonl";
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    // As long as one progression line of the record.
    const std::string line =
            R"({"ts":"2026-12-23T11:21:01.123Z","id":"0f8e3c2a-5b1d-4e7f-9a6c-3d2b1e0f4a5c","event":"progression",)"
            R"("status":"Complete","level":"Level_0007","score":0})"
            "\n";
    TimeEach(state, [&](int) { return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()); });
    ::close(fd);
}
BENCHMARK(BM_AppendLine)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace publisher_bench

BENCHMARK_MAIN();
