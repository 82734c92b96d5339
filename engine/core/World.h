#pragma once
// World: owns every object, runs the frame, and keeps the rules that make
// callbacks safe.
//
// Sections: current world · scenes · objects · destruction · spawning ·
// queries · the frame · routines · systems.
//
// The frame, in order (Frame()):
//   1. time advances (Clock::Advance)
//   2. systems poll input
//   3. pending OnFirstFrame callbacks run
//   4. physics catch-up: while a fixed step is due: PhysicsStep for all, then
//      the systems simulate one step (transform sync, the physics step,
//      contact messages); at most kMaxPhysicsSteps a frame
//   5. Update for all; routines resume; systems advance (tweens)
//   6. LateFrame for all; systems advance (scene loads)
//   7. systems render (skipped headless)
//   8. deferred destructions take effect
//
// Who is called: the per-frame and per-step callbacks (OnFirstFrame,
// PhysicsStep, Update, LateFrame, OnImmediateGui) go to components that are
// enabled on active objects. Contact messages (OnCollision*, OnTrigger*) go
// to every component of an active object, a disabled one too: switching a
// component off stops what it does each frame, not what it hears. Nothing
// goes to the components of inactive objects.
//
// Locking: while the World iterates its lists or runs a callback, changes
// are queued: components added then join the per-frame lists after the
// iteration, and DestroyNow falls back to Destroy (with a warning).

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// A runtime service above core that takes part in the frame (input, physics,
// tweens, scene loading, rendering). Systems run in the order added.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void PollInput() {}
    // One physics step of `step` seconds, after every PhysicsStep callback.
    virtual void SimulatePhysics(double step) { (void)step; }
    virtual void AfterUpdate() {}
    virtual void AfterLateFrame() {}
    virtual void Render() {}
};

// A runtime service that lives exactly as long as one World (the physics
// world, the scene list). World::Service<T>() makes it on first use; the
// World destroys its services at its end, after the scene objects'
// destruction callbacks (which may still use them) and in the reverse order
// of creation.
class WorldService {
public:
    virtual ~WorldService() = default;
};

class World {
public:
    static constexpr int kMaxPhysicsSteps = 20;

    // A new world becomes the current one if there is none. When the last
    // living World ends, the teardown hooks run (engine/core/LifecycleHooks.h).
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- current world ---
    static World& Current();
    static World* CurrentOrNull() { return s_current; }
    void MakeCurrent();

    ObjectRegistry& Registry() { return m_registry; }
    Clock& GetClock() { return m_clock; }

    // --- scenes ---
    Scene& CreateScene(std::string_view name, int buildIndex = -1, std::string_view path = {});
    // Destroys the scene's objects at the end of the frame and drops it.
    void UnloadScene(Scene& scene);
    // Where objects created without a parent go. Never the keep-alive scene.
    Scene* ActiveScene() const { return m_activeScene; }
    bool ActiveScene(Scene& scene);
    Scene& KeepAliveScene() { return *m_keepAlive; }
    // Loaded scenes: the keep-alive scene first, then in load order.
    std::vector<Scene*> LoadedScenes() const;
    Scene* SceneById(std::uint16_t id) const { return id < m_sceneById.size() ? m_sceneById[id] : nullptr; }

    // --- objects ---
    // A new object under parent, or a root of the active scene.
    SceneObject& CreateObject(std::string_view name, SceneObject* parent = nullptr);
    // A new root object of a loaded scene, the keep-alive scene included (what
    // start-up code makes before the first scene exists). An unloaded scene
    // is refused with a warning: the object goes to the active scene.
    SceneObject& CreateObject(std::string_view name, Scene& scene);
    // A new object outside every scene: a template to spawn from. It and
    // anything under it get no callbacks.
    SceneObject& CreateTemplate(std::string_view name);
    template <class T>
    T& CreateAsset(std::string_view name = {});
    // A copy of a data asset (or any reflected non-scene object) with all its
    // serialized fields; nullptr for an abstract class or a scene object.
    Object* Clone(const Object& asset);
    template <class T>
    T* Clone(const T& asset) {
        return static_cast<T*>(Clone(static_cast<const Object&>(asset)));
    }
    // Moves a root object to the keep-alive scene, which survives scene loads.
    void KeepAlive(SceneObject& root);
    Component* AddComponent(SceneObject& host, const TypeInfo& type);

