// Figures of the stored settings, each beside its baseline:
//   storage.settings_write      median of 10,000 writes of an int to an
//                               existing key, each timed on its own
//   storage.settings_write_max  the slowest of those writes
// The baseline runs the same upsert through SQLite directly, on a database
// set up the way the store sets up its own (same pragmas, same table, same
// keys), so the gap between the two is the store's own cost and the values
// themselves say what the disk and SQLite allow on this machine.
//
// Each benchmark runs its 10,000 writes five times over, on a fresh store
// each time, and the figures read the median run. A single run's maximum is
// at the mercy of the machine: on a busy one, the kernel now and then holds
// any file write for a scheduler tick (about 4 ms), the bare SQLite baseline
// included; slow_writes counts a run's writes over 1 ms so that shows.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "engine/storage/StoredSettings.h"

namespace storage_bench {

namespace fs = std::filesystem;

constexpr int kWrites = 10000;
// A store as the game fills it: a few dozen keys beside the one written.
constexpr int kOtherKeys = 40;

using tolm::bench::TemporaryDirectory;

template <typename Write>
void TimeWrites(benchmark::State& state, Write write) {
    tolm::bench::TimeEach(state, kWrites, "a write failed", "slow_writes", write);
}

void BM_SettingsWrite(benchmark::State& state) {
    TemporaryDirectory directory;
    engine::StoredSettings store(directory.Path());
    if (!store.Persistent()) {
        state.SkipWithError("the store could not be opened on disk");
        return;
    }
    for (int i = 0; i < kOtherKeys; ++i) store.SetString("key" + std::to_string(i), "some value");
    store.SetInt("level", 1);
    store.Checkpoint();  // as after a level load
    TimeWrites(state, [&](int i) { return store.SetInt("level", i); });
}
BENCHMARK(BM_SettingsWrite)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The same upsert, bound and stepped by hand on a bare connection.
void BM_SqliteUpsert(benchmark::State& state) {
    TemporaryDirectory directory;
    sqlite3* db = nullptr;
    std::string file = (directory.Path() / "settings.db").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA locking_mode = EXCLUSIVE; PRAGMA page_size = 1024; PRAGMA journal_mode = WAL;"
                     "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;"
                     "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                     " WITHOUT ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3)"
                       " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    auto write = [&](const std::string& key, int kind, auto bindValue) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, kind);
        bindValue();
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        return rc == SQLITE_DONE;
    };
    for (int i = 0; i < kOtherKeys; ++i)
        write("key" + std::to_string(i), 3, [&] { sqlite3_bind_text(upsert, 3, "some value", -1, SQLITE_STATIC); });
    const std::string level = "level";
    write(level, 1, [&] { sqlite3_bind_int(upsert, 3, 1); });
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);

    TimeWrites(state, [&](int i) { return write(level, 1, [&] { sqlite3_bind_int(upsert, 3, i); }); });
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteUpsert)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace storage_bench

BENCHMARK_MAIN();
