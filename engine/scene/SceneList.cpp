/*
 * Carries scene loads and unloads of one World from request to result, a step per frame. LoadAsync
 * queues a PendingLoad whose file is parsed on a worker; AfterLateFrame then moves it through
 * Collect and Begin, Adopt and Finish. Load runs the same steps inside the call, but leaves Adopt
 * to the frame when the World is locked. Scenes are followed by serial, which Sync keeps in step
 * with the World's loaded scenes. A load that cannot go on ends in Fail, and operations with a
 * callback wait in m_completed for RunCallbacks.
 */
#include "engine/scene/SceneList.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace engine {
namespace {

// Makes a world current for the length of a call: content building and the
// objects it makes belong to the current World.
class CurrentWorld {
public:
    explicit CurrentWorld(World& world) : m_previous(World::CurrentOrNull()) { world.MakeCurrent(); }
    ~CurrentWorld() {
        // If no world was current before, there is nothing to go back to and the given one stays
        // current.
        if (m_previous) m_previous->MakeCurrent();
    }
    CurrentWorld(const CurrentWorld&) = delete;
    CurrentWorld& operator=(const CurrentWorld&) = delete;

private:
    World* m_previous;
};

// A problem of a file reads "FILE: PATH: MESSAGE"; one of a call, the message.
std::string Line(const ContentError& e) { return e.file.empty() ? e.message : e.Text(); }

std::string Joined(const ContentErrors& errors) {
    std::string text;
    for (const ContentError& e : errors) {
        if (!text.empty()) text += '\n';
        text += Line(e);
    }
    return text;
}

void LogAll(const ContentErrors& errors) {
    for (const ContentError& e : errors) Log::Error(Line(e));
}

}  // namespace

// --- the worker's share ---------------------------------------------------------------

// Read and parse only: no World, no Object, no log, nothing shared but this.
struct SceneList::ParseJob {
    std::filesystem::path file;
    std::string display;
    // Looked at once, between reading and parsing: a parse already under way runs to its end, and
    // StopWorker waits for it.
    std::atomic<bool> cancel{false};
    bool missing = false;
    bool ran = false;              // Run has been called (by the worker or here)
    ContentLoader::Parsed parsed;  // the worker's result; read after the join

    void Run() {
        // A plain bool is enough: Collect reads it only when there is no thread to join.
        ran = true;
        // An exception that leaves a thread's function ends the program, so a standard one becomes
        // a content error here.
        try {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) {
                missing = true;
                return;
            }
            std::string why;
            std::optional<std::string> text = Files::Read(file, why);
            if (!text) {
                parsed.file = display;
                parsed.errors.push_back({display, "", "cannot be read: " + why});
                return;
            }
            if (cancel) return;
            parsed = ContentLoader::Parse(*text, display);
        } catch (const std::exception& e) {
            parsed.doc.reset();
            parsed.errors.push_back({display, "", std::string("cannot be read: ") + e.what()});
        }
    }
};

// One load from request to end. An asynchronous load passes through all three stages; one made by
// Load has its file parsed before it could be queued, so it enters m_loads at Adopting, if at all,
// and finishes there without Activating.
struct SceneList::PendingLoad {
    enum class Stage { Parsing, Adopting, Activating };

    SceneOperationPtr op;
    LoadMode mode = LoadMode::Additive;
    bool bounded = true;  // a bounded number of roots per frame (asynchronous loads)
    std::string path;
    std::int64_t requestFrame = 0;
    Stage stage = Stage::Parsing;
    std::unique_ptr<ParseJob> job;
    std::thread worker;
    ContentLoader::Built built;
    // Roots before this index have been handed to the scene; those from it on are still dormant,
    // and Fail discards only them.
    std::size_t adopted = 0;
    // 0 until Begin makes the scene.
    std::uint64_t serial = 0;
    std::vector<Ref<SceneObject>> doomed;  // roots of the scenes it replaces
    // A finished load stays in m_loads until AfterLateFrame removes it, because it may be ended
    // while that list is being walked.
    bool finished = false;

