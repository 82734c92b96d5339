#include "engine/storage/Files.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/ErrorLine.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicWrite.h"

namespace engine {
namespace {

struct DataDirectoryState {
    Files::Path chosen;    // set by --data-dir; empty for the default
    Files::Path ensured;   // the last directory known to exist
    Files::Path reported;  // the last directory whose creation failure was logged
    std::uint64_t generation = 0;
};

DataDirectoryState& DataDirectory() {
    static DataDirectoryState state;
    return state;
}

bool Report(std::string* error, std::string message) {
    message = ErrorLine(message);
    if (error)
        *error = std::move(message);
    else
        Log::Error(message);
    return false;
}

std::string Reason(int code) { return std::strerror(code); }

// A byte count as people read it: "256 MB", "4 KB", "100 bytes" (powers of 1024).
std::string SizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

Files::Path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // Services and some containers run without HOME; the password database
    // still knows where the user lives.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    return {};
}

Files::Path DefaultDataDirectory() {
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && Files::Path(xdg).is_absolute())
        return Files::Path(xdg) / "tolm";
    Files::Path home = HomeDirectory();
    if (!home.empty()) return home / ".local" / "share" / "tolm";
    return std::filesystem::temp_directory_path() / "tolm";
}

// A name no other writer picks: the target's name, ".tmp-", the writing
// process's id and six random characters. The id keeps two processes apart
// even when they share the generator's state (a fork), and tells a later
// write whether the writer of a leftover is still alive. Kept visible (no
// leading dot) so a crash's leftover is easy to spot next to its file.
constexpr std::string_view kTemporaryMark = ".tmp-";

Files::Path TemporaryNameFor(const Files::Path& file) {
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix = std::string(kTemporaryMark) + std::to_string(::getpid()) + "-";
    for (int i = 0; i < 6; ++i) suffix += kChars[random() % kChars.size()];
    Files::Path name = file;
    name += suffix;
    return name;
}

// Removes the temporaries of `file` that a killed writer left behind: those
// whose writer process no longer exists. A live writer's temporary (another
// process mid-write) is left alone. Costs one scan of the directory, small
// beside the write's two syncs; a failure only leaves the litter.
void RemoveLeftoverTemporaries(const Files::Path& file) {
    std::string prefix = file.filename().string() + std::string(kTemporaryMark);
    Files::Path directory = file.parent_path().empty() ? Files::Path(".") : file.parent_path();
    std::error_code code;
    for (std::filesystem::directory_iterator it(directory, code), end; !code && it != end; it.increment(code)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos) continue;
        pid_t pid = 0;
        auto [stop, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
        if (error != std::errc() || stop != rest.data() + dash || pid <= 0) continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int SyncDirectoryOf(const Files::Path& file) {
    Files::Path directory = file.parent_path();
    if (directory.empty()) directory = ".";
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

}  // namespace

// --- data directory ---------------------------------------------------------------

Files::Path Files::PersistentDataDirectory() {
    DataDirectoryState& state = DataDirectory();
    Path directory = state.chosen.empty() ? DefaultDataDirectory() : state.chosen;
    if (directory == state.ensured) return directory;
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (!code && std::filesystem::is_directory(directory, code)) {
        state.ensured = directory;
    } else if (directory != state.reported) {
        state.reported = directory;
        Log::Error("Files: cannot create the data directory " + directory.string() + ": " +
                   (code ? code.message() : std::string("not a directory")));
    }
    return directory;
}

bool Files::PersistentDataDirectory(const Path& directory, std::string* error) {
    DataDirectoryState& state = DataDirectory();
    std::error_code code;
    Path absolute = directory.empty() ? Path() : std::filesystem::absolute(directory, code);
    state.chosen = code ? directory : absolute.lexically_normal();
    ++state.generation;
    if (directory.empty()) return true;
    std::filesystem::create_directories(state.chosen, code);
    if (code)
        return Report(error,
                      "cannot create the data directory " + state.chosen.string() + ": " + code.message());
    if (!std::filesystem::is_directory(state.chosen, code))
        return Report(error,
                      "cannot use " + state.chosen.string() + " as the data directory: it is not a directory");
    state.ensured = state.chosen;
    return true;
}

std::uint64_t Files::DataDirectoryGeneration() { return DataDirectory().generation; }

// --- queries and simple operations ---------------------------------------------------

bool Files::Exists(const Path& path) {
    std::error_code code;
    return std::filesystem::exists(std::filesystem::symlink_status(path, code));
}

bool Files::IsDirectory(const Path& path) {
    std::error_code code;
    return std::filesystem::is_directory(path, code);
}

std::optional<std::string> Files::Read(const Path& file, std::string& reason, std::size_t maxBytes) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = Reason(errno);
        return std::nullopt;
    }
    auto fail = [&](std::string why) {
        ::close(fd);
        reason = std::move(why);
        return std::nullopt;
    };
    const std::string tooLarge = "larger than " + SizeText(maxBytes) + ", the most a file may hold";
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return fail(tooLarge);
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
    // The size fstat gives is only a hint (a device says 0, a file may grow
    // meanwhile): the bound holds on what is actually read.
    std::array<char, 64 * 1024> buffer;
    while (true) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Reason(errno));
        }
        if (static_cast<std::size_t>(n) > maxBytes - text.size()) return fail(tooLarge);
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

