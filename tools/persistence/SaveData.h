#pragma once
// Save files of data assets: SaveData<T> is a data asset that knows where its
// file lives (a FileConfiguration) and writes its serialized fields there as
// JSON, or reads them back into itself; SaveManager<T> is the typed layer over
// SerializationManager it goes through.
//
//     class Progress : public SaveData<Progress> {
//         TOLM_CLASS(Progress, SaveData<Progress>)
//     public:
//         int bestLevel = 0;
//     protected:
//         void ResetData() override { bestLevel = 0; }
//     };
//
//     Progress* p = Progress::Create("progress");  // DATA/progress.save
//     p->Load();                                   // false on a first run
//     p->bestLevel = 12;
//     p->Save();
//
// A save file holds the engine's JSON serializer output for the object:
// one compact JSON object with a member per serialized field, in declaration
// order. The configuration itself is not part of the file.
//
// A member the class no longer has (a field a later build dropped or
// renamed) does not stop a load: the fields the file still names are read,
// a warning names the members skipped, and the next Save() leaves them out.
// Non-finite numbers are saved and read back (JsonSerializer.h).
//
// A file that exists but does not load (not JSON, a member of the wrong type)
// is never overwritten by the defaults Load() falls back to: Load() moves it
// aside to "<file>.bad" (".bad2", ... when taken) and says so in the log, so
// the next Save() writes a fresh file and the old bytes stay on disk.
//
// Main thread only; every call reads or writes the whole file before it
// returns.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/Files.h"
#include "tools/persistence/FileConfiguration.h"
#include "tools/persistence/SerializationManager.h"

namespace PellkinTools::Core::Save {

template <class T>
class SaveManager {
public:
    // SerializationManager::SaveToJson of the data.
    static bool Save(const T& data, const std::string& filePath,
                     SerializationManager::ExistingFileResolveMode fileResolveMode) {
        return SerializationManager::SaveToJson(data, filePath, fileResolveMode);
    }

    // SerializationManager::OverwriteFromJson into the data.
    static bool LoadTo(T& data, const std::string& filePath) {
        return SerializationManager::OverwriteFromJson(data, filePath);
    }

    // A new T (owned by the current World) read from the file, or nullptr
    // (with the load's log line) when it does not load.
    static T* Load(const std::string& filePath) {
        T* data = &engine::World::Current().template CreateAsset<T>();
        if (LoadTo(*data, filePath)) return data;
        engine::World::Current().DestroyNow(data);
        return nullptr;
    }

    // Deletes the file if there is one; a failure is logged as an error.
    static void DeleteSaveFile(const std::string& filePath) {
        if (filePath.empty() || !engine::Files::Exists(filePath)) return;
        std::string why;
        if (!engine::Files::Delete(filePath, &why))
            engine::Log::Error("[Save] Error deleting the file at " + filePath + " (" + why + ")");
    }
};

template <class T>
class SaveData : public engine::DataAsset {
    TOLM_ABSTRACT_CLASS(SaveData, engine::DataAsset,
                        "PellkinTools.Core.Save.SaveData<" + engine::DottedTypeName<T>() + ">")
public:
    static constexpr std::string_view kDefaultExtension = "save";
    static constexpr std::string_view kDefaultSubFolder = "";

    // A new T with no configuration, owned by the current World.
    static T* Create() { return &engine::World::Current().template CreateAsset<T>(); }
    // A new T that saves where the configuration says.
    static T* Create(FileConfiguration saveFileConfig) {
        T* data = Create();
        data->saveFileConfig(std::move(saveFileConfig));
        return data;
    }
    // A new T saving to saveName + ".save" in the persistent data directory.
    // A name with a path separator, "." or ".." is refused when the file is
    // used (Save, Load, DeleteFile log an error and do nothing).
    static T* Create(const std::string& saveName) {
        return Create(FileConfiguration(DirectoryMode::RelativeToAppData, std::string(kDefaultSubFolder), saveName,
                                        std::string(kDefaultExtension)));
    }

    // Where the object saves; none until set.
    const std::optional<FileConfiguration>& saveFileConfig() const { return m_saveFileConfig; }
    void saveFileConfig(std::optional<FileConfiguration> config) { m_saveFileConfig = std::move(config); }

    // OnBeforeSave, then the JSON file written over any old one, then
    // OnAfterSave. True when the file was written; false (logged) with no
    // configuration, a refused one, a field that cannot be written (a live
    // reference, an enumeration value with no name) or a failed write.
    bool Save() {
        OnBeforeSave();
        bool ok = false;
        if (std::optional<std::string> path = CheckedPath("save"))
            ok = SaveManager<T>::Save(static_cast<const T&>(*this), *path,
                                      SerializationManager::ExistingFileResolveMode::Replace);
        OnAfterSave();
        return ok;
    }

    // OnBeforeLoad, then the file's members over the fields; when that fails
    // (no file: a warning; an unreadable file: an error, and the file is moved
    // aside), ResetData. Then OnAfterLoad. True when the file was read.
    bool Load() {
        OnBeforeLoad();
        bool ok = false;
        std::optional<std::string> path = CheckedPath("load");
        if (path) ok = SaveManager<T>::LoadTo(static_cast<T&>(*this), *path);
        if (!ok) {
            if (path && engine::Files::Exists(*path)) KeepAside(*path);
            ResetData();
        }
        OnAfterLoad();
        return ok;
    }

    // Deletes the file if there is one.
    void DeleteFile() {
        if (std::optional<std::string> path = CheckedPath("delete")) SaveManager<T>::DeleteSaveFile(*path);
    }

protected:
    SaveData() = default;

    // Puts the fields back to a fresh state; Load calls it when it fails.
    virtual void ResetData() {}
    virtual void OnBeforeSave() {}
    virtual void OnAfterSave() {}
    virtual void OnBeforeLoad() {}
    virtual void OnAfterLoad() {}

private:
    std::optional<std::string> CheckedPath(std::string_view action) const {
        if (!m_saveFileConfig) {
            engine::Log::Error("[Save] Error, can not " + std::string(action) + " " + std::string(GetType().Name()) +
                               ": it has no file configuration");
            return std::nullopt;
        }
        std::string why;
        if (!m_saveFileConfig->Check(&why)) {
            engine::Log::Error("[Save] Error, can not " + std::string(action) + " " + std::string(GetType().Name()) +
                               ": refused file configuration: " + why);
            return std::nullopt;
        }
        return m_saveFileConfig->GetFilePath();
    }

    // Renames the unreadable file so that the defaults saved later do not
    // replace it.
    static void KeepAside(const std::string& path) {
        for (int i = 1; i <= 1000; ++i) {
            std::string aside = path + ".bad" + (i == 1 ? std::string() : std::to_string(i));
            if (engine::Files::Exists(aside)) continue;
            std::error_code ec;
            std::filesystem::rename(path, aside, ec);
            if (ec)
                engine::Log::Error("[Save] Error, can not move the unreadable file " + path +
                                   " aside: " + ec.message());
            else
                engine::Log::Warning("[Save] The unreadable file " + path + " was kept as " + aside);
            return;
        }
        engine::Log::Error("[Save] Error, can not move the unreadable file " + path + " aside: too many kept");
    }

    std::optional<FileConfiguration> m_saveFileConfig;
};

}  // namespace PellkinTools::Core::Save
