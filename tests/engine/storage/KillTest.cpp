// A writer process killed (SIGKILL) at random moments, over and over, on the
// same data: after every kill the store and the file must hold every write
// the writer acknowledged, exactly, and the one it was making wholly or not
// at all. The writer acknowledges a write over a pipe only once the call has
// returned, so an acknowledged write is one the game was told had been made.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"
#include "tests/support/TestWorld.h"

namespace kill_test {
namespace {

using namespace engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 100;

// Written to the pipe by the writer: the index of a write that returned
// true, or kFailed when one returned false.
constexpr std::uint32_t kFailed = 0xffffffff;

struct Kill {
    std::uint32_t acknowledged = 0;  // the last index acknowledged so far, over all runs
    int signal = 0;                  // what ended the writer
};

class KillTest : public tolm::testing::TestWorld {
protected:
    // Forks a writer that gets its write function from `start()` (opening
    // what it writes to) and runs it for i = first, first + 1, ...,
    // acknowledging each, and kills it at a random moment: sometimes a
    // random time after the fork (often inside the open and its recovery),
    // mostly a random number of acknowledgements plus a random delay in.
    Kill RunAndKill(std::uint32_t first, std::mt19937& random,
                    const std::function<std::function<bool(std::uint32_t)>()>& start) {
        int acks[2];
        EXPECT_EQ(pipe(acks), 0);
        pid_t child = fork();
        if (child == 0) {
            close(acks[0]);
            std::function<bool(std::uint32_t)> write = start();
            for (std::uint32_t i = first;; ++i) {
                std::uint32_t said = write(i) ? i : kFailed;
                if (::write(acks[1], &said, sizeof said) != sizeof said || said == kFailed) _exit(1);
            }
        }
        close(acks[1]);
        EXPECT_GT(child, 0);

        Kill out;
        out.acknowledged = first - 1;
        auto take = [&] {
            std::uint32_t said = 0;
            ssize_t n = ::read(acks[0], &said, sizeof said);
            if (n != sizeof said) return false;
            EXPECT_NE(said, kFailed) << "the writer's write failed";
            EXPECT_EQ(said, out.acknowledged + 1) << "acknowledgements out of order";
            out.acknowledged = said;
            return true;
        };
        std::uniform_int_distribution<int> mode(0, 3), acksBefore(1, 20), micros(0, 400), startMicros(0, 4000);
        if (mode(random) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(startMicros(random)));
        } else {
            for (int n = acksBefore(random); n > 0 && take(); --n) {
            }
            Clock::time_point until = Clock::now() + std::chrono::microseconds(micros(random));
            while (Clock::now() < until) {
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
        // What the writer acknowledged before it died is still in the pipe.
        while (take()) {
        }
        close(acks[0]);
        return out;
    }

    std::vector<fs::path> FilesStartingWith(std::string_view prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(DataDir()))
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        return found;
    }
};

// The value the writer stores with write i: the kinds take turns, and the
// strings vary in length (up to several pages), so a torn write would show.
using Value = std::variant<std::int32_t, float, std::string>;

Value ValueOf(std::uint32_t i) {
    switch (i % 3) {
    case 0:
        return static_cast<std::int32_t>(i * 2654435761u);
    case 1:
        return static_cast<float>(i) * 0.37f - 1000.0f;
    default:
        return std::string(static_cast<std::size_t>((i * 37) % 5000), static_cast<char>('a' + i % 26)) +
               std::to_string(i);
    }
}

std::string KeyOf(std::uint32_t i) { return "write/" + std::to_string(i); }

bool Store(StoredSettings& store, std::uint32_t i) {
    const Value value = ValueOf(i);
    const std::string key = KeyOf(i);
    bool ok = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int32_t>)
                    return store.SetInt(key, v);
                else if constexpr (std::is_same_v<T, float>)
                    return store.SetFloat(key, v);
                else
                    return store.SetString(key, v);
            },
            value);
    // Also one key rewritten by every write, and one key deleted by it.
    return ok && store.SetInt("latest", static_cast<std::int32_t>(i)) && store.DeleteKey(KeyOf(i) + "/scratch") &&
           store.SetString(KeyOf(i + 1) + "/scratch", "gone by the next write");
}

std::optional<Value> ValueIn(const StoredSettings::Entry& entry) {
    switch (entry.kind) {
    case SettingKind::Int:
        return entry.intValue;
    case SettingKind::Float:
        return entry.floatValue;
    case SettingKind::String:
        return entry.stringValue;
    }
    return std::nullopt;
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                answer += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    if (answer.empty()) answer = sqlite3_errmsg(db);
    sqlite3_close(db);
    return answer;
}