    PendingLoad() = default;
    PendingLoad(const PendingLoad&) = delete;
    PendingLoad& operator=(const PendingLoad&) = delete;
    // Destroying a joinable std::thread ends the program, and the worker uses job, so it is joined
    // before the members go.
    ~PendingLoad() { StopWorker(); }

    void StopWorker() {
        if (!worker.joinable()) return;
        job->cancel = true;
        worker.join();
    }
};

// An unload is done once a frame end has passed and no handle in roots finds its object any more.
struct SceneList::PendingUnload {
    SceneOperationPtr op;
    std::vector<Ref<SceneObject>> roots;
    bool sawSceneStep = false;  // a frame end, with its destructions, has followed
};

// --- the operation ----------------------------------------------------------------------

Scene* SceneOperation::GetScene() const {
    // An operation may outlive the list, so it reaches it through a link whose pointer the list's
    // destructor clears. The serial lookup then gives nullptr for a scene that has since been
    // unloaded.
    std::shared_ptr<detail::SceneListLink> link = m_link.lock();
    if (!link || !link->list || m_sceneSerial == 0) return nullptr;
    return link->list->SceneBySerial(m_sceneSerial);
}

void SceneOperation::Completed(Callback callback) {
    // Before the end, a callback replaces the one set earlier and waits for RunCallbacks. On an
    // operation already done, such as a refused one, it runs inside this call.
    if (!m_done) {
        m_callback = std::move(callback);
        return;
    }
    if (!callback) return;
    try {
        callback(*this);
    } catch (const std::exception& e) {
        Log::Exception(e, "scene operation callback");
    } catch (...) {
        Log::Exception("scene operation callback: unknown exception");
    }
}

// --- access -----------------------------------------------------------------------------

SceneList::SceneList(World& world) : m_world(world), m_link(std::make_shared<detail::SceneListLink>()) {
    m_link->list = this;
    m_world.AddSystem(*this);
}

SceneList::~SceneList() {
    // Only the World's teardown gets here: its objects are going or gone, so
    // nothing below touches one (not even the dormant roots, which the World
    // deletes itself).
    m_link->list = nullptr;
    for (auto& load : m_loads) {
        // Comes before the finished test and before any change to the operation, so no worker is
        // running while the rest is torn down.
        load->StopWorker();
        if (load->finished) continue;
        load->op->m_errors.push_back(
                {load->job ? load->job->display : load->path, "", "the World ended before the scene finished loading"});
        load->op->m_error = Joined(load->op->m_errors);
        load->op->m_done = true;
        load->op->m_progress = 1;
        load->op->m_callback = nullptr;
    }
    for (auto& unload : m_unloads) {
        unload->op->m_errors.push_back({"", "", "the World ended before the scene finished unloading"});
        unload->op->m_error = Joined(unload->op->m_errors);
        unload->op->m_done = true;
        unload->op->m_progress = 1;
        unload->op->m_callback = nullptr;
    }
    m_loads.clear();
    m_unloads.clear();
    // Operations that were done but still waiting for their callback lose it here.
    m_completed.clear();
    m_world.RemoveSystem(*this);
}

SceneList& SceneList::Of(World& world) { return world.Service<SceneList>(); }

SceneList& SceneList::Current() { return Of(World::Current()); }

// --- the build list ---------------------------------------------------------------------

const BuildList& SceneList::Builds() {
    const std::filesystem::path& root = Resources::Root();
    // A list that failed to read is kept as an empty one, so its problems are logged once for a
    // root and not at every call.
    if (!m_builds || m_buildsRoot != root) {
        ContentErrors errors;
        m_builds = BuildList::Read(errors);
        m_buildsRoot = root;
        LogAll(errors);
    }
    return *m_builds;
}

