#pragma once
// SceneLevelData: a level record whose level lives in a scene of its own,
// added to the loaded scenes asynchronously when it loads and removed
// asynchronously when it unloads. The level manager (LevelManager.h) loads
// and unloads it like any record; the game's own levels are template records.
//
// Load(onProgress, onFinish), frame by frame:
//   the call       an additive asynchronous load of build index m_sceneIndex
//                  starts, and a routine on the hidden RoutineRunner watches it
//   each frame     while the load is not done: onProgress(progress in [0, 1))
//                  (the first one inside the call), then one frame's wait
//   a later frame  after the load is done and one more wait: the loaded scene
//                  becomes the active scene; the first active SceneLevel on a
//                  root or below one, roots in scene order, is Level(); it
//                  learns its record and the scene's roots; this record
//                  becomes the manager's ActiveLevelData; OnLevelCreated(level);
//                  "CheckLoadProgression Ended " is logged; onFinish()
// Unload(onFinish): the scene this record loaded starts to unload; once the
// unload is done and one more frame has passed, onFinish(). Level() and the
// manager's ActiveLevelData are left as they are (Level() reads none once
// the scene's objects are gone).
//
// What goes wrong, and what happens then:
//   - the scene cannot be loaded (build index outside the build list, a bad
//     file): an error naming this record and the build index; no progress,
//     no finish callback, nothing changes
//   - the scene holds no active SceneLevel: it stays loaded and active, but
//     the load never finishes: an error names the record and the scene, the
//     finish callback does not run and the manager's active record stays
//   - Unload while the load is still in progress: the load stops where it
//     is (no more progress, no finish callback), the scene is unloaded as
//     soon as it exists, then the unload's callback runs
//   - Unload of a record whose scene never loaded or is gone already: the
//     callback runs on the next frame, nothing else happens
//   - Load of a record whose scene is loaded or loading: refused with an
//     error (each load of the level manager takes a fresh copy)
//   - the record destroyed while a routine watches its scene: the routine
//     stops at its next resumption; an unload's callback still runs
//   - a second RoutineRunner made while a load or unload is watched replaces
//     the first at the end of the frame, and the routines the first one runs
//     end with it: that load or unload then never reports. Nothing in the
//     library makes a second runner; do not add one of your own
// A record unloads the scene it loaded itself, not merely the first scene of
// its build index, so two copies of one scene level come and go apart.
//
// Main thread only: the routines are resumed once a frame (after Update),
// the scene operations advance in the frame's scene step (after LateFrame).

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/scene/SceneOperation.h"
#include "tools/core/Singleton.h"
#include "tools/levels/LevelData.h"
#include "tools/levels/SceneLevel.h"

namespace PellkinTools::LevelManager {

class SceneLevelData : public LevelData {
    TOLM_CLASS(SceneLevelData, LevelData)
public:
    // The scene component that hosts the routines waiting for scene loads and
    // unloads. Created on demand in the active scene, hidden from hierarchy
    // listings from its first frame on, not kept across scene loads; a second
    // runner replaces the first (whose whole object goes).
    class RoutineRunner : public Core::DesignPatterns::Singleton<RoutineRunner> {
        TOLM_CLASS(RoutineRunner, Core::DesignPatterns::Singleton<RoutineRunner>)
    public:
        static constexpr Core::DesignPatterns::SingletonAttribute singletonAttribute{
                Core::DesignPatterns::KeepAliveMode::Disable, Core::DesignPatterns::MultipleInstanceMode::Replace,
                Core::DesignPatterns::AutoCreateMode::Enable, Core::DesignPatterns::DestroyMode::HostObject};

        // Runs the routine on the runner instance (made if there is none): at
        // once up to its first wait, then once a frame. A runner that is
        // being destroyed this frame (replaced, or its scene unloaded) would
        // end the routine with it, so then a fresh runner hosts it. An
        // invalid handle, and the routine dropped unrun, when there is no
        // runner to be had (the application is quitting).
        static engine::RoutineHandle StartRoutine(engine::Routine routine);

    protected:
        void OnFirstFrame() override;
    };

    // Starts loading the level's scene; see the top of this file. Either
    // callback may be empty; progress is in [0, 1).
    void Load(std::function<void(float)> _onProgressLoadCallback = {},
              std::function<void()> _onFinishLoadCallback = {}) override;
    // Starts unloading the level's scene; see the top of this file. The
    // callback may be empty.
    void Unload(std::function<void()> _onFinishUnloadCallback = {}) override;

    // The build index of the level's scene (filled by the authoring tools).
    int SceneIndex() const { return m_sceneIndex; }

    // Runs OnCreated once, when content or a copy has written the fields.
    void AfterFieldsWritten() override;
    // A negative m_sceneIndex fails the file.
    void CheckAuthored(std::vector<engine::ContentProblem>& problems) const override;

protected:
    // Called once the level has been found and this record made the active
    // one, before the finish callback. Empty here.
    virtual void OnLevelCreated(PellkinTools::LevelManager::Level& level) { (void)level; }
    // Called once per record object, when it is created from content or as a
    // copy (after its fields are written). Empty here.
    virtual void OnCreated() {}

private:
    engine::Routine CheckLoadProgression(std::function<void(float)> onProgress, std::function<void()> onFinish);
    engine::Routine CheckUnloadProgression(std::function<void()> onFinish);

    int m_sceneIndex = 0;
    // The scene operation of the current load or unload.
    engine::SceneOperationPtr m_loadOperation;
    // The last load: it names the scene this record brought in.
    engine::SceneOperationPtr m_sceneLoad;
    // Grows with every Load and Unload; a load routine that finds it moved
    // on stops (its load was unloaded or superseded).
    std::uint64_t m_loadSerial = 0;
    bool m_created = false;
};

}  // namespace PellkinTools::LevelManager
