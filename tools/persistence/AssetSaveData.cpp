/*
 * Puts the authored configuration in force before each save and load, and clears the score on
 * reset, each time after the base class's own step.
 */
#include "tools/persistence/AssetSaveData.h"

namespace PellkinTools::Core::Save {

void AssetSaveData::OnBeforeSave() {
    SaveData::OnBeforeSave();
    // Applied after the base hook, so the authored configuration replaces one set there.
    saveFileConfig(m_saveConfig);
}

void AssetSaveData::OnBeforeLoad() {
    SaveData::OnBeforeLoad();
    saveFileConfig(m_saveConfig);
}

void AssetSaveData::ResetData() {
    SaveData::ResetData();
    score = 0;
}

TOLM_REFLECT(AssetSaveData, "PellkinTools.Core.Save.AssetSaveData") {
    t.Field<&AssetSaveData::m_saveConfig>("saveConfig", engine::kSerializedField);
    t.Field<&AssetSaveData::lastSaveDate>("lastSaveDate");
    t.Field<&AssetSaveData::score>("score");
    t.Method("SaveInEditor", &AssetSaveData::SaveInEditor);
    t.Method("LoadInEditor", &AssetSaveData::LoadInEditor);
    t.Method("DeleteFileInEditor", &AssetSaveData::DeleteFileInEditor);
}

}  // namespace PellkinTools::Core::Save
