// game.autoplay_speed: level 1 of the shipped content played headless by the
// autoplay bot (`tolm --headless --autoplay --report`) from start-up to its
// victory, on one core (the affinity is inherited by the game's process):
// game seconds simulated per wall second of the frame loop, as the run's
// report counts them (gameTime ÷ loopSeconds; "game_s_per_s", the median of
// five runs; start-up and content loading are left out, about 30 ms). The baseline is the same start-up and level left
// alone for the same game time: the level waits at its start with no input, so the ratio shows what play (a moving
// ragdoll, shots, enemies, the bot's own look at the scene) costs over the idle loop.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sched.h>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"

namespace {

constexpr int kRuns = 5;

// Keeps the process (and the processes it starts) on the first core it may
// use.
void PinToOneCore() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            return;
        }
}

// Plays level 1 kRuns times with `arguments` added and reports the median
// speed; a run that fails, or does not end as `outcome`, is an error.
void RunLevelOne(benchmark::State& state, const std::string& arguments, const char* outcome) {
    PinToOneCore();
    std::vector<double> speeds;
    for (auto _ : state) {
        speeds.clear();
        for (int run = 0; run < kRuns; ++run) {
            tolm::bench::TemporaryDirectory dir;
            const std::string report = (dir.Path() / "report.json").string();
            const std::string command = std::string("\"") + TOLM_EXECUTABLE + "\" --headless --level 1 --seed " +
                                        std::to_string(run + 1) + " --content \"" TOLM_SOURCE_DIR "/content\"" +
                                        " --data-dir \"" + (dir.Path() / "data").string() + "\" --report \"" + report +
                                        "\" " + arguments + " > /dev/null 2>&1";
            if (std::system(command.c_str()) != 0) {
                state.SkipWithError(("tolm failed: " + command).c_str());
                return;
            }
            std::ifstream in(report);
            const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            if (!j.is_object() || j.value("outcome", "") != outcome || j.value("loopSeconds", 0.0) <= 0) {
                state.SkipWithError((std::string("level 1 did not end as ") + outcome).c_str());
                return;
            }
            speeds.push_back(j["gameTime"].get<double>() / j["loopSeconds"].get<double>());
        }
    }
    if (speeds.empty()) return;
    std::sort(speeds.begin(), speeds.end());
    state.counters["game_s_per_s"] = speeds[speeds.size() / 2];
}

void BM_AutoplayLevelOne(benchmark::State& state) { RunLevelOne(state, "--autoplay --seconds 120", "victory"); }
// As long as the bot's win takes (11.3 s of game time).
void BM_IdleLevelOne(benchmark::State& state) { RunLevelOne(state, "--seconds 11.3", "timeout"); }

}  // namespace

BENCHMARK(BM_AutoplayLevelOne)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleLevelOne)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
