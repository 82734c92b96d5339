/*
 * Loads and unloads a record's scene by starting a scene operation and leaving a routine on the
 * hidden runner to follow it over the next frames. The load routine finds the level in the new
 * scene, ties level, record and manager together and then reports; the unload routine waits until
 * the scene is gone. They share three members: m_loadOperation is the operation being followed,
 * m_sceneLoad remembers the load after an unload has replaced it there, and m_loadSerial tells a
 * waiting load routine that it is out of date.
 */
#include "tools/levels/SceneLevelData.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneList.h"
#include "tools/levels/LevelManager.h"

namespace PellkinTools::LevelManager {

namespace {

std::string Describe(const SceneLevelData& record) {
    return "SceneLevelData '" + std::string(record.Name()) + "' (build index " + std::to_string(record.SceneIndex()) +
           ")";
}

// A load that brings no level: the manager keeps why (and logs it).
void Failed(const std::string& why) {
    if (auto* manager = PellkinTools::LevelManager::LevelManager::Instance())
        manager->LoadFailed(why);
    else
        engine::Log::Error(why);
}

}  // namespace

// --- the runner -------------------------------------------------------------------------

engine::RoutineHandle SceneLevelData::RoutineRunner::StartRoutine(engine::Routine routine) {
    RoutineRunner* runner = Instance();
    if (runner && runner->Host().DestroyPending()) {
        // Its creation callback registers it (replacing the doomed one).
        engine::World& world = engine::World::Current();
        runner = world.CreateObject(std::string(StaticType().FullName())).Add<RoutineRunner>();
    }
    if (!runner) {
        engine::Log::Error(
                "SceneLevelData.RoutineRunner: no runner to start a routine on (the application is quitting)");
        return {};
    }
    // The Component:: qualifier is needed: a plain StartRoutine would name this static function
    // again and recurse without end.
    return runner->Component::StartRoutine(std::move(routine));
}

void SceneLevelData::RoutineRunner::OnFirstFrame() { Host().HiddenInHierarchy(true); }

// --- loading ----------------------------------------------------------------------------

void SceneLevelData::Load(std::function<void(float)> _onProgressLoadCallback,
                          std::function<void()> _onFinishLoadCallback) {
    // A finished load whose scene never came or is gone again passes this test, so such a record
    // can be loaded once more.
    if (m_sceneLoad && (!m_sceneLoad->Done() || m_sceneLoad->GetScene())) {
        Failed(Describe(*this) + ": its scene is loaded or loading already; load a fresh copy instead");
        return;
    }
    // The serial and both operations must be set before StartRoutine, which runs the routine up to
    // its first wait and so copies them within this call. A first load holds serial 1; an Unload
    // raises the member to 2, and the routine stops when it next compares them.
    ++m_loadSerial;
    m_loadOperation = engine::SceneList::Current().LoadAsync(m_sceneIndex, engine::LoadMode::Additive);
    m_sceneLoad = m_loadOperation;
    RoutineRunner::StartRoutine(
            CheckLoadProgression(std::move(_onProgressLoadCallback), std::move(_onFinishLoadCallback)));
}

engine::Routine SceneLevelData::CheckLoadProgression(std::function<void(float)> onProgress,
                                                     std::function<void()> onFinish) {
    // The record may be destroyed while this waits (its manager went): only
    // locals are touched before `self` has been checked.
    const engine::Ref<SceneLevelData> self = this;
    const engine::SceneOperationPtr operation = m_loadOperation;
    const std::uint64_t serial = m_loadSerial;
    while (!operation->Done()) {
        if (onProgress) onProgress(operation->Progress());
        co_await engine::NextFrame{};
        // Checked after each wait, and self first, because m_loadSerial is read through the
        // record.
        if (!self || m_loadSerial != serial) co_return;
    }
    // Waits even when the operation was done at once, so neither a failure nor the finish callback
    // is reported inside Load, and the manager has listed the copy by then.
    co_await engine::WaitSeconds{0};
    if (!self || m_loadSerial != serial) co_return;

    engine::Scene* scene = operation->GetScene();
    if (!operation->Ok() || !scene) {
        // The scene list has logged the details of a failed load.
        Failed(Describe(*this) + ": the level's scene did not load" +
               (operation->Error().empty() ? std::string(" (it was unloaded meanwhile)") : ": " + operation->Error()));
        co_return;
    }
    engine::SceneList::Current().ActiveScene(*scene);

    std::vector<engine::Ref<engine::SceneObject>> roots;
    roots.reserve(scene->Roots().size());
    for (engine::SceneObject* root : scene->Roots()) roots.emplace_back(root);
    SceneLevel* found = nullptr;
    for (const engine::Ref<engine::SceneObject>& root : roots)
        if ((found = root->GetInChildren<SceneLevel>(false))) break;
    LevelData::Level(found);
    if (!found) {
        Failed(Describe(*this) + ": scene '" + std::string(scene->Name()) +
               "' has no active SceneLevel on or under its root objects; the level never finishes loading");
        co_return;
    }
    // The level gets its record and roots before the manager can hand it out as ActiveLevel, and
    // the hook and finish callback come last so that they see all of it in place.
    found->LevelData(this);
    found->RootObjects(std::move(roots));
    if (auto* manager = PellkinTools::LevelManager::LevelManager::Instance())
        manager->ActiveLevelData(this);
    else
        engine::Log::Error(Describe(*this) + ": no LevelManager to make this the active level record");
    OnLevelCreated(*found);
    engine::Log::Info("CheckLoadProgression Ended ");
    if (onFinish) onFinish();
}

// --- unloading --------------------------------------------------------------------------

void SceneLevelData::Unload(std::function<void()> _onFinishUnloadCallback) {
    ++m_loadSerial;  // a load still in progress stops where it is
    // A second Unload during a running one keeps that operation; its own routine then waits for
    // the same unload, so both callbacks run.
    const bool unloading = m_loadOperation && m_loadOperation->GetKind() == engine::SceneOperation::Kind::Unload &&
                           !m_loadOperation->Done();
    if (!unloading) {
        engine::Scene* scene = m_sceneLoad ? m_sceneLoad->GetScene() : nullptr;
        // Without a scene yet (still being read) the routine waits for it.
        m_loadOperation = scene ? engine::SceneList::Current().UnloadAsync(*scene) : nullptr;
    }
    RoutineRunner::StartRoutine(CheckUnloadProgression(std::move(_onFinishUnloadCallback)));
}

engine::Routine SceneLevelData::CheckUnloadProgression(std::function<void()> onFinish) {
    const engine::Ref<SceneLevelData> self = this;
    engine::SceneOperationPtr operation = m_loadOperation;
    // Three cases follow. With an unload under way, load is null and only that operation is
    // awaited. Without one, the routine waits for the load's scene and unloads it itself. If
    // nothing was ever loaded, both are null and only the final wait is left.
    const engine::SceneOperationPtr load = operation ? nullptr : m_sceneLoad;
    // A load whose scene does not exist yet is unloaded once it does. (Plain
    // frame waits: no awaitable temporaries holding captures in this frame.)
    while (load && !load->Done() && !load->GetScene()) co_await engine::NextFrame{};
    if (engine::Scene* scene = load ? load->GetScene() : nullptr) {
        operation = engine::SceneList::Current().UnloadAsync(*scene);
        // Stored so that a later Unload recognises this one as in progress; the scene is unloaded
        // even if the record has been destroyed.
        if (self) m_loadOperation = operation;
    }
    while (operation && !operation->Done()) co_await engine::NextFrame{};
    // Also reached with nothing to unload, which keeps the callback from running inside Unload.
    co_await engine::WaitSeconds{0};
    // The scene is gone whether or not its record still is: say so.
    if (onFinish) onFinish();
}

// --- content ----------------------------------------------------------------------------

void SceneLevelData::AfterFieldsWritten() {
    LevelData::AfterFieldsWritten();
    if (m_created) return;
    // Set before the hook, so OnCreated does not run again if it causes the fields to be written
    // once more.
    m_created = true;
    OnCreated();
}

void SceneLevelData::CheckAuthored(std::vector<engine::ContentProblem>& problems) const {
    LevelData::CheckAuthored(problems);
    // Only the lower bound is checked: 0 passes, and an index past the end of the build list shows
    // up when the scene fails to load.
    if (m_sceneIndex < 0)
        problems.push_back({"/m_sceneIndex", "m_sceneIndex is a build index and cannot be negative (got " +
                                                     std::to_string(m_sceneIndex) + ")"});
}

TOLM_REFLECT(SceneLevelData, "PellkinTools.LevelManager.SceneLevelData") {
    t.Field<&SceneLevelData::m_sceneIndex>("m_sceneIndex", engine::kSerializedField);
}

TOLM_REFLECT(SceneLevelData::RoutineRunner, "PellkinTools.LevelManager.SceneLevelData.RoutineRunner") {}

}  // namespace PellkinTools::LevelManager