    // --- destruction ---
    // Takes effect at the end of the frame; until then the object is live.
    void Destroy(Object* object);
    // Takes effect now, unless the world is locked (then as Destroy).
    void DestroyNow(Object* object);
    bool Locked() const { return m_lock > 0; }

    // --- spawning ---
    // Deep-copies the hierarchy of tmpl: objects, transforms and every
    // component field by field through reflection; references that lead
    // inside the copy are re-pointed to the copy. The copy goes under parent
    // (or to the root of the active scene). With a position or rotation the
    // copy's root gets that world pose; otherwise it keeps the template's
    // local pose, or its world pose with keepWorldPose. The components of
    // active copies are created (OnCreate, OnEnable) inside the call.
    SceneObject* Spawn(const SceneObject& tmpl, SceneObject* parent = nullptr,
                       std::optional<Vector3> position = std::nullopt,
                       std::optional<Quaternion> rotation = std::nullopt, bool keepWorldPose = false);
    // The same deep copy, left outside every scene (a template itself): no
    // callback runs. Content loading builds nested templates with it.
    SceneObject* CopyDormant(const SceneObject& tmpl);
    // Makes a dormant root (a built scene file's root) a root of `scene` and
    // brings it to life: OnCreate and OnEnable run for its active objects.
    void AdoptRoot(SceneObject& dormantRoot, Scene& scene);
    // Deletes a hierarchy that is outside every scene at once, even while the
    // world is locked: nothing iterates it and no callback ever ran on it.
    void DiscardDormant(SceneObject& root);
    // Spawns the object of a template's component; returns the copy of it.
    template <class T>
    T* Spawn(const T& component, SceneObject* parent = nullptr, std::optional<Vector3> position = std::nullopt,
             std::optional<Quaternion> rotation = std::nullopt, bool keepWorldPose = false);

    // --- queries ---
    // The first / every T on active objects of the loaded scenes, in scene,
    // then hierarchy order.
    template <class T>
    T* FindFirst() const;
    template <class T>
    std::vector<T*> FindAll() const;
    // Every component in the loaded scenes, active or not, in hierarchy order.
    std::vector<Ref<Component>> LiveComponents() const;
    // Calls fn for each object of the loaded scenes in hierarchy order (only
    // active ones unless includeInactive); fn returns false to stop.
    template <class F>
    void ForEachObject(F&& fn, bool includeInactive = false) const;

    // --- the frame ---
    // Runs one frame that lasted `unscaledDelta` seconds.
    void Frame(double unscaledDelta);
    // OnQuit for every component, once; Quitting() is true from its start on.
    void Quit();
    bool Quitting() const { return m_quitting; }
    // OnImmediateGui for all (the renderer calls it after drawing).
    void DispatchImmediateGui();

