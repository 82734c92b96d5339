#pragma once
// Level: the component at the root of a loaded level. TemplateLevel marks
// the root of a level kept as an object template (TemplateLevelData spawns
// it); the game's own level component derives from it.

#include <vector>

#include "engine/core/SceneObject.h"

namespace PellkinTools::LevelManager {

class LevelData;

class Level : public engine::Component {
    TOLM_CLASS(Level, engine::Component)
public:
    // Abstract: only the kinds of level below are components of their own.
    ~Level() override = 0;

    // The record that loaded this level; scene records set it, template
    // records leave it none.
    PellkinTools::LevelManager::LevelData* LevelData() const;
    // The level's root objects; filled by scene records only.
    const std::vector<engine::Ref<engine::SceneObject>>& RootObjects() const { return m_rootObjects; }
    bool IsActivated() const { return m_isActivated; }

    // Activates or deactivates every live root object, then records value.
    void SetActive(bool value);

protected:
    // For the records of this library, which fill in what they loaded.
    void LevelData(PellkinTools::LevelManager::LevelData* data);
    void RootObjects(std::vector<engine::Ref<engine::SceneObject>> roots) { m_rootObjects = std::move(roots); }
    friend class SceneLevelData;

private:
    engine::Ref<PellkinTools::LevelManager::LevelData> m_levelData;
    std::vector<engine::Ref<engine::SceneObject>> m_rootObjects;
    bool m_isActivated = false;
};

class TemplateLevel : public Level {
    TOLM_CLASS(TemplateLevel, Level)
public:
    ~TemplateLevel() override = 0;
};

}  // namespace PellkinTools::LevelManager
