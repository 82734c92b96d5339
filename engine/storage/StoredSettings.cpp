#include "engine/storage/StoredSettings.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Settings rows are a few dozen bytes, and every write appends one page to
// the log, so small pages keep the log (and the checkpoint that syncs it)
// small. Only applies to a new file; an existing one keeps its page size.
constexpr int kPageSize = 1024;
// Each log frame carries a 24-byte header; the log itself a 32-byte one.
constexpr std::int64_t kFrameHeader = 24;
constexpr std::int64_t kLogHeader = 32;

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS settings("
                                " key TEXT PRIMARY KEY NOT NULL,"
                                " kind INTEGER NOT NULL,"
                                " value"  // no type: SQLite keeps the int, real or text exactly as bound
                                ") WITHOUT ROWID";

// Why an open failed decides what happens to the file.
enum class OpenFailure {
    None,
    Busy,     // another connection holds the lock: the file is fine, leave it alone
    Damaged,  // not a database, corrupt, or not our schema: move it aside
    Refused,  // the system refused (read-only, no directory, I/O): says nothing against the file
};

enum class Access { ReadWrite, ReadOnly };

struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { Finalize(); }
    void Finalize() {
        sqlite3_finalize(handle);
        handle = nullptr;
    }
};

// Resets a statement when a call is done with it, so it holds no lock or row.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() { sqlite3_reset(statement); }
};

// Binds a string as text without copying. An empty view may have a null
// data pointer, which SQLite would store as NULL instead of "".
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return SQLITE_TOOBIG;
    return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

}  // namespace

std::string_view ToString(SettingKind kind) {
    switch (kind) {
    case SettingKind::Int:
        return "int";
    case SettingKind::Float:
        return "float";
    case SettingKind::String:
        return "string";
    }
    return "?";
}

struct StoredSettings::Connection {
    sqlite3* db = nullptr;
    fs::path file;  // empty in memory
    // Why the file is read-only to this store; empty when it can write.
    std::string readOnly;
    Statement get, set, has, remove, removeAll, list;
    std::int64_t pageSize = kPageSize;
    std::int64_t logFrames = 0;  // frames in the log, as the log hook last said

    ~Connection() {
        // Statements go first: a connection with live statements stays open.
        for (Statement* s : {&get, &set, &has, &remove, &removeAll, &list}) s->Finalize();
        sqlite3_close(db);
    }

