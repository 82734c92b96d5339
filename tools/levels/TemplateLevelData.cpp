/*
 * Loads a level by spawning a template under the LevelManager's host, keeps the spawned level
 * through Level(...), and unloads it by destroying the host of the level that Level() returns.
 */
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tools/core/ObjectX.h"
#include "tools/levels/LevelData.h"
#include "tools/levels/LevelManager.h"

namespace PellkinTools::LevelManager {

void TemplateLevelData::Load(std::function<void(float)> _onProgressLoadCallback,
                             std::function<void()> _onFinishLoadCallback) {
    (void)_onProgressLoadCallback;  // a spawn has no progress to report
    TemplateLevel* levelTemplate = m_levelRef.Get();
    LevelManager* manager = LevelManager::Instance();
    // Checked before the template because a missing template is reported through the manager.
    // Neither early return runs _onFinishLoadCallback here.
    if (!manager) {
        engine::Log::Error("TemplateLevelData '" + std::string(Name()) + "': no LevelManager to load the level under");
        return;
    }
    if (!levelTemplate) {
        manager->LoadFailed("TemplateLevelData '" + std::string(Name()) + "': no level template (m_levelRef)");
        return;
    }
    Level(engine::Spawn(*levelTemplate, &manager->Host()));
    // Set before the finish callback runs, so that callback already finds this entry registered as
    // active.
    manager->ActiveLevelData(this);
    if (_onFinishLoadCallback) _onFinishLoadCallback();
}

void TemplateLevelData::Unload(std::function<void()> _onFinishUnloadCallback) {
    if (PellkinTools::LevelManager::Level* level = Level())
        Core::Extensions::ObjectX::SafeDestroy(&level->Host(), false);
    if (_onFinishUnloadCallback) _onFinishUnloadCallback();
}

TOLM_REFLECT(TemplateLevelData, "PellkinTools.LevelManager.TemplateLevelData") {
    t.Field<&TemplateLevelData::m_levelRef>("m_levelRef", engine::kSerializedField);
}

}  // namespace PellkinTools::LevelManager
