#pragma once
// LevelManager: the scene singleton that loads and unloads levels by index.
//
// A level sequence (LevelSequence.h) maps the index to a record asset; each
// load makes a fresh copy of that record (World::Clone) and asks the copy to
// bring its level into the world; the copy then becomes ActiveLevelData and
// its level ActiveLevel. The manager owns its copies: they stay in
// GetAllLoadedLevelData() (loaded or unloaded) as long as it lives, and go
// with it.
//
// Singleton settings: not kept alive across scene loads, a second manager
// destroys its whole object, never created on demand (the scene holds one).
//
// Order of one LoadLevel(i, start, progress, finish, autoUnload):
//   with an active record and autoUnload: the active record's Unload, and
//   when it reports it is gone (at once for template records) →
//     start → the sequence's record for i is copied → copy.Load(progress,
//     finish) (a template record runs finish inside) → the copy is appended
//   otherwise the same steps at once, the active level left in the world.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "tools/core/Singleton.h"
#include "tools/levels/LevelData.h"
#include "tools/levels/LevelSequence.h"

namespace PellkinTools::LevelManager {

// One LoadLevel request, as it was made.
struct sLoadingLevelInfos {
    int _index = 0;
    std::function<void()> _onStartLoad;
    std::function<void(float)> _onProgressLoad;
    std::function<void()> _onFinishLoad;

    sLoadingLevelInfos(int index, std::function<void()> onStartLoad, std::function<void(float)> onProgressLoad,
                       std::function<void()> onFinishLoad)
        : _index(index),
          _onStartLoad(std::move(onStartLoad)),
          _onProgressLoad(std::move(onProgressLoad)),
          _onFinishLoad(std::move(onFinishLoad)) {}
};

class LevelManager : public Core::DesignPatterns::Singleton<LevelManager> {
    TOLM_CLASS(LevelManager, Core::DesignPatterns::Singleton<LevelManager>)
public:
    static constexpr Core::DesignPatterns::SingletonAttribute singletonAttribute{
            Core::DesignPatterns::KeepAliveMode::Disable, Core::DesignPatterns::MultipleInstanceMode::Ignore,
            Core::DesignPatterns::AutoCreateMode::Disable, Core::DesignPatterns::DestroyMode::HostObject};

    // Records the request and loads the sequence's level for _index (see
    // the order above). Callbacks may be empty.
    void LoadLevel(int _index, std::function<void()> _onStartLoad = {}, std::function<void(float)> _onProgressLoad = {},
                   std::function<void()> _onFinishLoad = {}, bool _autoUnload = true);
    // Unloads the first loaded copy (oldest first, unloaded ones included)
    // whose id is that of the sequence's record for _index. Throws
    // std::out_of_range, changing nothing, when no copy has that id.
    void Unload(int _index, std::function<void()> _onFinishUnload = {});

    // Why the level of the last LoadLevel did not come (no sequence, no
    // record for the index, or the record could not bring its level in), as
    // logged; empty while it loads and once it has loaded. What the
    // executable checks to end a run whose level failed.
    const std::string& LoadError() const { return m_loadError; }
    // Logs `why` as an error and keeps it as LoadError(); the records call it
    // when their level cannot be brought in.
    void LoadFailed(const std::string& why);

    // The active record's level; none without one (or once it is gone).
    Level* ActiveLevel() const;
    // The record of the active level, set by the record when its level is in
    // place; an unload does not clear it, the next load replaces it.
    PellkinTools::LevelManager::LevelData* ActiveLevelData() const { return m_activeLevelData.Get(); }
    void ActiveLevelData(PellkinTools::LevelManager::LevelData* data) { m_activeLevelData = data; }
    // The active level / record if it is a T, else none.
    template <class T>
    T* GetActiveLevel() const {
        return dynamic_cast<T*>(ActiveLevel());
    }
    template <class T>
    T* GetActiveLevelData() const {
        return dynamic_cast<T*>(ActiveLevelData());
    }

    PellkinTools::LevelManager::LevelSequence* LevelSequence() const { return m_levelSequence.Get(); }
    PellkinTools::LevelManager::LevelSequence* GetLevelSequence() const { return m_levelSequence.Get(); }

    // The number of LoadLevel calls so far (not of copies: a load waiting
    // for an unload counts already).
    int LoadedLevelDataCount() const { return static_cast<int>(m_loadingLevelsInfo.size()); }
    // Every copy made, in the order their loads started; the live list.
    const std::vector<engine::Ref<PellkinTools::LevelManager::LevelData>>& GetAllLoadedLevelData() const {
        return m_loadedLevels;
    }
    // Throws std::out_of_range for an index outside the list.
    PellkinTools::LevelManager::LevelData* GetLoadedLevelDataAt(int _index) const;

protected:
    void OnDestroy() override;

private:
    void AddLevel(sLoadingLevelInfos loadingLevelInfos);

    engine::Ref<PellkinTools::LevelManager::LevelSequence> m_levelSequence;
    std::vector<engine::Ref<PellkinTools::LevelManager::LevelData>> m_loadedLevels;
    std::vector<sLoadingLevelInfos> m_loadingLevelsInfo;
    engine::Ref<PellkinTools::LevelManager::LevelData> m_activeLevelData;
    std::string m_loadError;
};

}  // namespace PellkinTools::LevelManager
