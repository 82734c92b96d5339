#pragma once
// FileConfiguration: where one save file lives — a directory (relative to the
// persistent data directory, or a full path), a file name and an extension.
//
// Names are checked where they become a path (GetFilePath, Check): a file
// name or extension with a path separator, "." or "..", or a relative
// directory that is absolute or climbs out with "..", is refused with an
// error, so a name built from outside input (an id, an iteration name) can
// never reach a file outside the save directory. A FullPath directory is
// taken as given: whoever writes one chooses the place on purpose.

#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"

namespace PellkinTools::Core::Save {

enum class DirectoryMode : std::int32_t {
    RelativeToAppData = 0,  // `directory` is under the persistent data directory
    FullPath = 1,           // `directory` is used unchanged
};
TOLM_ENUM(DirectoryMode)

class FileConfiguration {
public:
    TOLM_RECORD(FileConfiguration)

    DirectoryMode directoryMode = DirectoryMode::RelativeToAppData;
    std::string directory;
    std::string fileName = "mySave";
    std::string fileExtension = "save";  // without the dot

    FileConfiguration() = default;
    FileConfiguration(DirectoryMode directoryMode_, std::string directory_, std::string fileName_,
                      std::string fileExtension_);
    // FullPath, with the directory part, the name without its extension and
    // the extension without its dot of `fullpath` ("/a/b/c.txt" -> "/a/b", "c",
    // "txt").
    explicit FileConfiguration(const std::string& fullpath);

    // The persistent data directory joined with `directory` (RelativeToAppData;
    // an empty `directory` gives the data directory itself), or `directory`
    // unchanged (FullPath). Not checked: see GetFilePath.
    std::string fileDirectory() const;

    // fileDirectory() joined with fileName + "." + fileExtension. A refused
    // configuration (see Check) logs an error naming it and gives "".
    std::string GetFilePath() const;

    // True when the configuration names a file inside its directory (see the
    // top of this file); otherwise false with the reason in `why`.
    bool Check(std::string* why = nullptr) const;

    // `fileName` for iterations below 2; otherwise fileName + "_" + the
    // iteration with at least four digits ("slot_0002", "slot_12345").
    static std::string GetFileIterationName(const std::string& fileName, int iteration);

    // A FullPath configuration in fileConfig's directory, named after
    // iteration `iterationIndex` of its file name, with the same extension.
    // For -1: the first iteration from 0 upward whose file does not exist
    // (one existence test per iteration tried). A refused configuration is
    // not probed on disk: it gives the plain name, which saving then refuses.
    static FileConfiguration CreateIterationFrom(const FileConfiguration& fileConfig, int iterationIndex);

    bool operator==(const FileConfiguration&) const = default;
};

}  // namespace PellkinTools::Core::Save
