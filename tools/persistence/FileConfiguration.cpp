/*
 * Builds the path of one save file from its parts and finds free numbered names beside it.
 * GetFilePath joins the parts only after Check has passed, while fileDirectory joins without any
 * check. CreateIterationFrom resolves the directory once into a FullPath copy and then varies just
 * the name, asking the disk whether each candidate exists. The reflection blocks at the end
 * register the enum values and the fields by name.
 */
#include "tools/persistence/FileConfiguration.h"

#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace PellkinTools::Core::Save {
namespace {

bool HasSeparatorOrNul(const std::string& text) {
    // The explicit length 3 keeps the NUL in the search set; a view built from the bare literal
    // would end before it and look for the two slashes only.
    return text.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos;
}

bool CheckName(const std::string& what, const std::string& name, bool mayBeEmpty, std::string* why) {
    std::string problem;
    if (name.empty() && !mayBeEmpty)
        problem = "is empty";
    else if (HasSeparatorOrNul(name))
        problem = "holds a path separator";
    else if (name == "." || name == "..")
        problem = "is '" + name + "'";
    if (problem.empty()) return true;
    if (why) *why = what + " '" + name + "' " + problem;
    return false;
}

}  // namespace

FileConfiguration::FileConfiguration(DirectoryMode directoryMode_, std::string directory_, std::string fileName_,
                                     std::string fileExtension_)
    : directoryMode(directoryMode_),
      directory(std::move(directory_)),
      fileName(std::move(fileName_)),
      fileExtension(std::move(fileExtension_)) {}

FileConfiguration::FileConfiguration(const std::string& fullpath) : directoryMode(DirectoryMode::FullPath) {
    engine::Files::PathParts parts = engine::Files::Split(fullpath);
    directory = std::move(parts.directory);
    fileName = std::move(parts.name);
    fileExtension = std::move(parts.extension);
}

std::string FileConfiguration::fileDirectory() const {
    if (directoryMode == DirectoryMode::FullPath) return directory;
    return engine::Files::Join(engine::Files::PersistentDataDirectory().string(), directory);
}

bool FileConfiguration::Check(std::string* why) const {
    if (!CheckName("file name", fileName, false, why)) return false;
    if (!CheckName("file extension", fileExtension, true, why)) return false;
    if (directory.find('\0') != std::string::npos) {
        if (why) *why = "directory holds a NUL character";
        return false;
    }
    if (directoryMode == DirectoryMode::RelativeToAppData) {
        std::filesystem::path dir(directory);
        bool climbs = false;
        // Compares whole path components, so "a..b" passes, while "a/../b" is refused even though
        // it would end up inside.
        for (const auto& part : dir)
            if (part == "..") climbs = true;
        // On Windows "C:saves" and "\saves" are not absolute, yet each replaces part of the base
        // path, hence the separate root tests.
        if (dir.is_absolute() || dir.has_root_name() || dir.has_root_directory() || climbs) {
            if (why) *why = "directory '" + directory + "' leaves the persistent data directory";
            return false;
        }
    }
    return true;
}

std::string FileConfiguration::GetFilePath() const {
    std::string why;
    if (!Check(&why)) {
        engine::Log::Error("[Save] Error, refused file configuration: " + why);
        return {};
    }
    return engine::Files::Join(fileDirectory(), fileName + "." + fileExtension);
}

std::string FileConfiguration::GetFileIterationName(const std::string& fileName, int iteration) {
    if (iteration < 2) return fileName;
    std::string digits = std::to_string(iteration);
    // The size test keeps the unsigned subtraction from wrapping: 42 gets 4 - 2 = 2 zeros and
    // becomes "0042", and 12345 stays as it is.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return fileName + "_" + digits;
}

FileConfiguration FileConfiguration::CreateIterationFrom(const FileConfiguration& fileConfig, int iterationIndex) {
    FileConfiguration out(DirectoryMode::FullPath, fileConfig.fileDirectory(), fileConfig.fileName,
                          fileConfig.fileExtension);
    if (iterationIndex != -1) {
        out.fileName = GetFileIterationName(fileConfig.fileName, iterationIndex);
        return out;
    }
    // Tests the source and not `out`, because `out` is FullPath and its own Check skips the root
    // and ".." tests.
    if (!fileConfig.Check()) return out;
    // Iterations 0 and 1 both give the plain name. With slot.save and slot_0002.save on disk, 0, 1
    // and 2 are taken and 3 gives slot_0003.
    for (int i = 0;; ++i) {
        out.fileName = GetFileIterationName(fileConfig.fileName, i);
        if (!engine::Files::Exists(out.GetFilePath())) return out;
        // Leaves before ++i would overflow a signed int, which is undefined.
        if (i == std::numeric_limits<int>::max()) return out;
    }
}

TOLM_REFLECT_ENUM(DirectoryMode, "PellkinTools.Core.Save.DirectoryMode") {
    e.Value("RelativeToAppData", DirectoryMode::RelativeToAppData).Value("FullPath", DirectoryMode::FullPath);
}

TOLM_REFLECT_RECORD(FileConfiguration, "PellkinTools.Core.Save.FileConfiguration") {
    r.Field<&FileConfiguration::directoryMode>("directoryMode");
    r.Field<&FileConfiguration::directory>("directory");
    r.Field<&FileConfiguration::fileName>("fileName");
    r.Field<&FileConfiguration::fileExtension>("fileExtension");
}

}  // namespace PellkinTools::Core::Save
