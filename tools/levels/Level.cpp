/*
 * Switches a loaded level on or off through its root objects and keeps the reference to its
 * record.
 */
#include "tools/levels/Level.h"

#include "tools/levels/LevelData.h"

namespace PellkinTools::LevelManager {

// Pure virtual destructors still need these bodies, because derived destructors call them.
Level::~Level() = default;
TemplateLevel::~TemplateLevel() = default;

LevelData* Level::LevelData() const { return m_levelData.Get(); }
void Level::LevelData(PellkinTools::LevelManager::LevelData* data) { m_levelData = data; }

void Level::SetActive(bool value) {
    for (const engine::Ref<engine::SceneObject>& root : m_rootObjects)
        if (engine::SceneObject* object = root.Get()) object->SetActive(value);
    // Recorded even when no root is alive.
    m_isActivated = value;
}

TOLM_REFLECT(Level, "PellkinTools.LevelManager.Level") {}
TOLM_REFLECT(TemplateLevel, "PellkinTools.LevelManager.TemplateLevel") {}

}  // namespace PellkinTools::LevelManager
