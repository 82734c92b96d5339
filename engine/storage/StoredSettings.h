#pragma once
// StoredSettings: the game's string-keyed store of 32-bit ints, 32-bit floats
// and strings, kept in one SQLite database, settings.db, in a directory
// (normally the persistent data directory; see Shared()).
//
// Guarantees:
// - Every Set/Delete is committed when it returns: a process killed right
//   after loses nothing it was told was written. (A power cut may lose the
//   writes since the last checkpoint, never the database.)
// - Each value is stored with its kind; reading it as another kind gives the
//   default, exactly as if the key were absent.
// - A database that SQLite finds damaged (not a database, failing its
//   integrity check, or holding a settings table of another shape) is
//   renamed to settings.db.corrupt-<UTC time> (with its -wal and -shm),
//   never deleted; an error names it and a fresh store starts in its place.
// - A sound database that cannot be written (the file or its directory is
//   read-only) is opened read-only: reads answer from it, every write fails
//   with an error, and the file is left exactly as it was.
// - The store never stalls a write for a checkpoint unless its log has grown
//   past kCheckpointBound; call Checkpoint() at level loads and at quit.
//
// Keys are arbitrary UTF-8 (any bytes, in fact), compared byte for byte;
// keys and values only ever reach SQL as bound parameters.
//
// One connection, owned by the main thread: call from the main thread only.
// The store holds the database's lock while open, so a second store on the
// same directory (another process, or another object here) cannot use the
// file: it logs an error and runs in memory (Persistent() is false).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class SettingKind : std::uint8_t { Int = 1, Float = 2, String = 3 };

// "int", "float", "string".
std::string_view ToString(SettingKind kind);

class StoredSettings {
public:
    static constexpr std::string_view kFileName = "settings.db";

    // The log size at which a write checkpoints by itself. A checkpoint
    // syncs the log before folding it in, so its cost grows with the log
    // still unwritten: about 20 ms for 1 MB written in a burst, 70 ms for
    // 16 MB, far less when the kernel has already written it back. Each write
    // appends one 1 KB page, so 16 MB is about 16,000 writes: hundreds of
    // times what a level writes, and well past any burst the game makes. In
    // play the checkpoints at level loads and quit keep the log small; the
    // bound only stops a runaway writer from growing it (and the recovery
    // after a crash) without limit, at the price of one slow write.
    static constexpr std::int64_t kCheckpointBound = 16 * 1024 * 1024;

    // One entry of the store, as Entries() and Find() report it.
    struct Entry {
        std::string key;
        SettingKind kind = SettingKind::Int;
        std::int32_t intValue = 0;
        float floatValue = 0;
        std::string stringValue;
    };

    // Opens (creating if needed) settings.db in the directory, which is
    // created too. Never fails: see the guarantees above for what happens to
    // a bad, read-only or busy file. Opening checks the file and checkpoints any log a
    // crash left, so it costs milliseconds: do it at start-up.
    explicit StoredSettings(const std::filesystem::path& directory);
    // Closes the database; SQLite folds the log into it on the way.
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // The application's store, on Files::PersistentDataDirectory(), opened on
    // first use and reopened on first use after the data directory changes.
    static StoredSettings& Shared();
    // Closes the shared store (checkpointing it); the next Shared() reopens.
    // The app calls it at quit. A scratch copy (below) stays until EndScratch().
    static void CloseShared();
    // Replaces the shared store by an in-memory copy of its entries, until
    // EndScratch(): a run whose writes must not reach the player's settings
    // (a replay) plays on the copy, and the file stays exactly as it was.
    // Calling it again while a copy is in use changes nothing.
    static void BeginScratch();
    // Drops the copy and its writes; the next Shared() opens the file again.
    static void EndScratch();

    // Reads: the stored value, or `defaultValue` when the key is absent or
    // holds another kind. About a microsecond (one indexed lookup).
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // True when the key holds a value of any kind.
    bool HasKey(std::string_view key);
    // The key's entry, whatever its kind.
    std::optional<Entry> Find(std::string_view key);
    // Every entry, ordered by key (byte order).
    std::vector<Entry> Entries();

    // Writes replace the key's value and kind, and are committed on return
    // (about 10 µs on an ordinary disk). False, with an error logged, if the
    // database refused the write or the store is read-only. A NaN float reads back as a NaN (its
    // payload is not kept).
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    // Removes one key (true also when it was absent), or every key.
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Folds the log into the database and empties it, syncing both: call
    // where a pause of a few milliseconds cannot be seen (level loads, quit).
    bool Checkpoint();

    // False when the store runs in memory because the file could not be used
    // at all (or it is a scratch copy); its writes then last only as long as
    // the object.
    bool Persistent() const;
    // True when the file could be read but not written: every write fails.
    bool ReadOnly() const;
    // The database file (empty when not persistent).
    const std::filesystem::path& File() const;
    // Bytes in the log now (0 right after a checkpoint).
    std::int64_t LogBytes() const;
    // Statements prepared on the connection and not yet finalized: the
    // store's own six while it is open, plus any in flight. More than that
    // between calls is a statement leaked. Walks SQLite's list: microseconds.
    int OpenStatements() const;
    // Bytes SQLite holds across the process (every connection's caches,
    // statements and schema), from its own allocator's count.
    static std::int64_t SqliteMemoryBytes();

    // The open database; opaque outside the store's source.
    struct Connection;

private:
    // An empty store in memory (a scratch copy's start).
    StoredSettings();

    std::unique_ptr<Connection> m_db;
};

}  // namespace engine
