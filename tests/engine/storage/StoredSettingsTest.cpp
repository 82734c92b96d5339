#include "engine/storage/StoredSettings.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "tests/support/TestWorld.h"

namespace storage_test {

using namespace engine;
namespace fs = std::filesystem;
using Value = std::variant<std::int32_t, float, std::string>;

// Gives the tests the paths of the store's files, typed access through one variant, and raw reads
// and writes of whole files. It holds no state; what persists between steps is on disk.
class StoredSettingsTest : public tolm::testing::TestWorld {
protected:
    fs::path Db() const { return DataDir() / "settings.db"; }
    // SQLite names the write-ahead log by adding "-wal" to the database's file name, so this must
    // change together with Db().
    fs::path Wal() const { return DataDir() / "settings.db-wal"; }

    // The alternative held by the variant picks the typed setter, so one table can mix kinds: an
    // int32 3 goes to SetInt and 0.1f to SetFloat. The result is the store's own report of
    // success.
    static bool Write(StoredSettings& store, const std::string& key, const Value& value) {
        if (auto* i = std::get_if<std::int32_t>(&value)) return store.SetInt(key, *i);
        if (auto* f = std::get_if<float>(&value)) return store.SetFloat(key, *f);
        return store.SetString(key, std::get<std::string>(value));
    }

    // What the store reads for the key, as the kind of `like`.
    static Value Read(StoredSettings& store, const std::string& key, const Value& like) {
        // The fallbacks -7, -7.5 and "default" occur nowhere among the edge values, so a lost
        // entry shows up as a mismatch. The table of mismatched kinds further down expects these
        // same three and has to change with them.
        if (std::holds_alternative<std::int32_t>(like)) return store.GetInt(key, -7);
        if (std::holds_alternative<float>(like)) return store.GetFloat(key, -7.5f);
        return store.GetString(key, "default");
    }

