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

#include "bench/support/BenchSupport.h"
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

using tolm::bench::TemporaryDirectory;

void BM_ProgressionReport(benchmark::State& state) {
    TemporaryDirectory directory;
    engine::Files::PersistentDataDirectory(directory.Path());
    fs::path content = directory.Path() / "content";
    fs::create_directories(content);
    // The strip the ads facade makes; the settings assets are left out.
    std::ofstream(content / "BannerBackground.json")
            << R"({"kind": "template", "root": {"name": "BannerBackground", "children": [{"name": "Strip",
                  "components": [{"type": "UiRect"}, {"type": "Image"}]}]}})";
    bool sink = engine::Log::StderrSink();
    engine::Log::StderrSink(false);
    {
        engine::World world;
        world.MakeCurrent();
        engine::Resources::Root(content);
        world.CreateScene("Bench", 0);
        Pellkin::VorloSDK::SDKSetup::SetupSDK();
        auto* analytics = Pellkin::VorloSDK::PellkinSDK::Analytics();
        if (!analytics) {
            state.SkipWithError("the publisher layer did not start");
        } else {
            analytics->GetLevel(7).ProgressionStart();
            fs::path record = directory.Path() / "analytics/events.jsonl";
            tolm::bench::TimeEach(state, kReports, "a report could not be recorded", "slow_reports", [&](int) {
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
    }
    engine::StoredSettings::CloseShared();
    engine::Log::StderrSink(sink);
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
    tolm::bench::TimeEach(state, kReports, "a report could not be recorded", "slow_reports", [&](int) {
        return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    });
    ::close(fd);
}
BENCHMARK(BM_AppendLine)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace publisher_bench

BENCHMARK_MAIN();