bool SceneList::FileOf(int buildIndex, std::string& path, ContentErrors& errors) {
    const BuildList& builds = Builds();
    if (builds.Contains(buildIndex)) {
        path = builds.PathOf(buildIndex);
        return true;
    }
    std::string list = Resources::DisplayName(BuildList::kPath);
    std::string index = "build index " + std::to_string(buildIndex);
    // With no entries, the range in the other message would read "0 to -1", hence a message of its
    // own.
    if (builds.Count() == 0)
        errors.push_back({list, "", index + " cannot be loaded: there is no usable build list"});
    else
        errors.push_back(
                {list, "/scenes",
                 index + " is outside the build list (indexes 0 to " + std::to_string(builds.Count() - 1) + ")"});
    return false;
}

// The operation is done when it is returned and never enters m_completed, since nobody can have
// set a callback on it yet.
SceneOperationPtr SceneList::Refused(SceneOperation::Kind kind, int buildIndex, ContentErrors errors) {
    LogAll(errors);
    auto op = std::make_shared<SceneOperation>(kind, buildIndex, m_link);
    op->m_errors = std::move(errors);
    op->m_error = Joined(op->m_errors);
    op->m_done = true;
    op->m_progress = 1;
    return op;
}

// --- loading ----------------------------------------------------------------------------

SceneOperationPtr SceneList::LoadAsync(int buildIndex, LoadMode mode) {
    CurrentWorld current(m_world);
    Sync();
    std::string path;
    ContentErrors errors;
    if (!FileOf(buildIndex, path, errors)) return Refused(SceneOperation::Kind::Load, buildIndex, std::move(errors));

    auto load = std::make_unique<PendingLoad>();
    load->op = std::make_shared<SceneOperation>(SceneOperation::Kind::Load, buildIndex, m_link);
    load->mode = mode;
    load->path = path;
    load->requestFrame = m_world.GetClock().frameCount;
    load->job = std::make_unique<ParseJob>();
    load->job->file = Resources::FileFor(path);
    load->job->display = Resources::DisplayName(path);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser page without threads: the worker's share runs on the main
    // thread as the next frame's slice of the load (Collect), so the frame
    // that asked is not held up.
#else
    try {
        // The thread holds a bare pointer to the job. The job stays at its address when the load
        // is moved into m_loads, and the load joins the thread before freeing it.
        load->worker = std::thread([job = load->job.get()] { job->Run(); });
    } catch (const std::system_error& e) {
        // No thread to be had: the same work, here and now.
        Log::Warning(std::string("SceneList: no worker thread (") + e.what() + "); reading " + path +
                     " on the main thread");
        load->job->Run();
    }
#endif
    // Copied out first, as load is empty after the move.
    SceneOperationPtr op = load->op;
    m_loads.push_back(std::move(load));
    return op;
}

Scene* SceneList::Load(int buildIndex, LoadMode mode, std::string* error) {
    CurrentWorld current(m_world);
    Sync();
    if (error) error->clear();
    std::string path;
    ContentErrors errors;
    if (!FileOf(buildIndex, path, errors)) {
        LogAll(errors);
        if (error) *error = Joined(errors);
        return nullptr;
    }
    auto load = std::make_unique<PendingLoad>();
    load->op = std::make_shared<SceneOperation>(SceneOperation::Kind::Load, buildIndex, m_link);
    load->mode = mode;
    load->bounded = false;
    load->path = path;
    load->job = std::make_unique<ParseJob>();
    load->job->file = Resources::FileFor(path);
    load->job->display = Resources::DisplayName(path);
    load->job->Run();
    // With no thread to join and ran already set, this goes straight to building. On failure the
    // load is dropped with its unique_ptr, as it was never queued.
    Collect(*load);
    if (load->finished) {
        if (error) *error = load->op->Error();
        return nullptr;
    }
    Begin(*load);
    // In a locked World no root may be adopted yet. The scene already exists and is returned,
    // while its roots stay dormant until AfterLateFrame steps the load.
    if (m_world.Locked()) {
        Scene* scene = SceneBySerial(load->serial);
        m_loads.push_back(std::move(load));  // the roots come to life at this frame's scene step
        return scene;
    }
    Adopt(*load);
    return SceneBySerial(load->serial);  // none if a callback unloaded it meanwhile
}

