// tolm_longrun: the shipped game as a release has it (without the tweak
// console), headless, reloaded level after level through
// GameController::ReloadGame (the path the end screens take), then played
// level after level by the autoplay bot, to show that nothing builds up over
// hours of play.
//
//   tolm_longrun [--reloads N] [--sequence K] [--levels M] [--level-seconds S]
//                [--content DIR]
//
// Reloads: level numbers cycle 1..K (the shipped sequence has twelve). Each
// reload is followed by two frames of 1/60 s, so the old level is destroyed
// and the new one has had a physics step. The first two passes through the
// sequence are the warm-up: the first loads each level's template into the
// resource cache, the second records, per level record, these counts as that
// level's baseline:
//   open file descriptors, SQLite statements open on the settings store,
//   rigid bodies, colliders and joints of the physics world, the Bullet
//   world's collision objects and constraints, live engine Objects (less the
//   level manager's record copies, which it keeps by design, one per load).
// From then on every load must give its level's baseline again.
//
// Autoplayed levels: from level 1, the bot plays each level to victory or
// defeat (or S seconds of game time, 120 by default), the end screen shows for
// two seconds, and the game reloads the stored level (the next one after a
// win, the same after a loss or a timeout); the counts after each reload must
// again be that level's baseline.
//
// Memory: over the reloads after the warm-up, and over the autoplayed levels
// after the last one that was played for the first time or after half of
// them, whichever is later (when ten or more follow: a first play fills
// caches, and the busiest moments of the hardest levels, which come only now
// and then, keep raising the most that was alive at once — enemies,
// ragdolls, effects and the containers that held them — for a while before
// memory levels off), resident memory may
// grow by 2 % plus 320 bytes for each record copy the level manager kept.
// Under AddressSanitizer resident memory is reported but not judged (its
// quarantine keeps freed memory resident on purpose); LeakSanitizer judges
// what is left at exit instead, after the world and every shared store are
// torn down.
//
// Prints the counts after ten reloads, after the warm-up, after the reloads
// and after the autoplayed levels, memory every tenth of each phase, and the
// first few mismatches with the object types whose number changed. Exit
// status: 0 when everything returned to its baseline, 1 otherwise (or when
// the game did not load), 2 for bad arguments.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "apps/tolm/autoplay/AutoplayBot.h"
#include "apps/tolm/autoplay/RunReport.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ProcessStats.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"
#include "game/GameBoot.h"
#include "game/GameController.h"
#include "tools/levels/Level.h"
#include "tools/levels/LevelManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOLM_LONGRUN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLM_LONGRUN_ASAN 1
#endif
#endif

#if defined(TOLM_LONGRUN_ASAN)
// The sanitizer runtime's count of bytes the program holds (freed blocks in
// quarantine excluded); declared here as not every compiler ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

namespace fs = std::filesystem;
using PellkinTools::LevelManager::LevelManager;

constexpr double kFrame = 1.0 / 60;
constexpr double kMemoryGrowthAllowed = 0.02;
constexpr int kMismatchesShown = 10;
constexpr int kEndScreenFrames = 120;  // 2 s of the win or lose screen
constexpr int kJudgedLevels = 10;      // autoplayed levels memory is judged over, at least
// What the level manager's history costs per load: one record copy (an
// object with its name, id and references) and one load request (three
// callbacks), with the lists' slack. Measured at about 300 bytes of heap.
constexpr std::int64_t kKeptBytesPerLoad = 320;

#ifdef TOLM_LONGRUN_ASAN
constexpr bool kJudgeMemory = false;
#else
constexpr bool kJudgeMemory = true;
#endif