    // Files in the data directory whose name starts with the prefix.
    std::vector<fs::path> FilesStartingWith(std::string_view prefix) const {
        // The match is by prefix alone: "settings.db" also finds the log and the files moved
        // aside, while "settings.db.corrupt" finds just the latter.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(DataDir()))
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        // Directory iteration has no defined order. Sorting puts a name before the same name with
        // "-wal" added, which lets a caller take the moved database as the first element and its
        // log as the second.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Binary mode keeps every byte as it is. A file that can't be opened reads as an empty string,
    // so a missing file compares unequal to any planted content.
    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void PutBytes(const fs::path& file, std::string_view bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a store opens it. The length comes from the view, so NUL bytes are
        // written too.
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::ssize(bytes));
    }
};

// Keys and values at the edges of what the store must keep exactly.
const std::vector<std::pair<std::string, Value>> kEdgeEntries = {
        {"level", std::int32_t{3}},
        {"min", std::int32_t{INT32_MIN}},
        {"max", std::int32_t{INT32_MAX}},
        {"health", 0.1f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::infinity()},
        {"negativeZero", -0.0f},
        {"AppVersion", std::string("1.0.2")},
        {"empty", std::string()},
        {"withNul", std::string("a\0b", 3)},
        {"ключ/🔑 key", std::string("значение ✓")},
        {"'); DROP TABLE settings; --", std::string("\"quoted\" 'both'")},
        {"", std::string("the empty key")},
};

// Reads, writes and listings reuse the store's prepared statements: however
// much it is used, no more stay open than it prepared at opening.
TEST_F(StoredSettingsTest, UseLeavesNoStatementOpenBeyondTheStoresOwn) {
    StoredSettings store(DataDir());
    const int own = store.OpenStatements();
    // Pins how many statements the store prepares when it opens; preparing one more there means
    // changing this number.
    EXPECT_EQ(own, 6);
    for (int i = 0; i < 100; ++i) {
        // The index cycles through key0 to key6, so later rounds overwrite existing entries as
        // well as insert. Together with the lookup that finds nothing and the delete below, each
        // round takes the hit, miss and removal paths, and a statement left open on any of them
        // would raise the final count.
        ASSERT_TRUE(store.SetInt("key" + std::to_string(i % 7), i));
        store.GetString("key1");
        store.Find("absent");
        store.Entries();
        store.DeleteKey("key3");
    }
    store.Checkpoint();
    EXPECT_EQ(store.OpenStatements(), own);
    // Asked while the store is still open, so SQLite has memory in use.
    EXPECT_GT(StoredSettings::SqliteMemoryBytes(), 0);
}

TEST_F(StoredSettingsTest, ValuesOfEveryKindSurviveReopening) {
    {
        StoredSettings store(DataDir());
        ASSERT_TRUE(store.Persistent());
        // The key with the quote and DROP TABLE would end a statement early if key text were ever
        // pasted into SQL, and the value "a\0b" would come back as "a" if its length were lost on
        // the way.
        for (const auto& [key, value] : kEdgeEntries) ASSERT_TRUE(Write(store, key, value)) << key;
        // NaN is unequal even to itself, so it can't sit in the table, whose entries are compared
        // with EXPECT_EQ.
        ASSERT_TRUE(store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
        ASSERT_TRUE(store.SetString("nullView", std::string_view()));  // empty, with no data pointer
    }
    // Declared ahead of the reopened store so that errors raised while opening are counted as
    // well.
    LogCapture log;
    StoredSettings store(DataDir());
    for (const auto& [key, value] : kEdgeEntries) {
        SCOPED_TRACE(key);
        Value read = Read(store, key, value);
        EXPECT_EQ(read, value);
        if (auto* f = std::get_if<float>(&value)) {
            // -0.0f equals 0.0f, so the comparison above would pass with the sign lost; the sign
            // bit has to be checked on its own.
            EXPECT_EQ(std::signbit(*f), std::signbit(std::get<float>(read)));
        }
    }
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1)));
    EXPECT_EQ(store.GetInt("nan", 5), 5);  // still a float, not an absent or null entry
    // SQLite binds a null text pointer as SQL NULL, which makes this a different case from the
    // "empty" entry: the key must read as an empty string and not as missing.
    EXPECT_EQ(store.GetString("nullView", "default"), "");

    // The listing has every key once, in byte order, with its kind.
    std::vector<StoredSettings::Entry> entries = store.Entries();
    // The 13 table entries plus "nan" and "nullView" make 15.
    ASSERT_EQ(entries.size(), kEdgeEntries.size() + 2);
    // A sorted check with less-than lets equal neighbours through; together with the exact size
    // above and the reads of each key, it also rules out duplicates. std::string compares chars as
    // unsigned bytes, so the Cyrillic key belongs after the ASCII ones.
    EXPECT_TRUE(
            std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; }));
    auto level = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.key == "level"; });
    ASSERT_NE(level, entries.end());
    EXPECT_EQ(level->kind, SettingKind::Int);
    EXPECT_EQ(level->intValue, 3);
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);
}

TEST_F(StoredSettingsTest, AbsentKeysAndKeysOfAnotherKindGiveTheDefault) {
    StoredSettings store(DataDir());
    store.SetInt("asInt", 42);
    store.SetFloat("asFloat", 2.5f);
    store.SetString("asString", "7");
    // (key, kind it is read as, expected: the default unless the kinds match)
    const std::vector<std::pair<std::string, Value>> reads = {
            {"asInt", std::int32_t{42}},    {"asInt", -7.5f},    {"asInt", std::string("default")},
            {"asFloat", std::int32_t{-7}},  {"asFloat", 2.5f},   {"asFloat", std::string("default")},
            {"asString", std::int32_t{-7}}, {"asString", -7.5f}, {"asString", std::string("7")},
            {"absent", std::int32_t{-7}},   {"absent", -7.5f},   {"absent", std::string("default")},
    };
    // The expected value does two jobs: its type selects the getter and its content is the answer.
    // {"asInt", -7.5f} reads an int entry as a float and so expects the float fallback, while
    // {"asFloat", 2.5f} matches in kind and expects the stored number.
    for (const auto& [key, expected] : reads) {
        // The index is 0 for int, 1 for float and 2 for string.
        SCOPED_TRACE(key + " read as kind " + std::to_string(expected.index()));
        EXPECT_EQ(Read(store, key, expected), expected);
    }
    EXPECT_TRUE(store.HasKey("asFloat"));
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_FALSE(store.HasKey("ASINT"));  // keys are compared exactly

    // A write of another kind replaces the kind too.
    store.SetFloat("asInt", 1.5f);
    EXPECT_EQ(store.GetInt("asInt", -1), -1);
    EXPECT_EQ(store.GetFloat("asInt", -1), 1.5f);
    // The fallback from GetInt would look the same if the entry had vanished, so the kind is read
    // directly.
    EXPECT_EQ(store.Find("asInt")->kind, SettingKind::Float);
}