int SceneList::LoadsInProgress() const {
    int n = 0;
    for (const auto& load : m_loads)
        if (!load->finished) ++n;
    return n;
}

void SceneList::Collect(PendingLoad& load) {
    // The join does more than wait: it makes the plain fields the worker wrote safe to read here.
    if (load.worker.joinable())
        load.worker.join();
    else if (!load.job->ran)
        load.job->Run();  // no worker thread took it: its share is done now
    ParseJob& job = *load.job;
    if (job.missing) {
        Fail(load, {{job.display, "",
                     "not found (build index " + std::to_string(load.op->BuildIndex()) + " in " +
                             Resources::DisplayName(BuildList::kPath) + ")"}});
        return;
    }
    load.built = ContentLoader::Build(job.parsed);
    job.parsed = {};  // the document is no longer needed
    if (!load.built.Ok()) {
        Fail(load, std::move(load.built.errors));
        return;
    }
    // A template or data asset can build without errors, so the kind has to be checked apart from
    // Ok.
    if (load.built.kind != ContentLoader::Kind::Scene) {
        const char* what = load.built.kind == ContentLoader::Kind::Template ? "an object template" : "a data asset";
        ContentLoader::Discard(load.built);
        Fail(load, {{job.display, "/kind",
                     std::string("the build list names a scene, but this file is ") + what + " (expected \"scene\")"}});
        return;
    }
    load.op->m_progress = 0.5f;
}

void SceneList::Begin(PendingLoad& load) {
    std::string name = load.built.sceneName;
    // A scene file without a name takes the last part of its path: "scenes/Level01" gives
    // "Level01".
    if (name.empty()) name = std::filesystem::path(load.path).filename().string();
    Scene& scene = m_world.CreateScene(name, load.op->BuildIndex(), load.path);
    // SerialOf syncs first, so the scene made a line earlier gets its serial here.
    load.serial = SerialOf(scene);
    load.op->m_sceneSerial = load.serial;
    if (load.mode == LoadMode::Replace) {
        load.doomed = UnloadOthers(scene);
        m_world.ActiveScene(scene);
        // In an unlocked World the old roots go at once. In a locked one they stay in doomed, and
        // Adopt destroys them before it adopts the first new root.
        if (!m_world.Locked()) {
            for (const Ref<SceneObject>& root : load.doomed)
                if (SceneObject* o = root.Get()) m_world.DestroyNow(o);
            load.doomed.clear();
        }
    }
    load.stage = PendingLoad::Stage::Adopting;
}