// Heap bytes in use: malloc's (small blocks and mapped ones), or the
// sanitizer allocator's under AddressSanitizer; -1 where neither is known.
std::int64_t HeapBytes() {
#if defined(TOLM_LONGRUN_ASAN)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

// A fresh directory under the system's temporary one, removed with the object.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "tolm-longrun-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!m_path.empty()) fs::remove_all(m_path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// What must come back to the same value every time the same level is loaded.
struct Counts {
    int fileDescriptors = 0;
    int statements = 0;
    int bodies = 0, colliders = 0, joints = 0;
    int bulletObjects = 0, bulletConstraints = 0;
    std::int64_t liveObjects = 0;

    bool operator==(const Counts&) const = default;
};

// Live objects by type name, to say what a growing count is made of.
using Census = std::map<std::string, std::int64_t, std::less<>>;

struct Sample {
    Counts counts;
    std::int64_t residentBytes = 0;
    std::int64_t sqliteBytes = 0;
    std::int64_t heapBytes = 0;    // malloc's bytes in use
    std::int64_t keptRecords = 0;  // the level manager's record copies
};

// The shipped game in its own world on a scratch data directory: main scene
// loaded and its first frame run, as the executable starts it headless. It
// runs as a release has it, without the tweak console: the console's logs
// page keeps an entry for every message of the run on purpose (the start of
// every level logs one), which is no part of the game's state.
class Game {
public:
    explicit Game(const fs::path& content) {
        engine::Files::PersistentDataDirectory(m_data.Path() / "data");
        engine::Random::Seed(0);  // the same run every time
        m_game = std::make_unique<HeadlessGame>(content, kFrame, GameOptions{.console = false});
        m_world = &m_game->World();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameController* Controller() { return m_world->FindFirst<GameController>(); }

    // Level `number` (0: the stored one) through the end screens' path, then
    // two frames.
    bool Load(int number) {
        GameController* game = Controller();
        if (!game) return false;
        if (number > 0) game->level.Value(number);
        game->ReloadGame();
        m_world->Frame(kFrame);
        m_world->Frame(kFrame);
        return !LevelId().empty();
    }

    // The active level record's id, or "" without one.
    std::string LevelId() const {
        const LevelManager* manager = LevelManager::Instance();
        const auto* data = manager ? manager->ActiveLevelData() : nullptr;
        return data ? data->Id() : std::string();
    }

    // The bot, with the hand of `seed`, plays the level in place from its
    // start to victory or defeat (or `seconds` of game time), then the end
    // screen shows for a while.
    // The bot is taken away again, its pointer released, so that nothing
    // presses while the next level is measured.
    autoplay::RunReport Autoplay(double seconds, std::uint64_t seed) {
        engine::InputSystem& input = engine::InputSystem::Of(*m_world);
        input.AddSource(std::make_unique<autoplay::AutoplayBot>(*m_world, seed));
        autoplay::RunWatcher watcher;
        const double end = engine::Time::GameTime() + seconds;
        while (!watcher.Ended() && engine::Time::GameTime() < end) {
            m_world->Frame(kFrame);
            watcher.AfterFrame(*m_world);
        }
        input.ClearSources();
        input.Feed(engine::InputEvent::Mouse(engine::InputEventType::MouseUp, engine::Vector2{270, 480}));
        for (int i = 0; i < kEndScreenFrames; ++i) m_world->Frame(kFrame);
        return watcher.Report();
    }

    Sample Measure() {
        Sample s;
        engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(*m_world);
        s.counts.fileDescriptors = engine::ProcessStats::OpenFileDescriptors();
        s.counts.statements = engine::StoredSettings::Shared().OpenStatements();
        s.counts.bodies = physics.BodyCount();
        s.counts.colliders = physics.ColliderCount();
        s.counts.joints = physics.JointCount();
        s.counts.bulletObjects = physics.BackendObjectCount();
        s.counts.bulletConstraints = physics.BackendConstraintCount();
        const LevelManager* manager = LevelManager::Instance();
        s.keptRecords = manager ? static_cast<std::int64_t>(manager->GetAllLoadedLevelData().size()) : 0;
        s.counts.liveObjects = static_cast<std::int64_t>(m_world->Registry().LiveCount()) - s.keptRecords;
        s.heapBytes = HeapBytes();
        s.residentBytes = engine::ProcessStats::ResidentBytes();
        s.sqliteBytes = engine::StoredSettings::SqliteMemoryBytes();
        return s;
    }

    Census TakeCensus() {
        Census census;
        m_world->Registry().ForEach([&](engine::Object& o) { ++census[std::string(o.GetType().FullName())]; });
        return census;
    }

private:
    ScratchDirectory m_data;
    std::unique_ptr<HeadlessGame> m_game;
    engine::World* m_world = nullptr;  // the game's
};

double Megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void PrintHeader() {
    std::printf("%-22s %9s %5s %5s %7s %9s %6s %8s %11s %8s %9s %9s\n", "", "reloads", "fds", "stmts", "bodies",
                "colliders", "joints", "bt.objs", "bt.constr", "objects", "rss MB", "sqlite KB");
}

void PrintRow(const char* what, int reloads, const Sample& s) {
    const Counts& c = s.counts;
    std::printf("%-22s %9d %5d %5d %7d %9d %6d %8d %11d %8lld %9.1f %9.1f\n", what, reloads, c.fileDescriptors,
                c.statements, c.bodies, c.colliders, c.joints, c.bulletObjects, c.bulletConstraints,
                static_cast<long long>(c.liveObjects), Megabytes(s.residentBytes),
                static_cast<double>(s.sqliteBytes) / 1024.0);
}

// The types whose live count differs from the baseline's, with the change.
void PrintCensusChange(const Census& before, const Census& now) {
    Census change;
    for (const auto& [type, count] : now) {
        auto it = before.find(type);
        const std::int64_t was = it == before.end() ? 0 : it->second;
        if (count != was) change[type] = count - was;
    }
    for (const auto& [type, count] : before)
        if (!now.contains(type)) change[type] = -count;
    std::printf("  live objects by type, against the baseline:\n");
    for (const auto& [type, delta] : change) std::printf("    %+lld %s\n", static_cast<long long>(delta), type.c_str());
}

// Prints the memory a phase of the run grew by and judges it: resident
// memory may grow 2 % over the phase, plus what the level manager's history
// costs (it keeps every record copy and load request it was given, by
// design). False, with the reason printed, when it grew more.
bool JudgeMemory(const char* phase, const Sample& from, const Sample& to, int loads) {
    const std::int64_t kept = to.keptRecords - from.keptRecords;
    const std::int64_t grown = to.residentBytes - from.residentBytes;
    const double allowed = kMemoryGrowthAllowed * static_cast<double>(from.residentBytes) +
                           static_cast<double>(kept * kKeptBytesPerLoad);
    std::printf("over %s: resident memory %.1f MB to %.1f MB (%+.2f %%), heap in use %.1f MB to %.1f MB (%+.0f "
                "bytes a load), %lld record copies kept%s\n",
                phase, Megabytes(from.residentBytes), Megabytes(to.residentBytes),
                100.0 * static_cast<double>(grown) / static_cast<double>(std::max<std::int64_t>(1, from.residentBytes)),
                Megabytes(from.heapBytes), Megabytes(to.heapBytes),
                static_cast<double>(to.heapBytes - from.heapBytes) / std::max(1, loads), static_cast<long long>(kept),
                kJudgeMemory ? "" : "; not judged under AddressSanitizer");
    if (!kJudgeMemory || static_cast<double>(grown) <= allowed) return true;
    std::printf("tolm_longrun: FAILED: resident memory grew %.2f MB over %s; at most %.2f MB allowed (%.0f %%, "
                "plus %lld bytes for each record copy the level manager kept)\n",
                Megabytes(grown), phase, allowed / (1024.0 * 1024.0), kMemoryGrowthAllowed * 100,
                static_cast<long long>(kKeptBytesPerLoad));
    return false;
}

// The counts each level gave after the warm-up, and the reloads since that
// did not give them again.
class Baselines {
public:
    void Record(const std::string& level, const Sample& sample, Census census) {
        m_counts[level] = sample.counts;
        m_census[level] = std::move(census);
    }
    // Compares a measurement with its level's baseline; the first few
    // mismatches are printed (the first with the object types that changed).
    void Check(Game& game, const std::string& level, const char* when, int at, const Sample& now) {
        ++m_checked;
        auto it = m_counts.find(level);
        if (it == m_counts.end()) {
            ++m_unknown;
            if (m_unknown == 1) std::printf("  %s %d: level %s has no baseline\n", when, at, level.c_str());
            return;
        }
        if (it->second == now.counts) return;
        if (++m_mismatches <= kMismatchesShown) {
            std::printf("  mismatch %s %d, level %s:\n", when, at, level.c_str());
            PrintRow("    baseline", at, Sample{it->second});
            PrintRow("    now", at, now);
            if (it->second.liveObjects != now.counts.liveObjects) PrintCensusChange(m_census[level], game.TakeCensus());
        }
    }
    int Mismatches() const { return m_mismatches + m_unknown; }
    int Checked() const { return m_checked; }

private:
    std::map<std::string, Counts> m_counts;
    std::map<std::string, Census> m_census;
    int m_mismatches = 0, m_unknown = 0, m_checked = 0;
};

int Run(int reloads, int sequence, int levels, double levelSeconds, const fs::path& content) {
    const int warmUp = 2 * sequence;
    if (reloads < warmUp + 1) {
        std::printf("tolm_longrun: --reloads %d is too few: the warm-up alone is %d (two passes of %d levels)\n",
                    reloads, warmUp, sequence);
        return 2;
    }
    Game game(content);
    if (!game.Controller()) {
        std::printf("tolm_longrun: the main scene under %s has no GameController\n", content.string().c_str());
        return 1;
    }
    std::printf("tolm_longrun: %d reloads cycling levels 1..%d from %s (warm-up %d reloads), then %d levels "
                "autoplayed\n",
                reloads, sequence, content.string().c_str(), warmUp, levels);
    PrintHeader();

    Baselines baselines;
    Sample warm, last;
    const int progressEvery = std::max(1, reloads / 10);
    for (int i = 1; i <= reloads; ++i) {
        const int number = (i - 1) % sequence + 1;
        if (!game.Load(number)) {
            std::printf("tolm_longrun: reload %d (level %d) left no level loaded\n", i, number);
            return 1;
        }
        last = game.Measure();
        const std::string id = game.LevelId();
        if (i == 10) PrintRow("after ten", i, last);
        if (i > sequence && i <= warmUp) baselines.Record(id, last, game.TakeCensus());
        if (i == warmUp) {
            warm = last;
            PrintRow("after the warm-up", i, last);
        }
        if (i > warmUp) baselines.Check(game, id, "at reload", i, last);
        if (i % progressEvery == 0 && i != reloads)
            std::printf("  reload %d: rss %.1f MB, heap %.1f MB, sqlite %.1f KB\n", i, Megabytes(last.residentBytes),
                        Megabytes(last.heapBytes), static_cast<double>(last.sqliteBytes) / 1024.0);
    }
    PrintRow("after the reloads", reloads, last);
    const Sample afterReloads = last;
    // Playing a level for the first time fills caches (its enemies, its
    // effects), and the busiest moments of the hardest levels raise the most
    // that was alive at once for a while: memory is judged from the last
    // level played for the first time, or from half-way, whichever is later.
    Sample autoplayWarm = last;
    int autoplayWarmAt = 0;
    std::set<std::string> seen;

    // Autoplayed levels, one after another from level 1: a win moves on to
    // the next level, a loss plays the same one again, as for a player.
    std::map<std::string, int> outcomes;
    if (levels > 0) {
        game.Load(1);
        for (int i = 1; i <= levels; ++i) {
            const std::string played = game.LevelId();
            const autoplay::RunReport report = game.Autoplay(levelSeconds, static_cast<std::uint64_t>(i));
            ++outcomes[report.outcome];
            if (!game.Load(0)) {
                std::printf("tolm_longrun: after autoplayed level %d (%s) no level loaded\n", i, played.c_str());
                return 1;
            }
            last = game.Measure();
            baselines.Check(game, game.LevelId(), "after autoplayed level", i, last);
            if (seen.insert(played).second || i == levels / 2) {
                autoplayWarm = last;
                autoplayWarmAt = i;
            }
            if (i % std::max(1, levels / 10) == 0)
                std::printf("  level %d (%s: %s, %d kills): rss %.1f MB, heap %.1f MB\n", i, played.c_str(),
                            report.outcome.c_str(), report.kills, Megabytes(last.residentBytes),
                            Megabytes(last.heapBytes));
        }
        PrintRow("after autoplay", levels, last);
        std::printf("autoplayed levels:");
        for (const auto& [outcome, count] : outcomes) std::printf(" %d %s", count, outcome.c_str());
        std::printf("\n");
    }

    bool memoryOk = JudgeMemory("the reloads", warm, afterReloads, reloads - warmUp);
    if (levels - autoplayWarmAt >= kJudgedLevels) {
        const std::string phase = "the autoplayed levels after level " + std::to_string(autoplayWarmAt) +
                                  " (the later of the last new level played and half-way)";
        memoryOk = JudgeMemory(phase.c_str(), autoplayWarm, last, levels - autoplayWarmAt) && memoryOk;
    } else if (levels > 0) {
        std::printf("memory over the autoplayed levels is not judged: a new level was played at level %d, fewer "
                    "than %d before the end\n",
                    autoplayWarmAt, kJudgedLevels);
    }
    bool ok = memoryOk;
    if (baselines.Mismatches() > 0) {
        std::printf("tolm_longrun: FAILED: %d of %d loads after the warm-up did not return to their level's "
                    "baseline\n",
                    baselines.Mismatches(), baselines.Checked());
        ok = false;
    }
    std::printf("log: %llu notes, %llu warnings, %llu errors, %llu exceptions\n",
                static_cast<unsigned long long>(engine::Log::Count(engine::LogKind::Info)),
                static_cast<unsigned long long>(engine::Log::Count(engine::LogKind::Warning)),
                static_cast<unsigned long long>(engine::Log::Count(engine::LogKind::Error)),
                static_cast<unsigned long long>(engine::Log::Count(engine::LogKind::Exception)));
    if (ok) std::printf("tolm_longrun: every count returned to its baseline\n");
    return ok ? 0 : 1;
}

void PrintUnlessInfo(const std::string& text, const std::string&, engine::LogKind kind) {
    if (kind != engine::LogKind::Info) std::fprintf(stderr, "%s: %s\n", engine::ToString(kind).data(), text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Reload the shipped game's levels many times and check that nothing builds up."};
    int reloads = 5000;
    int sequence = 12;
    int levels = 0;
    double levelSeconds = 120;
    std::string content = TOLM_SOURCE_DIR "/content";
    cli.add_option("--reloads", reloads, "Level reloads in all, warm-up included (default 5000)")
            ->check(CLI::PositiveNumber);
    cli.add_option("--sequence", sequence, "Cycle level numbers 1..K (default 12, the shipped sequence)")
            ->check(CLI::PositiveNumber);
    cli.add_option("--levels", levels, "Then let the autoplay bot play M levels in a row (default 0)")
            ->check(CLI::NonNegativeNumber);
    cli.add_option("--level-seconds", levelSeconds,
                   "Game seconds an autoplayed level may last before it counts as timed out (default 120)")
            ->check(CLI::PositiveNumber);
    cli.add_option("--content", content, "The content root (default: the source tree's content/)")
            ->check(CLI::ExistingDirectory);
    CLI11_PARSE(cli, argc, argv);
    // Thousands of loads repeat the same notes: only warnings and worse are
    // printed, as they come; the counts of each kind close the report.
    engine::Log::StderrSink(false);
    engine::Log::OnMessage().Add(&PrintUnlessInfo);
    try {
        return Run(reloads, sequence, levels, levelSeconds, content);
    } catch (const std::exception& e) {
        std::printf("tolm_longrun: stopped by an exception: %s\n", e.what());
        return 1;
    }
}
