// Figure of the core tools (the program's main is in PersistenceBench.cpp):
//   tools.singleton_instance  Singleton<T>::Instance() of a registered
//                             singleton against reading a static pointer
//
// Each iteration makes kAccesses accesses, each one kept (DoNotOptimize, whose
// memory clobber makes every access load afresh), so the ratio compares the
// cost of one access, not the benchmark loop's. The world holds a few
// thousand other objects, so the registry the liveness test reads is not a
// toy one.

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "tools/core/Singleton.h"

namespace tools_bench {

using namespace engine;

class BenchManager : public PellkinTools::Core::DesignPatterns::Singleton<BenchManager> {
    TOLM_CLASS(BenchManager, Singleton<BenchManager>)
};
TOLM_REFLECT(BenchManager, "bench.BenchManager") {}

constexpr int kAccesses = 1000;
constexpr int kOtherObjects = 5000;

BenchManager* g_manager = nullptr;

void MakeWorld(World& world) {
    world.MakeCurrent();
    world.CreateScene("Bench");
    for (int i = 0; i < kOtherObjects; ++i) world.CreateObject("Other");
    g_manager = BenchManager::Instance();
}

void BM_SingletonInstance(benchmark::State& state) {
    World world;
    MakeWorld(world);
    if (!BenchManager::Instance()) state.SkipWithError("no singleton registered");
    for (auto _ : state) {
        for (int i = 0; i < kAccesses; ++i) {
            BenchManager* manager = BenchManager::Instance();
            benchmark::DoNotOptimize(manager);
        }
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}
BENCHMARK(BM_SingletonInstance)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StaticPointer(benchmark::State& state) {
    World world;
    MakeWorld(world);
    for (auto _ : state) {
        for (int i = 0; i < kAccesses; ++i) {
            BenchManager* manager = g_manager;
            benchmark::DoNotOptimize(manager);
        }
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}
BENCHMARK(BM_StaticPointer)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace tools_bench
