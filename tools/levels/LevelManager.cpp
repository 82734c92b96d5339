/*
 * Turns level indices into loaded copies of the sequence's records and keeps those copies in a
 * list. LoadLevel stores the request and AddLevel carries it out, either directly or from the
 * active record's unload callback, possibly frames later. A load that cannot go on is kept as an
 * error by LoadFailed, whereas Unload and GetLoadedLevelDataAt throw. The active record is only
 * read here; the records set it themselves.
 */
#include "tools/levels/LevelManager.h"

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace PellkinTools::LevelManager {

void LevelManager::LoadLevel(int _index, std::function<void()> _onStartLoad, std::function<void(float)> _onProgressLoad,
                             std::function<void()> _onFinishLoad, bool _autoUnload) {
    m_loadError.clear();
    m_loadingLevelsInfo.emplace_back(_index, std::move(_onStartLoad), std::move(_onProgressLoad),
                                     std::move(_onFinishLoad));
    // The test is for a record, not a level: an unloaded record stays active, so the next load
    // unloads it again and needs its callback to run to reach AddLevel.
    if (engine::Ref<PellkinTools::LevelManager::LevelData> active = m_activeLevelData; active && _autoUnload) {
        // The request is copied into the callback: the list may grow (and
        // move its entries) before a scene record reports the unload done,
        // and the manager may be gone by then.
        engine::Ref<LevelManager> self = this;
        active->Unload([self, request = m_loadingLevelsInfo.back()] {
            if (LevelManager* manager = self.Get()) manager->AddLevel(request);
        });
        return;
    }
    // A copy: a callback that loads again may grow the list under it.
    AddLevel(m_loadingLevelsInfo.back());
}

void LevelManager::AddLevel(sLoadingLevelInfos request) {
    // Runs ahead of the checks below, so a start callback may be followed by LoadFailed and no
    // finish callback.
    if (request._onStartLoad) request._onStartLoad();
    PellkinTools::LevelManager::LevelSequence* sequence = m_levelSequence.Get();
    if (!sequence) {
        LoadFailed("LevelManager: no level sequence to load level " + std::to_string(request._index) + " from");
        return;
    }
    PellkinTools::LevelManager::LevelData* asset = sequence->GetLevel(request._index);
    if (!asset) {
        LoadFailed("LevelManager: the level sequence '" + std::string(sequence->Name()) +
                   "' has no level record for index " + std::to_string(request._index));
        return;
    }
    auto* copy = engine::World::Current().Clone(*asset);
    if (!copy) {
        LoadFailed("LevelManager: the level record '" + std::string(asset->Name()) + "' for index " +
                   std::to_string(request._index) + " could not be copied");
        return;
    }
    try {
        // The copy is listed only after Load returns, so a finish callback that a template record
        // runs inside Load finds it as ActiveLevelData but not yet in m_loadedLevels.
        copy->Load(request._onProgressLoad, request._onFinishLoad);
    } catch (...) {
        // A throwing callback must not leave the copy without its owner.
        m_loadedLevels.emplace_back(copy);
        throw;
    }
    m_loadedLevels.emplace_back(copy);
}

void LevelManager::Unload(int _index, std::function<void()> _onFinishUnload) {
    PellkinTools::LevelManager::LevelSequence* sequence = m_levelSequence.Get();
    PellkinTools::LevelManager::LevelData* asset = sequence ? sequence->GetLevel(_index) : nullptr;
    if (asset) {
        for (const auto& loaded : m_loadedLevels) {
            // Ids are compared because a looping sequence answers one record for several indices:
            // with 10 records and reset index 3, Unload(10) can take out the copy loaded for 3.
            if (loaded && loaded->Id() == asset->Id()) {
                // A template record runs the callback in here, and a load made from it may grow
                // m_loadedLevels; returning at once leaves the loop's iterator unused afterwards.
                loaded->Unload(std::move(_onFinishUnload));
                return;
            }
        }
    }
    throw std::out_of_range("LevelManager.Unload: no loaded level has the id of level " + std::to_string(_index) +
                            (asset ? " ('" + asset->Id() + "')" : std::string(" (the sequence has no record for it)")));
}

void LevelManager::LoadFailed(const std::string& why) {
    engine::Log::Error(why);
    m_loadError = why;
}

Level* LevelManager::ActiveLevel() const {
    PellkinTools::LevelManager::LevelData* data = m_activeLevelData.Get();
    return data ? data->Level() : nullptr;
}

PellkinTools::LevelManager::LevelData* LevelManager::GetLoadedLevelDataAt(int _index) const {
    // The index is a position in the list, not a level index: if level 7 is the first one loaded,
    // its copy is at 0.
    if (_index < 0 || _index >= static_cast<int>(m_loadedLevels.size()))
        throw std::out_of_range("LevelManager.GetLoadedLevelDataAt: index " + std::to_string(_index) +
                                " is outside the " + std::to_string(m_loadedLevels.size()) + " loaded levels");
    return m_loadedLevels[static_cast<std::size_t>(_index)].Get();
}

void LevelManager::OnDestroy() {
    // The copies are the manager's own; their levels are children of its
    // object and go with it.
    for (const auto& loaded : m_loadedLevels) engine::Destroy(loaded.Get());
    Singleton::OnDestroy();
}

TOLM_REFLECT(LevelManager, "PellkinTools.LevelManager.LevelManager") {
    t.Field<&LevelManager::m_levelSequence>("m_levelSequence", engine::kSerializedField);
}

}  // namespace PellkinTools::LevelManager