    std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // The first column of the first row of a pragma, or the failure code.
    int Query(const char* sql, std::string& out) {
        Statement statement;
        int rc = sqlite3_prepare_v2(db, sql, -1, &statement.handle, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(statement.handle);
        if (rc == SQLITE_ROW) {
            out = ColumnText(statement.handle, 0);
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int Prepare(Statement& statement, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement.handle, nullptr);
    }

    int PrepareAll() {
        int rc = SQLITE_OK;
        auto prepare = [&](Statement& s, const char* sql) {
            if (rc == SQLITE_OK) rc = Prepare(s, sql);
        };
        prepare(get, "SELECT kind, value FROM settings WHERE key = ?1");
        prepare(set, "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3)"
                     " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        prepare(has, "SELECT 1 FROM settings WHERE key = ?1");
        prepare(remove, "DELETE FROM settings WHERE key = ?1");
        prepare(removeAll, "DELETE FROM settings");
        prepare(list, "SELECT key, kind, value FROM settings ORDER BY key");
        return rc;
    }

    static int OnLogCommit(void* self, sqlite3*, const char*, int frames) {
        static_cast<Connection*>(self)->logFrames = frames;
        return SQLITE_OK;
    }

    std::int64_t LogBytes() const { return logFrames == 0 ? 0 : kLogHeader + logFrames * (pageSize + kFrameHeader); }
};

namespace {

struct Opened {
    std::unique_ptr<StoredSettings::Connection> connection;
    OpenFailure failure = OpenFailure::None;
    std::string reason;
};

// Only a file that SQLite finds bad is moved aside. A read-only file, a full
// disk or an I/O error says nothing against the file, and moving it would
// start the next run from a fresh store with the player's progress set aside.
OpenFailure Classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenFailure::Busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return OpenFailure::Damaged;
    default:
        return OpenFailure::Refused;
    }
}

// "file:" and the path, percent-encoded where a URI needs it.
std::string FileUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// Opens the file, checks it and sets the connection up; ReadOnly opens an
// existing file without writing anything to it or beside it. On any failure
// the connection is closed again, so the file can be moved.
Opened TryOpen(const fs::path& file, Access access) {
    Opened out;
    auto connection = std::make_unique<StoredSettings::Connection>();
    connection->file = file;
    auto fail = [&](int rc, std::string reason) {
        out.failure = Classify(rc);
        out.reason = std::move(reason);
        return std::move(out);
    };
    const bool readOnly = access == Access::ReadOnly;

    int rc;
    if (!readOnly) {
        rc = sqlite3_open_v2(file.c_str(), &connection->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    } else {
        // A log on disk may hold commits the file lacks, so it is read under
        // SQLite's locks (its index may then need a -shm file beside it).
        // Without one the file holds everything, and opening it immutable
        // takes no lock and creates no file: a reader that made an empty log
        // here would leave one the next writer might not be able to open.
        const bool log = Files::Exists(WithSuffix(file, "-wal"));
        rc = sqlite3_open_v2((FileUri(file) + (log ? "?mode=ro" : "?immutable=1")).c_str(), &connection->db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    }
    if (rc != SQLITE_OK) return fail(rc, connection->Message());
    // Closing a connection folds its log into the file and deletes the log.
    // Done to a file that is about to be moved aside, that would alter it and
    // lose a log it could not read, so it is off until the file has passed
    // its checks.
    sqlite3_db_config(connection->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite quietly opens a file it may not write read-only; the store then
    // opens it again as ReadOnly, which needs none of the set-up below.
    if (!readOnly && sqlite3_db_readonly(connection->db, "main") == 1)
        return fail(SQLITE_READONLY, "the file cannot be written");

    if (!readOnly) {
        // Exclusive locking before the first access: the log's index then
        // lives in this process's memory (no -shm file), each transaction
        // skips the file-lock calls, and the lock marks the file as owned by
        // this store. (A read-only descriptor cannot take that lock.)
        connection->Exec("PRAGMA locking_mode = EXCLUSIVE");
        if (connection->Exec(("PRAGMA page_size = " + std::to_string(kPageSize)).c_str()) != SQLITE_OK)
            return fail(sqlite3_extended_errcode(connection->db), connection->Message());
    }

    // The check reads before anything writes, so a bad file is moved aside
    // as it was found; garbage fails at its first read.
    std::string answer;
    rc = connection->Query("PRAGMA quick_check", answer);
    if (rc != SQLITE_OK) return fail(rc, connection->Message());
    if (answer != "ok") {
        // The check lists every bad cell; the log needs the first few.
        constexpr std::size_t kShown = 160;
        if (answer.size() > kShown) answer = answer.substr(0, kShown) + "...";
        for (char& c : answer)
            if (c == '\n') c = ' ';
        return fail(SQLITE_CORRUPT, "integrity check failed: " + answer);
    }

    // A settings table of another shape fails here, still before any write.
    rc = connection->Query("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", answer);
    if (rc != SQLITE_OK) return fail(rc, connection->Message());
    bool fresh = answer == "0";
    if (!fresh && (rc = connection->PrepareAll()) != SQLITE_OK)
        return fail(SQLITE_CORRUPT, "unexpected contents: " + connection->Message());
    if (readOnly) {
        // Nothing to read and no way to write: no store at all.
        if (fresh) return fail(SQLITE_READONLY, "it holds no settings and cannot be written");
        out.connection = std::move(connection);
        return out;
    }

    rc = connection->Query("PRAGMA journal_mode = WAL", answer);
    if (rc != SQLITE_OK) return fail(rc, connection->Message());
    if (answer != "wal") return fail(SQLITE_IOERR, "cannot switch it to write-ahead logging");

    // NORMAL: a commit is in the log (and so survives the process) when it
    // returns; the log is synced at checkpoints, not at every commit, which
    // would cost milliseconds per write.
    if ((rc = connection->Exec("PRAGMA synchronous = NORMAL")) != SQLITE_OK ||
        (rc = connection->Exec("PRAGMA wal_autocheckpoint = 0")) != SQLITE_OK)
        return fail(rc, connection->Message());
    if (fresh && ((rc = connection->Exec(kSchema)) != SQLITE_OK || (rc = connection->PrepareAll()) != SQLITE_OK))
        return fail(rc, connection->Message());
    // Takes the write lock now and keeps it, so a second store on the file
    // finds out at its open, not at its first write.
    if ((rc = connection->Exec("BEGIN EXCLUSIVE")) != SQLITE_OK || (rc = connection->Exec("COMMIT")) != SQLITE_OK)
        return fail(rc, connection->Message());

    if (connection->Query("PRAGMA page_size", answer) == SQLITE_OK && !answer.empty())
        connection->pageSize = std::stoll(answer);
    // Registered after wal_autocheckpoint, which installs a hook of its own.
    sqlite3_wal_hook(connection->db, &StoredSettings::Connection::OnLogCommit, connection.get());
    sqlite3_db_config(connection->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out.connection = std::move(connection);
    return out;
}

std::unique_ptr<StoredSettings::Connection> OpenInMemory() {
    auto connection = std::make_unique<StoredSettings::Connection>();
    if (sqlite3_open_v2(":memory:", &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
        connection->Exec(kSchema) != SQLITE_OK || connection->PrepareAll() != SQLITE_OK) {
        // Only an allocation failure gets here; the store then answers every
        // read with its default and refuses every write.
        Log::Error("StoredSettings: cannot even open a store in memory: " + connection->Message());
        return nullptr;
    }
    return connection;
}

// Why a file that SQLite would not write cannot be written, in words; `fallback`
// (SQLite's own reason) when the permissions allow it.
std::string UnwritableReason(const fs::path& file, const std::string& fallback) {
    if (::access(file.c_str(), W_OK) != 0) return "the file is read-only";
    const fs::path directory = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (::access(directory.c_str(), W_OK) != 0) return "its directory is read-only";
    return fallback;
}

// Renames the file and its log files to <file>.corrupt-<UTC time>[-n]; the
// name of the moved database, or empty (and why) when it could not be moved.
fs::path MoveAside(const fs::path& file, std::string& why) {
    fs::path aside = WithSuffix(file, ".corrupt-" + UtcStamp());
    for (int n = 2; Files::Exists(aside) || Files::Exists(WithSuffix(aside, "-wal")); ++n)
        aside = WithSuffix(file, ".corrupt-" + UtcStamp() + "-" + std::to_string(n));
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        why = std::strerror(errno);
        return {};
    }
    // The logs keep SQLite's naming next to the moved file, so the set still
    // opens as one database for whoever wants to look at it. An empty log
    // (SQLite makes one when it reads a file in log mode) holds nothing.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path log = WithSuffix(file, suffix);
        std::error_code code;
        if (!Files::Exists(log)) continue;
        if (fs::file_size(log, code) == 0 && !code)
            fs::remove(log, code);
        else
            ::rename(log.c_str(), WithSuffix(aside, suffix).c_str());
    }
    return aside;
}

}  // namespace

StoredSettings::StoredSettings(const fs::path& directory) {
    fs::path file = directory / kFileName;
    std::string why;
    if (!Files::CreateDirectories(directory, &why)) {
        Log::Error("StoredSettings: " + why + "; keeping settings in memory for this run");
        m_db = OpenInMemory();
        return;
    }

    Opened opened = TryOpen(file, Access::ReadWrite);
    if (opened.failure == OpenFailure::Refused && Files::Exists(file)) {
        // Most often the file or its directory is read-only (a copy off a
        // backup, a locked-down account): the settings can still be read.
        Opened readOnly = TryOpen(file, Access::ReadOnly);
        if (readOnly.failure == OpenFailure::None) {
            m_db = std::move(readOnly.connection);
            m_db->readOnly = UnwritableReason(file, opened.reason);
            Log::Warning("StoredSettings: " + file.string() + " cannot be written (" + m_db->readOnly +
                         "); reading it as it is and refusing every write for this run");
            return;
        }
        // Reading it found more than the write did (a damaged file, a lock).
        if (readOnly.failure != OpenFailure::Refused) opened = std::move(readOnly);
    }
    if (opened.failure == OpenFailure::Damaged && Files::Exists(file)) {
        fs::path aside = MoveAside(file, why);
        if (aside.empty()) {
            Log::Error("StoredSettings: " + file.string() + " cannot be used (" + opened.reason +
                       ") nor moved aside (" + why + "); keeping settings in memory for this run");
            m_db = OpenInMemory();
            return;
        }
        Log::Error("StoredSettings: " + file.string() + " cannot be used (" + opened.reason + "); moved it to " +
                   aside.string() + " and started a fresh store");
        opened = TryOpen(file, Access::ReadWrite);
    }
    switch (opened.failure) {
    case OpenFailure::None:
        m_db = std::move(opened.connection);
        // Folds in whatever log a crash left, while a pause is still invisible.
        Checkpoint();
        return;
    case OpenFailure::Busy:
        Log::Error("StoredSettings: " + file.string() +
                   " is in use by another store (is another tolm running on this data directory?); "
                   "keeping settings in memory for this run");
        break;
    case OpenFailure::Damaged:
    case OpenFailure::Refused:
        Log::Error("StoredSettings: cannot open " + file.string() + " (" + opened.reason +
                   "); keeping settings in memory for this run");
        break;
    }
    m_db = OpenInMemory();
}

StoredSettings::StoredSettings() : m_db(OpenInMemory()) {}

StoredSettings::~StoredSettings() = default;

// --- the shared store ------------------------------------------------------------

namespace {

struct SharedStore {
    std::unique_ptr<StoredSettings> store;
    std::uint64_t generation = 0;
    bool scratch = false;  // store is an in-memory copy, kept until EndScratch

    SharedStore() {
        // Statics die in the reverse order of their making: touching the
        // log's state first keeps it alive for anything the store logs when
        // it closes at exit.
        Log::OnMessage();
        Log::Count(LogKind::Info);
    }
};

SharedStore& TheSharedStore() {
    static SharedStore shared;
    return shared;
}

}  // namespace

StoredSettings& StoredSettings::Shared() {
    SharedStore& shared = TheSharedStore();
    if (shared.scratch) return *shared.store;
    std::uint64_t generation = Files::DataDirectoryGeneration();
    if (!shared.store || shared.generation != generation) {
        shared.store.reset();  // lets go of the old file's lock first
        shared.store = std::make_unique<StoredSettings>(Files::PersistentDataDirectory());
        shared.generation = generation;
    }
    return *shared.store;
}

void StoredSettings::CloseShared() {
    if (!TheSharedStore().scratch) TheSharedStore().store.reset();
}

void StoredSettings::BeginScratch() {
    SharedStore& shared = TheSharedStore();
    if (shared.scratch) return;
    std::unique_ptr<StoredSettings> copy(new StoredSettings());
    for (const Entry& entry : Shared().Entries()) {
        switch (entry.kind) {
        case SettingKind::Int:
            copy->SetInt(entry.key, entry.intValue);
            break;
        case SettingKind::Float:
            copy->SetFloat(entry.key, entry.floatValue);
            break;
        case SettingKind::String:
            copy->SetString(entry.key, entry.stringValue);
            break;
        }
    }
    shared.store = std::move(copy);  // closes the file: nothing can write to it now
    shared.scratch = true;
}

void StoredSettings::EndScratch() {
    SharedStore& shared = TheSharedStore();
    if (!shared.scratch) return;
    shared.store.reset();
    shared.scratch = false;
}

// --- reads ---------------------------------------------------------------------------

namespace {

// The value of a row's column as the kind says, if it holds one.
std::optional<std::int32_t> IntOf(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER) return std::nullopt;
    sqlite3_int64 value = sqlite3_column_int64(row, column);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<float> FloatOf(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:
        return static_cast<float>(sqlite3_column_double(row, column));
    case SQLITE_NULL:
        return std::numeric_limits<float>::quiet_NaN();  // SQLite stores NaN as NULL
    default:
        return std::nullopt;
    }
}

std::optional<std::string> StringOf(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) != SQLITE_TEXT) return std::nullopt;
    return ColumnText(row, column);
}

bool KindIs(sqlite3_stmt* row, SettingKind kind) { return sqlite3_column_int64(row, 0) == static_cast<int>(kind); }

std::optional<StoredSettings::Entry> EntryOf(std::string key, sqlite3_stmt* row, int kindColumn) {
    StoredSettings::Entry entry;
    entry.key = std::move(key);
    sqlite3_int64 kind = sqlite3_column_int64(row, kindColumn);
    int value = kindColumn + 1;
    if (kind == static_cast<int>(SettingKind::Int)) {
        auto v = IntOf(row, value);
        if (!v) return std::nullopt;
        entry.intValue = *v;
    } else if (kind == static_cast<int>(SettingKind::Float)) {
        auto v = FloatOf(row, value);
        if (!v) return std::nullopt;
        entry.floatValue = *v;
    } else if (kind == static_cast<int>(SettingKind::String)) {
        auto v = StringOf(row, value);
        if (!v) return std::nullopt;
        entry.stringValue = std::move(*v);
    } else {
        return std::nullopt;  // a kind this version does not know: treat as absent
    }
    entry.kind = static_cast<SettingKind>(kind);
    return entry;
}

}  // namespace

// Runs the lookup of one key and hands the row (or nullptr) to `read`.
template <typename Read>
static auto LookUp(StoredSettings::Connection* db, std::string_view key, Read read) -> decltype(read(nullptr)) {
    if (!db) return read(nullptr);
    sqlite3_stmt* statement = db->get.handle;
    ResetOnExit reset{statement};
    int rc = BindText(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return read(statement);
    if (rc != SQLITE_DONE) Log::Error("StoredSettings: cannot read '" + std::string(key) + "': " + db->Message());
    return read(nullptr);
}

std::int32_t StoredSettings::GetInt(std::string_view key, std::int32_t defaultValue) {
    return LookUp(m_db.get(), key, [&](sqlite3_stmt* row) {
        if (!row || !KindIs(row, SettingKind::Int)) return defaultValue;
        return IntOf(row, 1).value_or(defaultValue);
    });
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) {
    return LookUp(m_db.get(), key, [&](sqlite3_stmt* row) {
        if (!row || !KindIs(row, SettingKind::Float)) return defaultValue;
        return FloatOf(row, 1).value_or(defaultValue);
    });
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
    return LookUp(m_db.get(), key, [&](sqlite3_stmt* row) {
        if (!row || !KindIs(row, SettingKind::String)) return std::string(defaultValue);
        return StringOf(row, 1).value_or(std::string(defaultValue));
    });
}

std::optional<StoredSettings::Entry> StoredSettings::Find(std::string_view key) {
    return LookUp(m_db.get(), key, [&](sqlite3_stmt* row) -> std::optional<Entry> {
        if (!row) return std::nullopt;
        return EntryOf(std::string(key), row, 0);
    });
}

bool StoredSettings::HasKey(std::string_view key) {
    if (!m_db) return false;
    sqlite3_stmt* statement = m_db->has.handle;
    ResetOnExit reset{statement};
    int rc = BindText(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error("StoredSettings: cannot read '" + std::string(key) + "': " + m_db->Message());
    return rc == SQLITE_ROW;
}

std::vector<StoredSettings::Entry> StoredSettings::Entries() {
    std::vector<Entry> entries;
    if (!m_db) return entries;
    sqlite3_stmt* statement = m_db->list.handle;
    ResetOnExit reset{statement};
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        if (auto entry = EntryOf(ColumnText(statement, 0), statement, 1)) entries.push_back(std::move(*entry));
    if (rc != SQLITE_DONE) Log::Error("StoredSettings: cannot list the keys: " + m_db->Message());
    return entries;
}

// --- writes ----------------------------------------------------------------------------

namespace {

// Steps a write statement (already bound) and checks the outcome.
bool Commit(StoredSettings::Connection& db, sqlite3_stmt* statement, int rc, std::string_view what) {
    ResetOnExit reset{statement};
    std::string where = db.file.empty() ? std::string("the in-memory store") : db.file.string();
    if (!db.readOnly.empty()) {
        Log::Error("StoredSettings: cannot " + std::string(what) + " in " + where + ": it cannot be written (" +
                   db.readOnly + ")");
        return false;
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        Files::Persist();
        return true;
    }
    Log::Error("StoredSettings: cannot " + std::string(what) + " in " + where + ": " + db.Message());
    return false;
}

}  // namespace

template <typename Bind>
static bool Upsert(StoredSettings& store, StoredSettings::Connection* db, std::string_view key, SettingKind kind,
                   Bind bindValue) {
    if (!db) return false;
    sqlite3_stmt* statement = db->set.handle;
    int rc = BindText(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, static_cast<int>(kind));
    if (rc == SQLITE_OK) rc = bindValue(statement);
    if (!Commit(*db, statement, rc, "write '" + std::string(key) + "'")) return false;
    if (db->LogBytes() >= StoredSettings::kCheckpointBound) store.Checkpoint();
    return true;
}

bool StoredSettings::SetInt(std::string_view key, std::int32_t value) {
    return Upsert(*this, m_db.get(), key, SettingKind::Int,
                  [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
}

bool StoredSettings::SetFloat(std::string_view key, float value) {
    return Upsert(*this, m_db.get(), key, SettingKind::Float,
                  [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, static_cast<double>(value)); });
}

bool StoredSettings::SetString(std::string_view key, std::string_view value) {
    return Upsert(*this, m_db.get(), key, SettingKind::String,
                  [value](sqlite3_stmt* s) { return BindText(s, 3, value); });
}

bool StoredSettings::DeleteKey(std::string_view key) {
    if (!m_db) return false;
    sqlite3_stmt* statement = m_db->remove.handle;
    return Commit(*m_db, statement, BindText(statement, 1, key), "delete '" + std::string(key) + "'");
}

bool StoredSettings::DeleteAll() {
    if (!m_db) return false;
    return Commit(*m_db, m_db->removeAll.handle, SQLITE_OK, "delete every key");
}

// --- the log -------------------------------------------------------------------------------

bool StoredSettings::Checkpoint() {
    // In memory or read-only there is no log of this store's to fold.
    if (!m_db || m_db->file.empty() || !m_db->readOnly.empty()) return m_db != nullptr;
    // TRUNCATE also empties the log file, so the disk it took is given back.
    int rc = sqlite3_wal_checkpoint_v2(m_db->db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error("StoredSettings: checkpoint of " + m_db->file.string() + " failed: " + m_db->Message());
        return false;
    }
    m_db->logFrames = 0;
    return true;
}

bool StoredSettings::Persistent() const { return m_db && !m_db->file.empty(); }

bool StoredSettings::ReadOnly() const { return m_db && !m_db->readOnly.empty(); }

const fs::path& StoredSettings::File() const {
    static const fs::path none;
    return m_db ? m_db->file : none;
}

std::int64_t StoredSettings::LogBytes() const { return m_db ? m_db->LogBytes() : 0; }

int StoredSettings::OpenStatements() const {
    if (!m_db || !m_db->db) return 0;
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(m_db->db, nullptr); s; s = sqlite3_next_stmt(m_db->db, s)) ++count;
    return count;
}

std::int64_t StoredSettings::SqliteMemoryBytes() { return sqlite3_memory_used(); }

}  // namespace engine