    // --- routines ---
    RoutineHandle StartRoutine(Component& host, Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutines(const Component& host);
    std::size_t RoutineCount() const;

    // --- services and systems ---
    // This World's T (a WorldService constructible from World&), made on
    // first use; FindService gives none instead of making one.
    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;
    void AddSystem(WorldSystem& system);
    void RemoveSystem(WorldSystem& system);
    void Rendering(bool on) { m_rendering = on; }

private:
    friend class Component;
    friend struct ComponentMessages;
    friend class SceneObject;
    friend class Transform;
    friend void detail::BeginWait(Routine::Handle, detail::WaitKind, double, std::function<bool()>);

    struct CallbackList {
        struct Entry {
            std::uint64_t key;
            Component* component;
        };
        std::vector<Entry> items;    // sorted by key; removed entries become holes
        std::vector<Entry> pending;  // added while iterating
        int iterating = 0;
        std::size_t holes = 0;
        void Add(Component* c);
        void Remove(Component* c);
        void Settle();
    };

    struct RunningRoutine {
        std::uint64_t id = 0;
        Ref<Component> host;
        Routine::Handle root;
        detail::RoutineState state;
        bool stopped = false;
        bool finished = false;

        RunningRoutine() = default;
        RunningRoutine(const RunningRoutine&) = delete;
        RunningRoutine& operator=(const RunningRoutine&) = delete;
        ~RunningRoutine() {
            if (root) root.destroy();
        }
    };
    // Runs a routine's innermost coroutine until it waits again or ends;
    // true when the routine ended.
    bool StepRoutine(RunningRoutine& r);

    template <void (Component::*Fn)()>
    void Run(CallbackList& list, const char* what);
    template <class F>
    void Guard(Component& c, const char* what, F&& f);
    void Invoke(Component& c, void (Component::*fn)(), const char* what);

    void DeliverEnable(Component& c);
    void DeliverDisable(Component& c);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    void PropagateActive(SceneObject& o, bool active);
    void RunFirstFrames();
    void ResumeRoutines();
    void FlushDestroys();
    void DestroyImmediate(Object& object);
    void DestroyHierarchy(SceneObject& root);
    void SetSceneId(SceneObject& root, std::uint16_t id);
    void AddRoot(Scene& scene, SceneObject& o);
    void RemoveRoot(SceneObject& o);
    Scene& ActiveOrDefaultScene();
    SceneObject& NewObject(std::string_view name, const TypeInfo* transformType);
    bool IsActiveHere(const SceneObject& o) const;

    static inline World* s_current = nullptr;
    static inline int s_living = 0;  // Worlds constructed and not yet destroyed

    ObjectRegistry m_registry;
    Clock m_clock;
    int m_lock = 0;
    bool m_quitting = false;
    bool m_rendering = false;

    std::vector<std::unique_ptr<Scene>> m_scenes;  // load order, keep-alive first
    std::vector<Scene*> m_sceneById;               // [0] is none
    Scene* m_keepAlive = nullptr;
    Scene* m_activeScene = nullptr;

    CallbackList m_physicsList, m_updateList, m_lateList, m_guiList;
    std::vector<Component*> m_firstFrame;  // pending OnFirstFrame; holes are nullptr
    std::vector<Component*>* m_firstFrameBatch = nullptr;
    std::vector<Ref<Object>> m_destroyQueue;

    std::vector<std::unique_ptr<RunningRoutine>> m_routines;
    std::uint64_t m_lastRoutineId = 0;
    std::vector<WorldSystem*> m_systems;
    std::vector<std::pair<const void*, std::unique_ptr<WorldService>>> m_services;  // by type key, in creation order
    template <class T>
    static const void* ServiceKey() {
        static const char key = 0;
        return &key;
    }
};

// --- shorthands on the current world ---
inline void Destroy(Object* object) { World::Current().Destroy(object); }
inline void DestroyNow(Object* object) { World::Current().DestroyNow(object); }
inline void KeepAlive(SceneObject& root) { World::Current().KeepAlive(root); }
inline SceneObject* Spawn(const SceneObject& tmpl, SceneObject* parent = nullptr,
                          std::optional<Vector3> position = std::nullopt,
                          std::optional<Quaternion> rotation = std::nullopt, bool keepWorldPose = false) {
    return World::Current().Spawn(tmpl, parent, position, rotation, keepWorldPose);
}
template <class T>
T* Spawn(const T& component, SceneObject* parent = nullptr, std::optional<Vector3> position = std::nullopt,
         std::optional<Quaternion> rotation = std::nullopt, bool keepWorldPose = false) {
    return World::Current().Spawn(component, parent, position, rotation, keepWorldPose);
}
template <class T>
T* FindFirst() {
    return World::Current().FindFirst<T>();
}
template <class T>
std::vector<T*> FindAll() {
    return World::Current().FindAll<T>();
}

}  // namespace engine

#include "engine/core/WorldImpl.h"