void SceneList::Adopt(PendingLoad& load) {
    // Reached only while the World is not locked: the replaced scenes go now,
    // before anything of the new one wakes.
    std::vector<Ref<SceneObject>> doomed;
    // Swapped into a local because Fail clears load.doomed, which can happen if a destruction
    // leads to this scene being unloaded.
    doomed.swap(load.doomed);
    for (const Ref<SceneObject>& root : doomed)
        if (SceneObject* o = root.Get()) m_world.DestroyNow(o);

    const std::vector<SceneObject*>& roots = load.built.roots;
    // With 20 roots and 8 per frame, a bounded load adopts 8, 8 and 4 over three frames.
    std::size_t budget =
            load.bounded ? static_cast<std::size_t>(m_rootsPerFrame) : std::numeric_limits<std::size_t>::max();
    while (budget > 0 && load.adopted < roots.size()) {
        // A callback of an earlier root may have unloaded the scene.
        if (load.finished) return;
        Scene* scene = SceneBySerial(load.serial);
        if (!scene || !scene->IsLoaded()) {
            Fail(load, {{load.job->display, "", "unloaded before it finished loading"}}, false);
            return;
        }
        // Counted before the adoption: if that cancels the load, Fail starts discarding at the
        // next root and leaves this one to its scene.
        SceneObject* root = roots[load.adopted++];
        m_world.AdoptRoot(*root, *scene);
        --budget;
    }
    // A cancel during an adoption empties roots and sets adopted to 0, which ends the loop before
    // its own check is reached. Without this test the load would fail a second time below.
    if (load.finished) return;
    // A load run inside Load is not in m_loads, so CancelLoadsOf cannot find it; the missing
    // serial is how its unloading shows after the last root.
    if (!SceneBySerial(load.serial)) {
        Fail(load, {{load.job->display, "", "unloaded before it finished loading"}}, false);
        return;
    }
    // Adoption covers 0.5 to 0.9, and Complete sets 1. For 20 roots at 8 per frame the steps are
    // 0.66, 0.82 and 0.9. A scene without roots counts as fully adopted, which avoids dividing 0
    // by 0.
    float share = roots.empty() ? 1.0f : static_cast<float>(load.adopted) / static_cast<float>(roots.size());
    load.op->m_progress = 0.5f + 0.4f * share;
    if (load.adopted == roots.size()) {
        load.stage = PendingLoad::Stage::Activating;
        // A bounded load finishes at its next step, one frame after its last roots were adopted.
        if (!load.bounded) Finish(load);
    }
}

std::vector<Ref<SceneObject>> SceneList::UnloadOthers(Scene& keep) {
    Sync();
    std::vector<Ref<SceneObject>> roots;
    for (Scene* scene : m_world.LoadedScenes()) {
        if (scene == &keep || scene->IsKeepAlive()) continue;
        for (SceneObject* root : scene->Roots()) roots.emplace_back(root);
        // Roots and serial are taken before the unload; once the scene has left the loaded scenes,
        // SerialOf gives 0.
        std::uint64_t serial = SerialOf(*scene);
        m_world.UnloadScene(*scene);
        // Syncing right after the unload retires the serial before a new scene can appear at the
        // same address.
        Sync();
        CancelLoadsOf(serial);
    }
    return roots;
}

void SceneList::Fail(PendingLoad& load, ContentErrors errors, bool report) {
    load.StopWorker();
    // What was built but never came to life goes at once; what did come to
    // life went with its scene.
    for (std::size_t i = load.adopted; i < load.built.roots.size(); ++i) m_world.DiscardDormant(*load.built.roots[i]);
    // Emptying the roots and resetting the count also stops an Adopt loop that may be running
    // further up the call stack.
    load.built.roots.clear();
    load.adopted = 0;
    // Scenes it replaced were unloaded already; their objects go at the end
    // of the frame like any destruction.
    load.doomed.clear();
    load.finished = true;

    SceneOperation& op = *load.op;
    if (report) {
        LogAll(errors);
        Log::Error("SceneList: build index " + std::to_string(op.BuildIndex()) + " (" + load.path + ") was not loaded");
    } else {
        Log::Warning("SceneList: the load of build index " + std::to_string(op.BuildIndex()) + " (" + load.path +
                     ") stopped: its scene was unloaded first");
    }
    op.m_errors = std::move(errors);
    op.m_error = Joined(op.m_errors);
    // With serial 0, GetScene gives nullptr for a failed load even if Begin had already made its
    // scene.
    op.m_sceneSerial = 0;
    Complete(load.op);
}

void SceneList::Finish(PendingLoad& load) {
    load.finished = true;
    // This drops pointers only; the objects live on in their scene. The operation keeps its
    // serial, so GetScene goes on finding that scene.
    load.built.roots.clear();
    Complete(load.op);
}

// Serials start at 1, so a load still parsing, whose serial is 0, is not matched and carries on.
void SceneList::CancelLoadsOf(std::uint64_t serial) {
    for (auto& load : m_loads)
        if (!load->finished && load->serial == serial)
            Fail(*load, {{load->job->display, "", "unloaded before it finished loading"}}, false);
}