TEST_F(StoredSettingsTest, DeletesAreDurableAndLeaveOtherKeys) {
    {
        StoredSettings store(DataDir());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "three");
        EXPECT_TRUE(store.DeleteKey("a"));
        // Deleting a key that isn't there counts as success: the wanted state already holds.
        EXPECT_TRUE(store.DeleteKey("never written"));
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("a", -1), -1);
    }
    {
        // Reopening shows that the delete reached the file and was not just applied in memory.
        StoredSettings store(DataDir());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_TRUE(store.Entries().empty());
        store.SetInt("after", 1);  // the store is still usable after a clear
    }
    StoredSettings store(DataDir());
    // Exactly one entry means that neither "b" nor "c" came back after the clear, and that the
    // write following it was kept.
    ASSERT_EQ(store.Entries().size(), 1u);
    EXPECT_EQ(store.Entries()[0].key, "after");
}

// A child process writes and reports over a pipe, then is killed by a signal it can't catch. No
// destructor runs, so whatever the parent reads back must have been on disk when each write
// returned.
TEST_F(StoredSettingsTest, EveryWriteSurvivesTheProcessBeingKilled) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The store is opened after the fork, in the child alone, because a SQLite connection must not
    // be carried across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        StoredSettings store(DataDir());
        // The chain stops at the first failure. It overwrites "level" (12, then 13) and deletes
        // "gone" after writing it, so recovery has to replay the log in order: playing just the
        // first write of each would give 12 and a key that should be absent.
        bool ok = store.SetInt("level", 12) && store.SetFloat("speed", 3.25f) && store.SetString("name", "kept") &&
                  store.SetInt("gone", 1) && store.DeleteKey("gone") && store.SetInt("level", 13);
        char said = ok ? 'y' : 'n';
        (void)!write(ready[1], &said, 1);
        pause();  // killed here, with the store open and its log unfolded
        // Should pause() ever return, _exit still skips destructors, so the store isn't closed and
        // its log isn't folded.
        _exit(0);
    }
    // The parent gives up its own write end before reading. Otherwise a child that died early
    // would leave the pipe with a writer, and the read below would block forever instead of
    // returning 0.
    close(ready[1]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    ASSERT_EQ(said, 'y');
    kill(child, SIGKILL);
    int status = 0;
    // Waiting until the child is gone means its file locks are gone too, so the store opened below
    // doesn't find the file in use.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The parent has not opened the database yet, so nothing could have folded the log since the
    // kill. An empty log here would mean that the test no longer covers recovery.
    ASSERT_GT(fs::file_size(Wal()), 0u) << "the writes should still be in the log, not checkpointed";

    LogCapture log;
    StoredSettings store(DataDir());
    EXPECT_EQ(store.GetInt("level"), 13);
    EXPECT_EQ(store.GetFloat("speed"), 3.25f);
    EXPECT_EQ(store.GetString("name"), "kept");
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);
    // A leftover log is normal after a kill and must not be taken for damage.
    EXPECT_TRUE(FilesStartingWith("settings.db.corrupt").empty());
}

