#pragma once
// Level records: data assets that each describe one level and know how to
// bring it into the world and take it out again.
//
// The level manager never loads an authored record: it loads a fresh copy
// (World::Clone) per LoadLevel. A copy goes created → loaded (Level() set,
// it is the manager's active record, the finish callback run) → unloaded
// (its level destroyed; the copy keeps its Level() reference, which then
// reads none). A copy is loaded at most once.

#include <functional>
#include <string>

#include "engine/core/DataAsset.h"
#include "tools/levels/Level.h"

namespace PellkinTools::LevelManager {

class LevelData : public engine::DataAsset {
    TOLM_CLASS(LevelData, engine::DataAsset)
public:
    // What LevelManager::Unload matches on (ordinal equality).
    const std::string& Id() const { return m_id; }
    // The level this record brought into the world; none until loaded and
    // once it has been destroyed.
    PellkinTools::LevelManager::Level* Level() const { return m_level.Get(); }

    // Brings the level into the world. The progress callback takes a value
    // in [0, 1]; either callback may be empty.
    virtual void Load(std::function<void(float)> _onProgressLoadCallback = {},
                      std::function<void()> _onFinishLoadCallback = {}) = 0;
    // Takes the level out of the world; the callback may be empty.
    virtual void Unload(std::function<void()> _onFinishUnloadCallback = {}) = 0;

    void LoadLevel(std::function<void(float)> onProgress = {}, std::function<void()> onFinish = {}) {
        Load(std::move(onProgress), std::move(onFinish));
    }
    void UnloadLevel(std::function<void()> onFinish = {}) { Unload(std::move(onFinish)); }

protected:
    void Level(PellkinTools::LevelManager::Level* level) { m_level = level; }

private:
    std::string m_id;
    engine::Ref<PellkinTools::LevelManager::Level> m_level;
};

// A level kept as an object template with a TemplateLevel at its root.
//
// Load spawns a copy of the template as a child of the level manager's
// object (its components are created inside the spawn, so the level is
// complete when the callbacks run), makes this record the manager's active
// one and runs the finish callback, all before it returns; progress is never
// reported. Unload destroys the level's object at the end of the frame
// (nothing if it is already gone) and runs the callback at once, so the old
// level still stands beside the next one until then.
class TemplateLevelData : public LevelData {
    TOLM_CLASS(TemplateLevelData, LevelData)
public:
    void Load(std::function<void(float)> _onProgressLoadCallback = {},
              std::function<void()> _onFinishLoadCallback = {}) override;
    void Unload(std::function<void()> _onFinishUnloadCallback = {}) override;

    // The template Load spawns (none when the record names none).
    const TemplateLevel* LevelTemplate() const { return m_levelRef.Get(); }

private:
    engine::Ref<TemplateLevel> m_levelRef;
};

}  // namespace PellkinTools::LevelManager