void SceneList::Complete(const SceneOperationPtr& op) {
    op->m_done = true;
    op->m_progress = 1;
    // Without a callback there is nothing to queue; one set later is run by Completed itself, as
    // m_done is already true.
    if (op->m_callback) m_completed.push_back(op);
}

void SceneList::RunCallbacks() {
    // A callback may start or finish other operations: run a snapshot.
    while (!m_completed.empty()) {
        std::vector<SceneOperationPtr> batch;
        batch.swap(m_completed);
        for (const SceneOperationPtr& op : batch) {
            // Taken out of the operation before the call, so it cannot run twice. The explicit
            // nullptr is needed because a moved-from callback need not be empty.
            SceneOperation::Callback callback = std::move(op->m_callback);
            op->m_callback = nullptr;
            if (!callback) continue;
            try {
                callback(*op);
            } catch (const std::exception& e) {
                // Caught for each callback, so one that throws does not keep the rest of the batch
                // from running.
                Log::Exception(e, "scene operation callback");
            } catch (...) {
                Log::Exception("scene operation callback: unknown exception");
            }
        }
    }
}

// --- unloading --------------------------------------------------------------------------

SceneOperationPtr SceneList::UnloadAsync(Scene& scene) {
    CurrentWorld current(m_world);
    std::uint64_t serial = SerialOf(scene);
    // Serial 0 means the scene is not among the World's loaded scenes, for instance because it was
    // unloaded before.
    if (serial == 0)
        return Refused(SceneOperation::Kind::Unload, scene.BuildIndex(),
                       {{"", "", "SceneList: scene '" + std::string(scene.Name()) + "' is not loaded"}});
    if (scene.IsKeepAlive())
        return Refused(SceneOperation::Kind::Unload, -1,
                       {{"", "", "SceneList: the keep-alive scene is never unloaded"}});

    auto unload = std::make_unique<PendingUnload>();
    unload->op = std::make_shared<SceneOperation>(SceneOperation::Kind::Unload, scene.BuildIndex(), m_link);
    // The handles are collected while the scene is still loaded; PollInput watches them to see
    // when the objects are really gone.
    for (SceneObject* root : scene.Roots()) unload->roots.emplace_back(root);
    m_world.UnloadScene(scene);
    Sync();
    // A load still adopting roots into this scene ends now, and its dormant roots are discarded.
    CancelLoadsOf(serial);
    SceneOperationPtr op = unload->op;
    m_unloads.push_back(std::move(unload));
    return op;
}

SceneOperationPtr SceneList::UnloadAsync(int buildIndex) {
    if (Scene* scene = SceneByBuildIndex(buildIndex)) return UnloadAsync(*scene);
    return Refused(SceneOperation::Kind::Unload, buildIndex,
                   {{"", "", "SceneList: no loaded scene has build index " + std::to_string(buildIndex)}});
}

// --- scenes -----------------------------------------------------------------------------

Scene* SceneList::SceneByBuildIndex(int buildIndex) {
    for (Scene* scene : m_world.LoadedScenes())
        if (!scene->IsKeepAlive() && scene->BuildIndex() == buildIndex) return scene;
    return nullptr;
}

Scene& SceneList::LoadFirstScene(World& world, std::string* error) {
    CurrentWorld current(world);
    SceneList& list = Of(world);
    // Counting reads the build list if need be, so its problems are logged before the message
    // below.
    if (list.SceneCountInBuild() > 0) {
        if (Scene* scene = list.Load(0, LoadMode::Replace, error)) return *scene;
        Log::Error("SceneList: build index 0 did not load (see above); starting with an empty scene \"Main\"");
    } else {
        const std::string list = Resources::DisplayName(BuildList::kPath);
        if (error) *error = list + ": /: no scene to start with: the build list is missing, broken or empty";
        Log::Error("SceneList: no scene to start with: the build list " + list +
                   " is missing, broken or empty; starting with an empty scene \"Main\"");
    }
    // Reached when scene 0 failed or there was none to try. Nothing is unloaded here; the empty
    // scene is added and made active.
    Scene& scene = world.CreateScene("Main");
    world.ActiveScene(scene);
    return scene;
}