// A damaged database: a valid file whose third page (a b-tree page of the
// settings table) is overwritten.
std::string DamagedDatabase(const fs::path& directory) {
    fs::path scratch = directory / "scratch";
    {
        StoredSettings store(scratch);
        // 200 values of 40 bytes are 8000 bytes before keys and overhead, enough to spread the
        // table over several pages. Closing the store at the end of the scope puts it all in the
        // main file, which is the one read next.
        for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
    }
    std::ifstream in(scratch / "settings.db", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // TruncatedDatabase uses the same scratch name, so a leftover directory would give it a store
    // that already has content.
    fs::remove_all(scratch);
    // A file too short to hold the damaged range yields an empty string, which the caller's
    // ASSERT_FALSE turns into a failure.
    if (bytes.size() < 4 * 1024) return {};
    // Overwrites bytes 2056 to 2655. The file's header and the first 8 bytes of the page stay as
    // they were, so the start of the file still looks like a database and the damage shows deeper
    // in.
    std::memset(bytes.data() + 2 * 1024 + 8, 0x5a, 600);
    return bytes;
}

// A valid file cut to its first half, as a copy interrupted midway leaves it.
std::string TruncatedDatabase(const fs::path& directory) {
    fs::path scratch = directory / "scratch";
    {
        StoredSettings store(scratch);
        for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
    }
    std::ifstream in(scratch / "settings.db", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(scratch);
    // The header at the front survives and still describes the full file, of which half the pages
    // are gone.
    return bytes.substr(0, bytes.size() / 2);
}

// A sound SQLite database whose settings table is not the store's.
std::string ForeignDatabase(const fs::path& directory) {
    fs::path file = directory / "foreign.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Same table name, different columns: SQLite itself has no complaint about this file, so the
    // store has to notice from the schema.
    sqlite3_exec(db, "CREATE TABLE settings(name TEXT, setting BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove(file);
    return bytes;
}

TEST_F(StoredSettingsTest, AnUnusableFileIsMovedAsideAndKeptAndAFreshStoreStarts) {
    // The explicit length keeps the NUL that ends SQLite's 16-byte file signature; built from the
    // literal alone, the string would stop at 15.
    std::string sqliteHeader("SQLite format 3\0", 16);
    struct Case {
        const char* name;
        std::string db;
        std::string wal;  // a log beside it, moved along when there is one
    };
    const std::vector<Case> cases = {
            {"garbage", "this is not a database, just some bytes\n", ""},
            {"garbage with a log", std::string(5000, '\x7f'), std::string(3000, '\x01')},
            {"header then garbage", sqliteHeader + std::string(2000, '\xee'), ""},
            {"damaged page", DamagedDatabase(DataDir()), ""},
            {"truncated", TruncatedDatabase(DataDir()), ""},
            {"another schema", ForeignDatabase(DataDir()), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SQLite takes a zero-length file for a new database, so an empty case would pass through
        // without testing anything.
        ASSERT_FALSE(c.db.empty());
        // The prefix also covers the log and the files moved aside by the previous case, so the
        // count of moved files starts from zero each time.
        for (const fs::path& p : FilesStartingWith("settings.db")) fs::remove(p);
        PutBytes(Db(), c.db);
        if (!c.wal.empty()) PutBytes(Wal(), c.wal);

        LogCapture log;
        {
            StoredSettings store(DataDir());
            EXPECT_EQ(log.CountOf(LogKind::Error, Db().string()), 1);
            EXPECT_EQ(log.CountOf(LogKind::Error, "moved it to"), 1);
            // After the move the new store is backed by a file again; the fallback to memory is
            // for a file in use.
            ASSERT_TRUE(store.Persistent());
            EXPECT_TRUE(store.Entries().empty());
            EXPECT_TRUE(store.SetInt("level", 4));
        }
        std::vector<fs::path> aside = FilesStartingWith("settings.db.corrupt-");
        ASSERT_EQ(aside.size(), c.wal.empty() ? 1u : 2u);
        // EXPECT_TRUE on the comparison keeps thousands of binary bytes out of the failure
        // message.
        EXPECT_TRUE(Bytes(aside[0]) == c.db) << "the moved file differs from the one found";
        if (!c.wal.empty()) {
            EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
            EXPECT_TRUE(Bytes(aside[1]) == c.wal) << "the moved log differs from the one found";
        }

        // The errors from the first opening were expected. They are dropped here so that the zero
        // below speaks for the reopening alone.
        log.Clear();
        StoredSettings reopened(DataDir());
        EXPECT_EQ(reopened.GetInt("level"), 4);
        EXPECT_EQ(log.CountOf(LogKind::Error), 0);
    }
}

// A crash can leave a log that is torn or overwritten; SQLite then ignores
// the frames that fail their checksums, and the database keeps what it held.
TEST_F(StoredSettingsTest, AGarbageLogBesideASoundDatabaseCostsNothing) {
    {
        StoredSettings store(DataDir());
        store.SetInt("level", 7);
        store.SetString("name", "kept");
    }  // closing folds the log in
    for (const std::string& log :
         {std::string(4096, '\xa5'), std::string("\x37\x7f\x06\x82", 4) + std::string(40, 'x')}) {
        // The log is planted while no store is open: the one from the previous pass was destroyed
        // at the end of the loop body.
        PutBytes(Wal(), log);
        LogCapture capture;
        StoredSettings store(DataDir());
        EXPECT_EQ(capture.CountOf(LogKind::Error), 0);
        EXPECT_TRUE(store.Persistent());
        EXPECT_EQ(store.GetInt("level"), 7);
        EXPECT_EQ(store.GetString("name"), "kept");
        EXPECT_TRUE(FilesStartingWith("settings.db.corrupt").empty());
    }
}

// A lock held by another store is not damage. Moving the file aside would pull it from under its
// owner, so the second store reports the conflict and keeps its settings in memory.
TEST_F(StoredSettingsTest, AFileInUseByAnotherStoreIsLeftAlone) {
    StoredSettings owner(DataDir());
    owner.SetInt("level", 9);
    {
        LogCapture log;
        StoredSettings second(DataDir());
        EXPECT_EQ(log.CountOf(LogKind::Error, "in use"), 1);
        EXPECT_FALSE(second.Persistent());
        second.SetInt("level", 1);  // only in its memory
        EXPECT_EQ(second.GetInt("level"), 1);
    }
    EXPECT_TRUE(FilesStartingWith("settings.db.corrupt").empty());
    // Still 9 and not 1: the second store's write never reached the shared file.
    EXPECT_EQ(owner.GetInt("level"), 9);
    EXPECT_TRUE(owner.SetInt("level", 10));
}

TEST_F(StoredSettingsTest, TheLogIsFoldedOnlyAtCheckpointsOrPastItsBound) {
    StoredSettings store(DataDir());
    EXPECT_EQ(store.LogBytes(), 0);
    // Overwriting one key leaves the data the same size but adds to the log each time.
    for (int i = 0; i < 10; ++i) store.SetInt("level", i);
    EXPECT_GT(store.LogBytes(), 0);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Wal())),
              store.LogBytes());  // the count is the file's size
    EXPECT_TRUE(store.Checkpoint());
    EXPECT_EQ(store.LogBytes(), 0);
    EXPECT_EQ(fs::file_size(Wal()), 0u);

    // The log grows up to the bound, untouched by SQLite's own checkpoints,
    // and the write that crosses it folds it.
    std::int64_t largest = 0;
    int writes = 0;
    // Writes until the size drops, which is the sign of a fold; largest then holds the size just
    // before the crossing write. The cap on writes ends the loop if the log is never folded.
    while (store.LogBytes() >= largest && writes < 100000) {
        largest = store.LogBytes();
        store.SetInt("level", ++writes);
    }
    // The last size before the fold lies within 4096 bytes of the bound yet below it, so the fold
    // came neither early nor late.
    EXPECT_GT(largest, StoredSettings::kCheckpointBound - 4096);
    EXPECT_LT(largest, StoredSettings::kCheckpointBound);
    EXPECT_LT(store.LogBytes(), 4096);
    // The write that triggered the fold is itself kept.
    EXPECT_EQ(store.GetInt("level"), writes);
}

TEST_F(StoredSettingsTest, SharedFollowsTheDataDirectory) {
    Files::PersistentDataDirectory(DataDir() / "first");
    StoredSettings::Shared().SetInt("level", 5);
    // The path is derived from the directory set at the time of the call, so Shared() must be
    // asked again after each change.
    EXPECT_EQ(StoredSettings::Shared().File(), DataDir() / "first" / "settings.db");

    Files::PersistentDataDirectory(DataDir() / "second");
    EXPECT_FALSE(StoredSettings::Shared().HasKey("level"));

    Files::PersistentDataDirectory(DataDir() / "first");
    // Coming back to the first directory finds its value again, so switching away lost nothing.
    EXPECT_EQ(StoredSettings::Shared().GetInt("level"), 5);
    // The shared store and the directory setting are static and outlive the test. Both are cleared
    // so that the next test doesn't inherit them.
    StoredSettings::CloseShared();
    Files::PersistentDataDirectory({});
}

// A replay plays on a scratch copy: it reads what the player has, and
// nothing it writes, deletes or adds reaches the file.
TEST_F(StoredSettingsTest, AScratchCopyReadsTheStoreAndNeverWritesIt) {
    for (const auto& [key, value] : kEdgeEntries) ASSERT_TRUE(Write(StoredSettings::Shared(), key, value)) << key;
    StoredSettings::CloseShared();
    const std::string before = Bytes(Db());

    StoredSettings::BeginScratch();
    StoredSettings& scratch = StoredSettings::Shared();
    EXPECT_FALSE(scratch.Persistent());
    for (const auto& [key, value] : kEdgeEntries) EXPECT_EQ(Read(scratch, key, value), value) << key;
    EXPECT_TRUE(scratch.SetInt("level", 1));
    EXPECT_TRUE(scratch.DeleteKey("AppVersion"));
    EXPECT_TRUE(scratch.SetInt("added", 5));
    StoredSettings::BeginScratch();  // a second begin keeps the copy as it is
    StoredSettings::CloseShared();   // and so does closing the shared store
    EXPECT_EQ(StoredSettings::Shared().GetInt("level"), 1);
    EXPECT_FALSE(StoredSettings::Shared().HasKey("AppVersion"));
    StoredSettings::EndScratch();

    StoredSettings& player = StoredSettings::Shared();
    EXPECT_TRUE(player.Persistent());
    for (const auto& [key, value] : kEdgeEntries) EXPECT_EQ(Read(player, key, value), value) << key;
    EXPECT_FALSE(player.HasKey("added"));
    EXPECT_EQ(player.Entries().size(), kEdgeEntries.size());
    StoredSettings::CloseShared();
    EXPECT_TRUE(Bytes(Db()) == before) << "the file changed under a scratch copy";
}

// What cannot be written: the database, its directory, or both.
enum class Unwritable { File, Directory, Both };

// Runs `checks` where the permissions `what` names hold. As any user but
// root, the file or directory is made read-only for the test; root writes
// everything, so there a child process that has become `nobody` runs it,
// on files owned so that `nobody` may read but not write them.
// `checks` reports through the test's expectations; the child's exit status
// carries them back.
template <typename Checks>
void WhereUnwritable(const fs::path& dir, Unwritable what, Checks checks) {
    const fs::path db = dir / "settings.db";
    const bool root = ::geteuid() == 0;
    const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
    ASSERT_TRUE(!root || nobody);
    const bool file = what != Unwritable::Directory;
    const bool directory = what != Unwritable::File;
    if (root) {
        // Every file beside it too: a crash's log must be readable.
        fs::permissions(dir, fs::perms(0755));
        for (const auto& entry : fs::directory_iterator(dir)) {
            fs::permissions(entry.path(), fs::perms(0644));
            if (!file) {
                ASSERT_EQ(::chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
        }
        if (!directory) {
            ASSERT_EQ(::chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
    } else {
        if (file) fs::permissions(db, fs::perms(0444));
        if (directory) fs::permissions(dir, fs::perms(0555));
    }
    EXPECT_EXIT(
            {
                if (root &&
                    (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
                    std::_Exit(2);
                checks();
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    // Back to the test's own, so that it can look and clean up.
    if (root) {
        ASSERT_EQ(::chown(dir.c_str(), 0, 0), 0);
        for (const auto& entry : fs::directory_iterator(dir)) ASSERT_EQ(::chown(entry.path().c_str(), 0, 0), 0);
    }
    fs::permissions(dir, fs::perms(0700));
    fs::permissions(db, fs::perms(0644));
}

// A sound store that cannot be written still reads: the player's progress
// shows, each write is refused with an error that says why, and the file
// is not taken for a corrupt one, moved or changed.
TEST_F(StoredSettingsTest, ASoundStoreThatCannotBeWrittenOpensReadOnly) {
    struct Case {
        const char* name;
        Unwritable what;
        bool crashLog;  // the last writer died with its commits still in the log
        const char* why;
    };
    const Case cases[] = {
            {"read-only file", Unwritable::File, false, "the file is read-only"},
            {"read-only directory", Unwritable::Directory, false, "its directory is read-only"},
            {"both", Unwritable::Both, false, "the file is read-only"},
            {"read-only file, a crash's log beside it", Unwritable::File, true, "the file is read-only"},
    };
    if (::geteuid() == 0 && !::getpwnam("nobody")) GTEST_SKIP() << "root, and no user 'nobody' to drop to";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& p : FilesStartingWith("settings.db")) fs::remove(p);
        {
            StoredSettings store(DataDir());
            ASSERT_TRUE(store.SetInt("level", 7));
            ASSERT_TRUE(store.SetString("name", "kept"));
        }
        if (c.crashLog) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                StoredSettings store(DataDir());
                store.SetInt("level", 8);
                std::_Exit(0);  // no close, so no checkpoint: the write is in the log only
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_GT(fs::file_size(Wal()), 0u);
        }
        const int level = c.crashLog ? 8 : 7;
        const std::string before = Bytes(Db());
        const std::vector<fs::path> files = FilesStartingWith("settings.db");

        WhereUnwritable(DataDir(), c.what, [&] {
            LogCapture log;
            StoredSettings store(DataDir());
            EXPECT_TRUE(store.Persistent());
            EXPECT_TRUE(store.ReadOnly());
            EXPECT_EQ(log.CountOf(LogKind::Warning, "cannot be written (" + std::string(c.why) + ")"), 1);
            EXPECT_EQ(store.GetInt("level"), level);
            EXPECT_EQ(store.GetString("name"), "kept");
            EXPECT_EQ(store.Entries().size(), 2u);
            EXPECT_FALSE(store.SetInt("level", 9));
            EXPECT_FALSE(store.DeleteKey("name"));
            EXPECT_FALSE(store.DeleteAll());
            EXPECT_EQ(log.CountOf(LogKind::Error, "cannot be written"), 3);
            EXPECT_EQ(log.CountOf(LogKind::Error, Db().string()), 3);
            EXPECT_TRUE(store.Checkpoint());
            EXPECT_EQ(store.GetInt("level"), level);
        });

        EXPECT_TRUE(FilesStartingWith("settings.db.corrupt").empty());
        EXPECT_TRUE(Bytes(Db()) == before) << "the read-only file changed";
        // Reading a file with no log creates nothing beside it. (Through a
        // crash's log, SQLite may add the -shm index the next writer ignores.)
        if (!c.crashLog) {
            EXPECT_EQ(FilesStartingWith("settings.db"), files);
        }
        LogCapture log;
        StoredSettings writable(DataDir());
        EXPECT_FALSE(writable.ReadOnly());
        EXPECT_EQ(writable.GetInt("level"), level);
        EXPECT_TRUE(writable.SetInt("level", level + 1));
        EXPECT_EQ(log.CountOf(LogKind::Error), 0);
    }
}

}  // namespace storage_test
