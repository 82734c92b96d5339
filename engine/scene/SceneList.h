#pragma once
// SceneList: the scenes of one World by build index. Loads scene files listed
// in the build list (BuildList.h), at once or over several frames, unloads
// them, and reports which scene is active.
//
// Sections: access · the build list · loading · unloading · scenes · the frame.
//
// Threads: an asynchronous load reads and parses its file on a worker thread;
// everything else (building objects, their callbacks, the operations and
// their callbacks) happens on the main thread, in the frame's scene step
// (after LateFrame; docs/architecture.md, The frame, step 6). The worker is collected on the first
// frame after the request: it has had a whole frame, and the main thread
// waits only if it needs more, so a headless run on the virtual clock
// completes its loads on the same frames every time. A World torn down with
// loads in flight stops and joins their workers; their operations end with
// an error and call nobody back.
//
// Replacing loads: every loaded scene but the keep-alive scene is unloaded and
// the new scene becomes active. The old scenes' objects are destroyed before
// the new ones come to life, so a new singleton never meets its predecessor.
// Called while the World is running callbacks (it is locked), the swap waits
// for this frame's scene step, where nothing is being iterated.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/World.h"
#include "engine/scene/BuildList.h"
#include "engine/scene/SceneOperation.h"

namespace engine {

enum class LoadMode : std::uint8_t {
    Replace,   // unload every other scene (but the keep-alive one); the new one becomes active
    Additive,  // add to the loaded scenes; the active scene stays
};

class SceneList : public WorldService, public WorldSystem {
public:
    static constexpr int kDefaultRootsPerFrame = 8;

    // --- access ---
    // The world's scene list, made on first use; it lives as long as the World.
    static SceneList& Of(World& world);
    // Of(World::Current()).
    static SceneList& Current();
    World& GetWorld() const { return m_world; }

    // --- the build list ---
    // Read and checked on first use (problems logged once), and again when the
    // content root changes.
    const BuildList& Builds();
    int SceneCountInBuild() { return Builds().Count(); }
    // Forgets the build list: it is read again on next use (tools, tests).
    void ReloadBuilds() { m_builds.reset(); }

    // --- loading ---
    // Reads, parses and builds the scene of the build index now. nullptr (and
    // every problem logged) when it cannot: then nothing has changed. Its
    // objects come to life inside the call, unless the World is locked (see
    // the top of this file).
    // `error`, when given, receives the problems as logged, one a line.
    Scene* Load(int buildIndex, LoadMode mode = LoadMode::Replace, std::string* error = nullptr);
    // Starts loading the scene of the build index over the next frames (see
    // SceneOperation.h for the steps). Never null: a refused or failed load is
    // a done operation with the error; it leaves nothing behind.
    SceneOperationPtr LoadAsync(int buildIndex, LoadMode mode = LoadMode::Additive);
    // Root objects that come to life per frame in an asynchronous load (≥ 1).
    int RootsPerFrame() const { return m_rootsPerFrame; }
    void RootsPerFrame(int roots) { m_rootsPerFrame = roots < 1 ? 1 : roots; }
    // Loads in progress.
    int LoadsInProgress() const;

    // --- unloading ---
    // Unloads the scene: it leaves the loaded scenes now, its objects are
    // destroyed at the end of the frame, and the operation is done at the start
    // of the next. A load still bringing the scene in ends with an error. The
    // keep-alive scene and scenes not loaded are refused (a done operation
    // with the error).
    SceneOperationPtr UnloadAsync(Scene& scene);
    // The first loaded scene of the build index.
    SceneOperationPtr UnloadAsync(int buildIndex);

    // --- scenes ---
    Scene* ActiveScene() const { return m_world.ActiveScene(); }
    // False (and logged) for the keep-alive scene or one not loaded.
    bool ActiveScene(Scene& scene) { return m_world.ActiveScene(scene); }
    // The first loaded scene of the build index (including one whose objects
    // are still coming to life), or nullptr.
    Scene* SceneByBuildIndex(int buildIndex);
    Scene& KeepAliveScene() { return m_world.KeepAliveScene(); }

    // The application's first scene: build index 0, replacing what is there.
    // Without a usable build list or scene 0, logs why and makes an empty
    // scene "Main" instead; `error`, when given, then says why ("FILE: PATH:
    // MESSAGE" lines), and is emptied when scene 0 loaded.
    static Scene& LoadFirstScene(World& world, std::string* error = nullptr);

    // --- the frame ---
    void PollInput() override;
    void AfterLateFrame() override;

    SceneList(const SceneList&) = delete;
    SceneList& operator=(const SceneList&) = delete;

private:
    friend class SceneOperation;
    friend class World;  // World::Service makes it
    explicit SceneList(World& world);
    ~SceneList() override;

    struct ParseJob;
    struct PendingLoad;
    struct PendingUnload;
    // A loaded scene and the serial it is known by: the serial, unlike the
    // pointer, is never reused.
    struct Known {
        Scene* scene;
        std::uint64_t serial;
        std::string name;
        std::string path;
        int buildIndex;
    };

    void Sync();
    std::uint64_t SerialOf(Scene& scene);
    Scene* SceneBySerial(std::uint64_t serial);

    // The scene's file, or an error naming the build index.
    bool FileOf(int buildIndex, std::string& path, ContentErrors& errors);
    SceneOperationPtr Refused(SceneOperation::Kind kind, int buildIndex, ContentErrors errors);
    void Step(PendingLoad& load);
    // Collects the parse and builds the objects, dormant.
    void Collect(PendingLoad& load);
    // Makes the scene (and, replacing, unloads the others).
    void Begin(PendingLoad& load);
    // Brings roots to life: a bounded number, or all.
    void Adopt(PendingLoad& load);
    // Unloads every loaded scene but `keep` and the keep-alive one; returns
    // their roots, to be destroyed before `keep`'s objects come to life.
    std::vector<Ref<SceneObject>> UnloadOthers(Scene& keep);
    // Ends a load with errors (logged when `report`), leaving nothing of it.
    void Fail(PendingLoad& load, ContentErrors errors, bool report = true);
    void Finish(PendingLoad& load);
    void CancelLoadsOf(std::uint64_t serial);
    void Complete(const SceneOperationPtr& op);
    void RunCallbacks();

    World& m_world;
    std::shared_ptr<detail::SceneListLink> m_link;
    int m_rootsPerFrame = kDefaultRootsPerFrame;

    std::optional<BuildList> m_builds;
    std::filesystem::path m_buildsRoot;

    std::vector<Known> m_known;
    std::uint64_t m_lastSerial = 0;

    std::vector<std::unique_ptr<PendingLoad>> m_loads;
    std::vector<std::unique_ptr<PendingUnload>> m_unloads;
    std::vector<SceneOperationPtr> m_completed;  // callbacks to run
};

}  // namespace engine
