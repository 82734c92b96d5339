/*
 * Reflects only the record's id; the loaded level reference stays unreflected.
 */
#include "tools/levels/LevelData.h"

namespace PellkinTools::LevelManager {

TOLM_REFLECT(LevelData, "PellkinTools.LevelManager.LevelData") {
    t.Field<&LevelData::m_id>("m_id", engine::kSerializedField);
}

}  // namespace PellkinTools::LevelManager