// Pointers say where a scene is, serials which scene it is: a scene freed at
// a frame's end and a new one made in its place share the first, never the
// second. Comparing pointers only, this never reads a scene that is gone.
void SceneList::Sync() {
    std::vector<Scene*> live = m_world.LoadedScenes();
    std::erase_if(m_known, [&](const Known& k) {
        // This test must come first: the next line reads through the pointer, which is valid only
        // if the scene is among the live ones.
        if (std::find(live.begin(), live.end(), k.scene) == live.end()) return true;
        // A live address with other details holds a new scene. If serial 3 stood for "A" at an
        // address where "B" now lives, the entry goes, and the loop below gives "B" a fresh
        // serial.
        return k.scene->Name() != k.name || k.scene->Path() != k.path || k.scene->BuildIndex() != k.buildIndex;
    });
    // The counter is raised before use, so the first serial is 1 and 0 stays free to mean no
    // scene.
    for (Scene* scene : live)
        if (std::none_of(m_known.begin(), m_known.end(), [&](const Known& k) { return k.scene == scene; }))
            m_known.push_back({scene, ++m_lastSerial, std::string(scene->Name()), std::string(scene->Path()),
                               scene->BuildIndex()});
}

std::uint64_t SceneList::SerialOf(Scene& scene) {
    Sync();
    for (const Known& k : m_known)
        if (k.scene == &scene) return k.serial;
    return 0;
}

Scene* SceneList::SceneBySerial(std::uint64_t serial) {
    if (serial == 0) return nullptr;
    Sync();
    for (const Known& k : m_known)
        if (k.serial == serial) return k.scene;
    return nullptr;
}

// --- the frame --------------------------------------------------------------------------

void SceneList::PollInput() {
    Sync();
    // The previous frame's end destroyed what the unloads asked for.
    std::erase_if(m_unloads, [&](const std::unique_ptr<PendingUnload>& unload) {
        // Without this wait, an unload of a scene with no roots would be done before any frame end
        // had followed it.
        if (!unload->sawSceneStep) return false;
        for (const Ref<SceneObject>& root : unload->roots)
            if (root) return false;
        // This only queues the callback. It runs after the erase, so a callback that asks for
        // another unload does not change m_unloads in the middle of it.
        Complete(unload->op);
        return true;
    });
    RunCallbacks();
}

// One step per load and frame. A load asked for in frame 10 with 20 roots at 8 per frame is
// collected and begun in 11, adopts in 12, 13 and 14, and finishes in 15.
void SceneList::Step(PendingLoad& load) {
    switch (load.stage) {
    case PendingLoad::Stage::Parsing:
        if (m_world.GetClock().frameCount <= load.requestFrame) return;  // the worker gets a whole frame
        Collect(load);
        if (!load.finished) Begin(load);
        return;
    case PendingLoad::Stage::Adopting:
        Adopt(load);
        return;
    case PendingLoad::Stage::Activating:
        Finish(load);
        return;
    }
}

// Loads are held by pointer, so the reference given to Step stays good when m_loads grows. An
// asynchronous load added during the loop is reached in the same pass, but waits, as its request
// frame is the current one.
void SceneList::AfterLateFrame() {
    Sync();
    // Indexes, not iterators: a callback made here may start another load.
    for (std::size_t i = 0; i < m_loads.size(); ++i)
        if (!m_loads[i]->finished) Step(*m_loads[i]);
    std::erase_if(m_loads, [](const std::unique_ptr<PendingLoad>& load) { return load->finished; });
    // Marks unloads asked for during the steps above as well; the end of this same frame counts
    // for them.
    for (auto& unload : m_unloads) unload->sawSceneStep = true;
    // Run last, when no loop over m_loads or m_unloads is open. An unload asked for here gets its
    // mark in the next frame.
    RunCallbacks();
}

}  // namespace engine
