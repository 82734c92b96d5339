#pragma once
// AssetSaveData: a ready-made save-file data asset ("ScriptableSave") whose
// authored `saveConfig` says where it saves; a sample of what a game's own
// save asset looks like. Its three commands (SaveInEditor, LoadInEditor,
// DeleteFileInEditor) are reflected methods, so tools can offer them as
// buttons.

#include <string>

#include "tools/persistence/SaveData.h"

namespace PellkinTools::Core::Save {

class AssetSaveData : public SaveData<AssetSaveData> {
    TOLM_CLASS(AssetSaveData, SaveData<AssetSaveData>)
public:
    // The name the authoring tool gives a new asset of this class, and the
    // place in its create menu.
    static constexpr std::string_view kDefaultAssetName = "ScriptableSave";
    static constexpr std::string_view kCreateMenuPath = "PellkinTools/Core/Save/ScriptableSave";

    // Sample data. The date and time as text in ISO 8601 UTC
    // ("2026-12-23T15:09:36Z"); empty when never set.
    std::string lastSaveDate;
    float score = 0;

    const FileConfiguration& saveConfig() const { return m_saveConfig; }
    void saveConfig(FileConfiguration config) { m_saveConfig = std::move(config); }

    // Save(), Load() and DeleteFile() for the authoring tool.
    void SaveInEditor() { Save(); }
    void LoadInEditor() { Load(); }
    void DeleteFileInEditor() { DeleteFile(); }

protected:
    // Both make the authored configuration the one used, so the asset always
    // saves where `saveConfig` says.
    void OnBeforeSave() override;
    void OnBeforeLoad() override;
    // Score back to 0.
    void ResetData() override;

    FileConfiguration m_saveConfig;
};

}  // namespace PellkinTools::Core::Save