TEST_F(KillTest, StoredSettingsKeepEveryAcknowledgedWriteThroughKills) {
    std::mt19937 random(20261223);
    std::uint32_t acknowledged = 0;
    int landedWhileWriting = 0;
    int inFlightFound = 0;  // kills after the value's commit, before its acknowledgement
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1) + ", after write " + std::to_string(acknowledged));
        Kill kill = RunAndKill(acknowledged + 1, random, [&] {
            auto store = std::make_shared<StoredSettings>(DataDir());
            // Every few writes a checkpoint, as a level load makes one, so
            // kills also land while the log is folded into the database.
            return [store](std::uint32_t i) {
                return store->Persistent() && Store(*store, i) && (i % 5 != 0 || store->Checkpoint());
            };
        });
        ASSERT_EQ(kill.signal, SIGKILL) << "the writer ended some other way";
        if (kill.acknowledged > acknowledged) ++landedWhileWriting;
        acknowledged = kill.acknowledged;
        std::uint32_t inFlight = acknowledged + 1;

        {
            LogCapture log;
            StoredSettings store(DataDir());
            ASSERT_TRUE(store.Persistent());
            EXPECT_EQ(log.CountOf(LogKind::Error), 0);
            std::map<std::string, StoredSettings::Entry> found;
            for (StoredSettings::Entry& e : store.Entries()) found.emplace(e.key, std::move(e));
            for (std::uint32_t i = 1; i <= acknowledged; ++i) {
                auto at = found.find(KeyOf(i));
                ASSERT_NE(at, found.end()) << "acknowledged write " << i << " is lost";
                ASSERT_EQ(ValueIn(at->second), ValueOf(i)) << "acknowledged write " << i << " changed";
            }
            if (auto at = found.find(KeyOf(inFlight)); at != found.end()) {
                EXPECT_EQ(ValueIn(at->second), ValueOf(inFlight)) << "the write in flight is torn";
                ++inFlightFound;
            }
            std::int32_t latest = store.GetInt("latest", 0);
            EXPECT_TRUE(latest == static_cast<std::int32_t>(acknowledged) ||
                        latest == static_cast<std::int32_t>(inFlight))
                    << latest;
            // Nothing else: no write from the future, no stray scratch key.
            for (const auto& [key, entry] : found) {
                bool known = key == "latest" || key == KeyOf(inFlight) + "/scratch" ||
                             key == KeyOf(inFlight + 1) + "/scratch";
                if (!known && key.starts_with("write/")) {
                    std::uint32_t i = 0;
                    auto [end, error] = std::from_chars(key.data() + 6, key.data() + key.size(), i);
                    known = error == std::errc() && end == key.data() + key.size() && i >= 1 && i <= inFlight;
                }
                EXPECT_TRUE(known) << "unexpected key " << key;
            }
        }
        ASSERT_EQ(IntegrityCheck(DataDir() / StoredSettings::kFileName), "ok");
        ASSERT_TRUE(FilesStartingWith("settings.db.corrupt").empty()) << "a sound file was moved aside";
    }
    EXPECT_GT(acknowledged, static_cast<std::uint32_t>(kKills));
    EXPECT_GT(landedWhileWriting, kKills / 2) << "too few kills landed between writes";
    std::printf("[ kills ] %d settings writers killed, %u writes acknowledged, %d kills after a write, "
                "%d with the write in flight already committed\n",
                kKills, acknowledged, landedWhileWriting, inFlightFound);
}

// The content of write i of a file: a header naming it and its length, then
// a body of i-dependent bytes, so that a mix of two versions or a cut-off
// one cannot pass for either.
std::string FileContent(std::uint32_t i) {
    std::size_t length = 1 + (static_cast<std::size_t>(i) * 7919) % (24 * 1024);
    std::string text = "version " + std::to_string(i) + " of " + std::to_string(length) + " bytes\n";
    text.reserve(text.size() + length);
    std::uint32_t x = i * 2246822519u + 1;
    for (std::size_t n = 0; n < length; ++n) {
        x = x * 1664525u + 1013904223u;
        text += static_cast<char>(x >> 24);
    }
    return text;
}

TEST_F(KillTest, AnAtomicWriteLeavesTheOldFileOrTheNewOneThroughKills) {
    fs::path file = DataDir() / "progress.save";
    ASSERT_TRUE(Files::WriteTextAtomic(file, FileContent(0)));
    std::mt19937 random(1223);
    std::uint32_t acknowledged = 0;
    int newer = 0;
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1) + ", after write " + std::to_string(acknowledged));
        Kill kill = RunAndKill(acknowledged + 1, random, [&] {
            return [&](std::uint32_t i) { return Files::WriteTextAtomic(file, FileContent(i)); };
        });
        ASSERT_EQ(kill.signal, SIGKILL) << "the writer ended some other way";
        acknowledged = kill.acknowledged;

        std::optional<std::string> text = Files::ReadText(file);
        ASSERT_TRUE(text.has_value());
        if (*text == FileContent(acknowledged + 1)) {
            ++newer;  // killed after the rename, before the acknowledgement
        } else {
            ASSERT_TRUE(*text == FileContent(acknowledged))
                    << "neither the acknowledged version nor the next one, whole: " << text->substr(0, 40);
        }
    }
    EXPECT_GT(acknowledged, static_cast<std::uint32_t>(kKills));
    // A kill between creating the temporary and renaming it leaves the
    // temporary behind, never under the file's name; the next write clears
    // what dead writers left, and only that.
    fs::path live = DataDir() / ("progress.save.tmp-" + std::to_string(getpid()) + "-abcdef");
    ASSERT_TRUE(Files::WriteTextAtomic(live, "a live writer's temporary"));
    ASSERT_TRUE(Files::WriteTextAtomic(file, FileContent(0)));
    std::vector<fs::path> left = FilesStartingWith("progress.save");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{file, live}));
    std::printf("[ kills ] %d atomic writes killed, %u acknowledged, %d found the next version in place\n", kKills,
                acknowledged, newer);
}

}  // namespace
}  // namespace kill_test
