#pragma once
// Files: the persistent data directory and the few file operations the layers
// above need: existence, the bounded whole-file read every reader of files
// goes through (content, settings, timelines, replays, images, saves), atomic
// text write, delete, directory creation and path helpers.
//
// Failures follow one rule: a function that can fail takes an optional
// `error`. Given one, it puts the reason there (naming the file) and logs
// nothing, so the caller can report in its own words; without one, it logs
// the reason as an error. Either way it returns false or an empty result.
//
// Main thread only, like everything that touches user data, except Read and
// ReadText given an error, which share nothing (scenes are read on a worker).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Files {
public:
    using Path = std::filesystem::path;

    // The application's persistent data directory: the one given to the
    // setter (the app's --data-dir), else $XDG_DATA_HOME/tolm when that is an
    // absolute path, else ~/.local/share/tolm. Created the first time it is
    // asked for; a directory that cannot be created is logged once and still
    // returned, so every later file operation reports its own failure.
    static Path PersistentDataDirectory();
    // Overrides the directory (made absolute) and creates it; an empty path
    // goes back to the default. False when it cannot be created or is not a
    // directory: the override stands all the same (so nothing quietly falls
    // back to the default), and the caller should stop. Stores opened on the
    // old directory are not moved.
    static bool PersistentDataDirectory(const Path& directory, std::string* error = nullptr);

    // True when anything (file or directory) is at the path.
    static bool Exists(const Path& path);
    static bool IsDirectory(const Path& path);

    // The most bytes ReadText takes from one file by default: far above any
    // content, save or recording we write, far below what would exhaust memory.
    static constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;  // 256 MB

    // The whole file as bytes (UTF-8 text by convention, not checked). A file
    // holding more than `maxBytes` is refused ("larger than 256 MB, the most
    // a file may hold"); reading stops there, so a device or pipe that never
    // ends (/dev/zero) costs at most that much memory. The error names the
    // file: "Files: cannot read FILE: REASON".
    static std::optional<std::string> ReadText(const Path& file, std::string* error = nullptr,
                                               std::size_t maxBytes = kMaxReadBytes);
    // The same read for callers that name the file their own way (content
    // errors are "FILE: /: cannot be read: REASON"): on failure `reason` gets
    // only why ("Permission denied", "larger than 256 MB, ..."), and nothing
    // is logged.
    static std::optional<std::string> Read(const Path& file, std::string& reason, std::size_t maxBytes = kMaxReadBytes);

    // Replaces the file's content so that a crash at any point leaves either
    // the old content or the new one, never a mix: the text goes to a
    // temporary file in the same directory, is synced, renamed over the file,
    // and the directory is synced. A step that fails before the rename leaves
    // the old file untouched and removes the temporary. If only the final
    // directory sync fails, the new content is in place but its rename may
    // not survive a power cut, and the write is reported as failed. A
    // successful write also removes the temporaries of this file that killed
    // writers left (those whose process is gone). The directory must exist;
    // a target that exists and is not a regular file (a device, a pipe, a
    // directory) is refused, since the rename would replace it.
    // Cost: two fsyncs, milliseconds on a real disk, and a directory scan.
    static bool WriteTextAtomic(const Path& file, std::string_view text, std::string* error = nullptr);

    // Makes the writes acknowledged so far outlast the program. The browser
    // build keeps the data directory in memory, backed by the page's
    // IndexedDB; this starts copying it there (in the background, in order:
    // a write that follows one in flight is copied after it), so a reload
    // or a closed tab keeps it. The desktop's writes are synced as they go,
    // so there it does nothing. Every write that reports success (the
    // atomic text write, the stored settings) calls it.
    static void Persist();

    // Removes a file (not a directory). True when nothing is left at the
    // path, including when nothing was there.
    static bool Delete(const Path& file, std::string* error = nullptr);

    // Creates the directory and its missing parents; true if it exists after.
    static bool CreateDirectories(const Path& directory, std::string* error = nullptr);

    // Joins two parts with one separator. An empty part leaves the other as it
    // is; an absolute second part replaces the first (as the platform does).
    static std::string Join(std::string_view first, std::string_view second);

    // "/a/b/c.txt" -> {"/a/b", "c", "txt"}: the directory part, the file name
    // without its extension, and the extension without its dot. Join(directory,
    // name + "." + extension) gives the path back when there is an extension.
    struct PathParts {
        std::string directory;
        std::string name;
        std::string extension;
    };
    static PathParts Split(std::string_view path);

private:
    friend class StoredSettings;
    // Bumped by every change of the data directory, so the shared store can
    // tell cheaply that it has to reopen.
    static std::uint64_t DataDirectoryGeneration();
};

}  // namespace engine