std::optional<std::string> Files::ReadText(const Path& file, std::string* error, std::size_t maxBytes) {
    std::string reason;
    std::optional<std::string> text = Read(file, reason, maxBytes);
    if (!text) Report(error, "Files: cannot read " + file.string() + ": " + reason);
    return text;
}

bool Files::WriteTextAtomic(const Path& file, std::string_view text, std::string* error) {
    if (!engine::WriteTextAtomic(file, text, nullptr, error)) return false;
    Persist();
    return true;
}

void Files::Persist() {
#ifdef __EMSCRIPTEN__
    // The page's script (apps/web/storage.js) mounts the data directory and copies it.
    EM_ASM({
        if (Module.tolmPersist) Module.tolmPersist();
    });
#endif
}

bool Files::Delete(const Path& file, std::string* error) {
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) {
        Persist();
        return true;
    }
    return Report(error, "Files: cannot delete " + file.string() + ": " + Reason(errno));
}

bool Files::CreateDirectories(const Path& directory, std::string* error) {
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (code) return Report(error, "Files: cannot create " + directory.string() + ": " + code.message());
    if (!std::filesystem::is_directory(directory, code))
        return Report(error, "Files: cannot create " + directory.string() + ": a file is in the way");
    return true;
}

// --- paths ------------------------------------------------------------------------------

std::string Files::Join(std::string_view first, std::string_view second) {
    if (first.empty()) return std::string(second);
    if (second.empty()) return std::string(first);
    return (Path(first) / Path(second)).string();
}

Files::PathParts Files::Split(std::string_view path) {
    Path p(path);
    std::string extension = p.extension().string();
    if (!extension.empty()) extension.erase(0, 1);  // the dot
    return {p.parent_path().string(), p.stem().string(), extension};
}

// --- the atomic write ------------------------------------------------------------------

std::string_view ToString(AtomicWriteStep step) {
    switch (step) {
    case AtomicWriteStep::CreateTemporary:
        return "create temporary";
    case AtomicWriteStep::Write:
        return "write";
    case AtomicWriteStep::SyncFile:
        return "sync";
    case AtomicWriteStep::Close:
        return "close";
    case AtomicWriteStep::Rename:
        return "rename";
    case AtomicWriteStep::SyncDirectory:
        return "sync directory";
    }
    return "?";
}

bool WriteTextAtomic(const std::filesystem::path& file, std::string_view text, AtomicWriteFaults* faults,
                     std::string* error) {
    auto injected = [faults](AtomicWriteStep step) { return faults ? faults->Before(step) : 0; };
    auto fail = [&](AtomicWriteStep step, int code) {
        return Report(error, "Files: cannot write " + file.string() + ": " + std::string(ToString(step)) +
                                     " failed: " + Reason(code));
    };

    // The rename puts a file in place of whatever is there: a device
    // (--screenshot /dev/null), a pipe or a directory is refused.
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return Report(error, "Files: cannot write " + file.string() + ": it exists and is not a regular file");

    Files::Path temporary;
    int fd = -1;
    int code = injected(AtomicWriteStep::CreateTemporary);
    for (int attempt = 0; code == 0 && fd < 0; ++attempt) {
        temporary = TemporaryNameFor(file);
        // 0666 so the user's umask decides, as for any file the app creates.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 8)) code = errno;
    }
    if (code != 0) return fail(AtomicWriteStep::CreateTemporary, code);

    // Until the rename, the old file is untouched: any failure only has to
    // take the temporary away again.
    auto abandon = [&](AtomicWriteStep step, int why) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return fail(step, why);
    };
    if ((code = injected(AtomicWriteStep::Write)) != 0 || (code = WriteAll(fd, text)) != 0)
        return abandon(AtomicWriteStep::Write, code);
    if ((code = injected(AtomicWriteStep::SyncFile)) != 0 || (::fsync(fd) != 0 && (code = errno) != 0))
        return abandon(AtomicWriteStep::SyncFile, code);
    if ((code = injected(AtomicWriteStep::Close)) != 0) return abandon(AtomicWriteStep::Close, code);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon(AtomicWriteStep::Close, errno);
    if ((code = injected(AtomicWriteStep::Rename)) != 0 ||
        (::rename(temporary.c_str(), file.c_str()) != 0 && (code = errno) != 0))
        return abandon(AtomicWriteStep::Rename, code);

    if ((code = injected(AtomicWriteStep::SyncDirectory)) != 0 || (code = SyncDirectoryOf(file)) != 0)
        return fail(AtomicWriteStep::SyncDirectory, code);
    RemoveLeftoverTemporaries(file);
    return true;
}

}  // namespace engine
