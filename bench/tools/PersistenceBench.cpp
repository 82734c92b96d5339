// Figures of the persisted properties, each beside the raw store calls the
// property makes, so the ratio is the property's own overhead (it caches
// nothing: the store's cost is the cost):
//   tools.prefs_property      Int::Value() against one StoredSettings::GetInt
//   tools.prefs_property_set  an eventful Int::Set with both events
//                             subscribed against GetInt, SetInt, GetInt,
//                             GetInt (the previous value, the write, one
//                             read-back per event)
//
// Both run on the shared store in a temporary data directory, on a key the
// store already holds beside a few dozen others. Writes run a fixed 5,000
// per repetition after a checkpoint, so the log never reaches the store's
// checkpoint bound inside a timed loop.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/BenchSupport.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"
#include "tools/persistence/SingleProperties.h"

namespace persistence_bench {

constexpr int kOtherKeys = 40;
constexpr int kWrites = 5000;

// A temporary persistent data directory with the shared store open on it,
// for the whole program.
class SharedStore {
public:
    SharedStore() {
        engine::Files::PersistentDataDirectory(m_directory.Path());
        engine::StoredSettings& store = engine::StoredSettings::Shared();
        for (int i = 0; i < kOtherKeys; ++i) store.SetString("key" + std::to_string(i), "some value");
        store.SetInt("level", 3);
        store.Checkpoint();
    }
    ~SharedStore() { engine::StoredSettings::CloseShared(); }
    bool Ok() const { return !m_directory.Path().empty() && engine::StoredSettings::Shared().Persistent(); }

private:
    tolm::bench::TemporaryDirectory m_directory;
};

SharedStore& Store() {
    static SharedStore store;
    return store;
}

void BM_PrefsIntValue(benchmark::State& state) {
    if (!Store().Ok()) return state.SkipWithError("the store could not be opened on disk");
    PellkinTools::PrefsProperty::Int level("level", 1);
    for (auto _ : state) benchmark::DoNotOptimize(level.Value());
}
BENCHMARK(BM_PrefsIntValue)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StoreGetInt(benchmark::State& state) {
    if (!Store().Ok()) return state.SkipWithError("the store could not be opened on disk");
    engine::StoredSettings& store = engine::StoredSettings::Shared();
    const std::string key = "level";
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(key, 1));
}
BENCHMARK(BM_StoreGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefsIntSet(benchmark::State& state) {
    if (!Store().Ok()) return state.SkipWithError("the store could not be opened on disk");
    engine::StoredSettings::Shared().Checkpoint();
    PellkinTools::PrefsProperty::Int level("level", 1);
    std::int64_t heard = 0;
    level.OnValueUpdated.Add([&](int v) { heard += v; });
    level.OnValueUpdated2.Add([&](int previous, int v) { heard += v - previous; });
    int i = 0;
    for (auto _ : state) level.Set(++i, true);
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_PrefsIntSet)->Iterations(kWrites)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StoreReadWriteReadRead(benchmark::State& state) {
    if (!Store().Ok()) return state.SkipWithError("the store could not be opened on disk");
    engine::StoredSettings& store = engine::StoredSettings::Shared();
    store.Checkpoint();
    const std::string key = "level";
    std::int64_t heard = 0;
    int i = 0;
    for (auto _ : state) {
        std::int32_t previous = store.GetInt(key, 1);
        store.SetInt(key, ++i);
        heard += store.GetInt(key, 1);
        heard += store.GetInt(key, 1) - previous;
    }
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_StoreReadWriteReadRead)->Iterations(kWrites)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace persistence_bench

BENCHMARK_MAIN();
