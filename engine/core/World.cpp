/*
 * Runs the life of scene objects and components: creating them, sending their callbacks, advancing
 * the frame and destroying them. An object's scene id steers much of this: 0 marks a dormant
 * template, which AdoptRoot can bring to life, 1 is the keep-alive scene, and other scenes start
 * at 2. A component gets OnCreate and OnEnable once its object is active, waits for
 * RunFirstFrames, then joins the sorted callback lists. Callbacks may change the world under the
 * loops that call them, so the code sets flags before a call, iterates over snapshots, blanks
 * entries in place and queues destructions for the end of Frame.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/DataAsset.h"
#include "engine/core/LifecycleHooks.h"

namespace engine {

// --- current world -----------------------------------------------------------------

World::World() {
    auto keepAlive = std::make_unique<Scene>();
    keepAlive->m_name = "KeepAlive";
    keepAlive->m_keepAlive = true;
    keepAlive->m_id = 1;
    // Slot 0 stays null for good, so an object with scene id 0 belongs to no scene. The keep-alive
    // scene takes slot 1.
    m_sceneById = {nullptr, keepAlive.get()};
    m_keepAlive = keepAlive.get();
    m_scenes.push_back(std::move(keepAlive));
    ++s_living;
    // Only a World made while none is current takes over by itself; a later one must call
    // MakeCurrent or run a Frame.
    if (!s_current) MakeCurrent();
}

World::~World() {
    // Destruction callbacks must see this World and its registry, so it becomes current for the
    // teardown and the former one is restored at the end.
    World* previous = s_current;
    MakeCurrent();

    // Routines first: their frames may refer to the components below.
    m_routines.clear();

    // Scene objects, with their destruction callbacks, scene by scene.
    for (auto it = m_scenes.rbegin(); it != m_scenes.rend(); ++it) {
        // The loop ends because DestroyHierarchy takes the root out of m_roots. Scenes go newest
        // first, which leaves the keep-alive scene, made first, for last.
        Scene& scene = **it;
        while (!scene.m_roots.empty()) DestroyImmediate(*scene.m_roots.back());
    }
    // Handlers may have queued templates or assets; those are collected from the registry below
    // instead.
    m_destroyQueue.clear();

    // Services after the callbacks that may have used them.
    while (!m_services.empty()) m_services.pop_back();

    // Whatever is left (templates, data assets) goes without callbacks.
    std::vector<Object*> rest;
    // Collects first and deletes afterwards, so the registry is not changed during its own walk.
    // Child objects and components are left out because they go with their root object.
    m_registry.ForEach([&](Object& o) {
        if (auto* so = dynamic_cast<SceneObject*>(&o)) {
            if (!so->Parent()) rest.push_back(so);
        } else if (!dynamic_cast<Component*>(&o)) {
            rest.push_back(&o);
        }
    });
    for (Object* o : rest) delete o;

    // With A current, destroying B leaves A current again; destroying A itself leaves no current
    // World, and Current() then asserts.
    if (previous == this) {
        s_current = nullptr;
        detail::g_currentRegistry = nullptr;
    } else {
        s_current = previous;
        detail::g_currentRegistry = previous ? &previous->m_registry : nullptr;
    }
    // The count pairs with the constructor's, so the hooks run when the last living World goes,
    // not at each teardown.
    if (--s_living == 0) TeardownHooks::RunAll();
}

World& World::Current() {
    TOLM_ASSERT(s_current, "no current World");
    return *s_current;
}

void World::MakeCurrent() {
    s_current = this;
    detail::g_currentRegistry = &m_registry;
}

// --- scenes ---------------------------------------------------------------------------

Scene& World::CreateScene(std::string_view name, int buildIndex, std::string_view path) {
    // Takes the lowest free id from 2 up, so ids of dropped scenes are used again: with 2 and 3
    // given out and 2 since dropped, the next scene gets 2. The first scene made while none is
    // active becomes the active one.
    auto scene = std::make_unique<Scene>();
    scene->m_name = name;
    scene->m_buildIndex = buildIndex;
    scene->m_path = path;
    std::uint16_t id = 0;
    for (std::size_t i = 2; i < m_sceneById.size(); ++i)
        if (!m_sceneById[i]) {
            id = static_cast<std::uint16_t>(i);
            break;
        }
    // 0 can mean "no free slot" here because the search starts at 2.
    if (id == 0) {
        // Keeps the new id, which equals the current size, within 16 bits.
        TOLM_ASSERT(m_sceneById.size() < 0xFFFF, "too many scenes loaded at once");
        id = static_cast<std::uint16_t>(m_sceneById.size());
        m_sceneById.push_back(nullptr);
    }
    scene->m_id = id;
    m_sceneById[id] = scene.get();
    Scene& ref = *scene;
    m_scenes.push_back(std::move(scene));
    if (!m_activeScene) m_activeScene = &ref;
    return ref;
}

// Unloading is spread over time: the scene is marked unloaded and its roots are queued here, and
// FlushDestroys drops the scene once its root list is empty.
void World::UnloadScene(Scene& scene) {
    if (scene.m_keepAlive) {
        Log::Error("World: the keep-alive scene cannot be unloaded");
        return;
    }
    if (!scene.m_loaded) return;
    scene.m_loaded = false;
    // Destroy only queues, so m_roots does not change during this loop.
    for (SceneObject* root : scene.m_roots) Destroy(root);
    // The oldest scene still loaded takes over. If there is none, the active scene stays null
    // until ActiveOrDefaultScene makes one.
    if (m_activeScene == &scene) {
        m_activeScene = nullptr;
        for (const auto& s : m_scenes)
            if (s->m_loaded && !s->m_keepAlive) {
                m_activeScene = s.get();
                break;
            }
    }
}

bool World::ActiveScene(Scene& scene) {
    if (scene.m_keepAlive || !scene.m_loaded) {
        Log::Error("World: scene '" + scene.m_name + "' cannot be made active");
        return false;
    }
    m_activeScene = &scene;
    return true;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes)
        if (s->m_loaded) out.push_back(s.get());
    return out;
}

Scene& World::ActiveOrDefaultScene() {
    // CreateScene makes the new scene active when there is none, so the dereference below is
    // valid.
    if (!m_activeScene) CreateScene("Untitled");
    return *m_activeScene;
}

// Does not touch the object's scene id; callers set that themselves, and it must match the scene,
// since RemoveRoot finds the list by it.
void World::AddRoot(Scene& scene, SceneObject& o) {
    scene.m_roots.push_back(&o);
    SceneObject::StructureChanged();
}

void World::RemoveRoot(SceneObject& o) {
    SceneObject::StructureChanged();
    // Looks up the list by the object's present id, so this has to run before SetSceneId gives it
    // a new one.
    Scene* scene = SceneById(o.m_sceneId);
    if (!scene) return;
    auto& roots = scene->m_roots;
    auto it = std::find(roots.begin(), roots.end(), &o);
    if (it != roots.end()) roots.erase(it);
}

// Changes the id of the whole subtree but no root list; callers move the root between lists.
void World::SetSceneId(SceneObject& root, std::uint16_t id) {
    SceneObject::StructureChanged();
    root.m_sceneId = id;
    for (Transform* child : root.m_transform->m_children) SetSceneId(child->Host(), id);
}

// --- objects ----------------------------------------------------------------------------

SceneObject& World::NewObject(std::string_view name, const TypeInfo* transformType) {
    // Builds the object active in itself but not yet in the hierarchy, and in no scene. The
    // callers decide where it belongs and set the rest.
    auto* o = new SceneObject();
    o->m_name = name;
    o->m_flags |= SceneObject::kActiveSelf;
    Transform* t = nullptr;
    // A given type that cannot be created, or is not a Transform, falls back to a plain Transform
    // below, so an object never lacks one.
    if (transformType && transformType != &Transform::StaticType())
        t = dynamic_cast<Transform*>(transformType->Create());
    if (!t) t = new Transform();
    t->m_host = o;
    // The transform is not in m_components and gets no OnCreate here; the flag counts it as
    // created, so Quit includes it.
    t->m_flags |= Component::kCreated;
    o->m_transform = t;
    return *o;
}

SceneObject& World::CreateObject(std::string_view name, SceneObject* parent) {
    SceneObject& o = NewObject(name, nullptr);
    if (parent) {
        // Linked directly, without callbacks, as the new object has no components yet. Under a
        // template parent it inherits scene id 0 and an inactive state, and so becomes part of the
        // template.
        o.m_transform->m_parent = parent->m_transform;
        parent->m_transform->m_children.push_back(o.m_transform);
        SceneObject::StructureChanged();
        o.m_sceneId = parent->m_sceneId;
        if (parent->ActiveInHierarchy()) o.m_flags |= SceneObject::kActiveInHierarchy;
    } else {
        Scene& scene = ActiveOrDefaultScene();
        o.m_sceneId = scene.m_id;
        AddRoot(scene, o);
        o.m_flags |= SceneObject::kActiveInHierarchy;
    }
    return o;
}

SceneObject& World::CreateObject(std::string_view name, Scene& scene) {
    if (!scene.m_loaded) {
        Log::Warning("CreateObject: scene '" + scene.m_name + "' is unloaded; '" + std::string(name) +
                     "' goes to the active scene");
        return CreateObject(name);
    }
    SceneObject& o = NewObject(name, nullptr);
    o.m_sceneId = scene.m_id;
    AddRoot(scene, o);
    o.m_flags |= SceneObject::kActiveInHierarchy;
    return o;
}

// Without a scene and without the hierarchy flag, the object stays dormant: components added to it
// get no OnCreate until it is activated.
SceneObject& World::CreateTemplate(std::string_view name) { return NewObject(name, nullptr); }

// Works out what the hierarchy flag ought to be from the object's place. A root counts as active
// only if it is in a scene, which keeps templates inactive.
bool World::IsActiveHere(const SceneObject& o) const {
    const SceneObject* parent = o.Parent();
    return o.ActiveSelf() && (parent ? parent->ActiveInHierarchy() : o.m_sceneId != 0);
}

// On an active host, OnCreate and OnEnable run before this returns. On an inactive one the
// component is only attached, and PropagateActive sends them later.
Component* World::AddComponent(SceneObject& host, const TypeInfo& type) {
    if (!type.IsComponent() || type.IsA(Transform::StaticType())) {
        Log::Error("SceneObject '" + host.m_name + "': cannot add " + std::string(type.FullName()) +
                   (type.IsComponent() ? ": a scene object has exactly one transform" : ": not a component"));
        return nullptr;
    }
    if (host.DestroyPending() || (host.m_flags & Object::kDestroying)) {
        // Only a warning: the component is still added, and DestroyHierarchy's index loops and
        // final sweep allow for late arrivals.
        Log::Warning("SceneObject '" + host.m_name + "': adding " + std::string(type.Name()) +
                     " to an object that is being destroyed");
    }
    Object* made = type.Create();
    if (!made) {
        Log::Error("SceneObject '" + host.m_name + "': " + std::string(type.FullName()) + " is abstract");
        return nullptr;
    }
    auto* c = static_cast<Component*>(made);
    c->m_host = &host;
    // Attached before OnCreate runs, so the handler already finds the component on its host.
    host.m_components.push_back(c);
    SceneObject::StructureChanged();
    if (host.ActiveInHierarchy()) {
        // Set before the call, so that a handler which toggles the host's active state cannot
        // cause a second OnCreate.
        c->m_flags |= Component::kCreated;
        Invoke(*c, &Component::OnCreate, "OnCreate");
        // Everything is tested again because OnCreate may have disabled the component, deactivated
        // the host or already brought about the enable.
        if (c->Enabled() && host.ActiveInHierarchy() && !(c->m_flags & Component::kEnableDelivered) &&
            !(c->m_flags & Object::kDestroying))
            DeliverEnable(*c);
    }
    return c;
}

Object* World::Clone(const Object& asset) {
    if (dynamic_cast<const SceneObject*>(&asset) || dynamic_cast<const Component*>(&asset)) {
        Log::Error("World::Clone: '" + std::string(asset.Name()) + "' is part of a scene; spawn its object instead");
        return nullptr;
    }
    const TypeInfo& type = asset.GetType();
    Object* copy = type.Create();
    if (!copy) {
        Log::Error("World::Clone: " + std::string(type.FullName()) + " cannot be instantiated");
        return nullptr;
    }
    // Fields that are not serialised keep the values the type's creation gave them.
    // AfterFieldsWritten runs last, so it sees the copied fields and the name.
    for (const FieldInfo* f : type.Fields())
        if (f->IsSerialized()) f->type->copy(f->In(*copy), f->In(asset));
    copy->Name(asset.Name());
    copy->AfterFieldsWritten();
    return copy;
}

void World::KeepAlive(SceneObject& root) {
    if (root.Parent()) {
        Log::Warning("KeepAlive: '" + root.m_name + "' is not a root object; only root objects can be kept alive");
        return;
    }
    if (root.m_sceneId == 0) {
        Log::Warning("KeepAlive: '" + root.m_name + "' is a template, not part of a scene");
        return;
    }
    // Already kept alive: returning here keeps its place among the roots.
    if (root.m_sceneId == m_keepAlive->m_id) return;
    // The order matters: RemoveRoot needs the old scene id, and the new list must match the new
    // id.
    RemoveRoot(root);
    SetSceneId(root, m_keepAlive->m_id);
    AddRoot(*m_keepAlive, root);
}

// --- callbacks ----------------------------------------------------------------------------

void World::Invoke(Component& c, void (Component::*fn)(), const char* what) {
    Guard(c, what, [&] { (c.*fn)(); });
}

void World::CallbackList::Add(Component* c) {
    Entry e{c->SortKey(), c};
    // Inserting into items during a pass would shift the entries being visited, so the component
    // waits in pending until Settle.
    if (iterating) {
        pending.push_back(e);
        return;
    }
    // upper_bound places a new entry after those with an equal key: adding 20 to 10, 20, 30 puts
    // it between the old 20 and 30.
    auto it = std::upper_bound(items.begin(), items.end(), e.key,
                               [](std::uint64_t key, const Entry& x) { return key < x.key; });
    items.insert(it, e);
}

void World::CallbackList::Remove(Component* c) {
    std::uint64_t key = c->SortKey();
    auto it = std::lower_bound(items.begin(), items.end(), key,
                               [](const Entry& x, std::uint64_t k) { return x.key < k; });
    if (it != items.end() && it->key == key && it->component == c) {
        // The entry is blanked but keeps its key, so a running pass keeps its positions and the
        // binary search still finds a sorted list.
        it->component = nullptr;
        ++holes;
        if (!iterating) Settle();
        return;
    }
    // A component removed and added again within one pass has a blank in items and its live entry
    // here, so a second removal must search pending too.
    for (auto p = pending.begin(); p != pending.end(); ++p)
        if (p->component == c) {
            pending.erase(p);
            return;
        }
}

// Must not run during a pass, as it moves entries. Blanks go first, then the waiting entries are
// merged in.
void World::CallbackList::Settle() {
    if (holes) {
        std::erase_if(items, [](const Entry& e) { return e.component == nullptr; });
        holes = 0;
    }
    if (!pending.empty()) {
        auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
        std::sort(pending.begin(), pending.end(), byKey);
        std::size_t middle = items.size();
        items.insert(items.end(), pending.begin(), pending.end());
        // Both halves are sorted, so one merge is enough: items 10, 30 with pending 40, 20 become
        // 10, 30, 20, 40 and then 10, 20, 30, 40.
        std::inplace_merge(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(middle), items.end(), byKey);
        pending.clear();
    }
}

namespace {
// A type with none of these bits skips the first-frame queue and the lists altogether.
constexpr std::uint32_t kPerFrameBits =
        kHasFirstFrame | kHasPhysicsStep | kHasUpdate | kHasLateFrame | kHasImmediateGui;
}

void World::AddToLists(Component& c) {
    // Guards against a double entry, which would make the component run twice per pass.
    if (c.m_flags & Component::kInLists) return;
    c.m_flags |= Component::kInLists;
    std::uint32_t bits = c.GetType().Callbacks();
    if (bits & kHasPhysicsStep) m_physicsList.Add(&c);
    if (bits & kHasUpdate) m_updateList.Add(&c);
    if (bits & kHasLateFrame) m_lateList.Add(&c);
    if (bits & kHasImmediateGui) m_guiList.Add(&c);
}

// Undoes both stages a component can be in: waiting for its first frame, or listed for per-frame
// callbacks. Calling it for a component in neither does nothing.
void World::RemoveFromLists(Component& c) {
    if (c.m_flags & Component::kFirstFramePending) {
        c.m_flags &= ~Component::kFirstFramePending;
        // Entries are nulled rather than erased because RunFirstFrames may be walking the batch;
        // it skips nulls.
        auto drop = [&](std::vector<Component*>& list) {
            for (Component*& p : list)
                if (p == &c) p = nullptr;
        };
        drop(m_firstFrame);
        if (m_firstFrameBatch) drop(*m_firstFrameBatch);
    }
    if (!(c.m_flags & Component::kInLists)) return;
    c.m_flags &= ~Component::kInLists;
    std::uint32_t bits = c.GetType().Callbacks();
    if (bits & kHasPhysicsStep) m_physicsList.Remove(&c);
    if (bits & kHasUpdate) m_updateList.Remove(&c);
    if (bits & kHasLateFrame) m_lateList.Remove(&c);
    if (bits & kHasImmediateGui) m_guiList.Remove(&c);
}

void World::DeliverEnable(Component& c) {
    // Set before OnEnable, so that a disable from inside the handler clears it and the check after
    // the call notices.
    c.m_flags |= Component::kEnableDelivered;
    Invoke(c, &Component::OnEnable, "OnEnable");
    if (!(c.m_flags & Component::kEnableDelivered)) return;  // disabled again inside OnEnable
    if (!(c.GetType().Callbacks() & kPerFrameBits)) return;
    // The first frame happens once in a component's life. Enabled again later, it goes straight
    // back into the lists; before that it must queue, and joins them after OnFirstFrame.
    if (c.m_flags & Component::kFirstFrameDone) {
        AddToLists(c);
    } else if (!(c.m_flags & Component::kFirstFramePending)) {
        c.m_flags |= Component::kFirstFramePending;
        m_firstFrame.push_back(&c);
    }
}

void World::DeliverDisable(Component& c) {
    // Flag and lists are cleared before the handler, so an enable made inside OnDisable is not
    // wiped out afterwards.
    c.m_flags &= ~Component::kEnableDelivered;
    RemoveFromLists(c);
    Invoke(c, &Component::OnDisable, "OnDisable");
}

void World::PropagateActive(SceneObject& o, bool active) {
    // Nothing to do when the state already matches, so callers may pass the wanted state without
    // checking.
    if (o.ActiveInHierarchy() == active) return;
    SceneObject::StructureChanged();

    // First the flags of the whole subtree, parents before children, so that
    // a callback sees the hierarchy as it now is (a parent's OnCreate finds
    // its active children); then the callbacks, in the same order.
    std::vector<Ref<SceneObject>> changed;
    std::vector<SceneObject*> todo{&o};
    while (!todo.empty()) {
        SceneObject* object = todo.back();
        todo.pop_back();
        if (active)
            object->m_flags |= SceneObject::kActiveInHierarchy;
        else
            object->m_flags &= ~SceneObject::kActiveInHierarchy;
        changed.emplace_back(object);
        const auto& children = object->m_transform->m_children;
        // Pushed in reverse because the stack pops the last first: children A, B are pushed as B,
        // A and visited as A, B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            SceneObject& child = (*it)->Host();
            // A child that is switched off itself does not change when its parent is activated, so
            // its whole subtree is skipped.
            if (child.ActiveInHierarchy() != (active && child.ActiveSelf())) todo.push_back(&child);
        }
    }

    for (const Ref<SceneObject>& ref : changed) {
        SceneObject* object = ref.Get();
        if (!object) continue;
        // Snapshots: callbacks may add components or children.
        std::vector<Ref<Component>> components(object->m_components.begin(), object->m_components.end());
        // Refs, because a callback may destroy components later in the list. A component added
        // meanwhile gets its callbacks from AddComponent, and its flags prevent a repeat.
        for (const Ref<Component>& cref : components) {
            Component* c = cref.Get();
            if (!c || &c->Host() != object) continue;
            if (object->ActiveInHierarchy() != active) break;  // a callback changed it back
            if (active) {
                // OnCreate comes once, at the first activation; later ones send OnEnable alone.
                if (!(c->m_flags & Component::kCreated)) {
                    c->m_flags |= Component::kCreated;
                    Invoke(*c, &Component::OnCreate, "OnCreate");
                }
                if (c->Enabled() && object->ActiveInHierarchy() && !(c->m_flags & Component::kEnableDelivered))
                    DeliverEnable(*c);
            } else if (c->m_flags & Component::kEnableDelivered) {
                DeliverDisable(*c);
            }
        }
    }
}

void World::RunFirstFrames() {
    // OnFirstFrame may enable further components; they form the next batch and still get their
    // first frame in this call.
    while (!m_firstFrame.empty()) {
        std::vector<Component*> batch;
        batch.swap(m_firstFrame);
        // Nulls left by RemoveFromLists must go before the sort, which dereferences each entry.
        std::erase(batch, nullptr);
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Component* a, const Component* b) { return a->SortKey() < b->SortKey(); });
        // Lets RemoveFromLists reach this local batch and blank components that are disabled
        // before their turn.
        m_firstFrameBatch = &batch;
        for (Component*& entry : batch) {
            Component* c = entry;
            if (!c) continue;  // disabled or destroyed meanwhile
            entry = nullptr;
            // Both flags change before the call, so a component that is disabled and enabled again
            // inside OnFirstFrame is not queued for a second one.
            c->m_flags &= ~Component::kFirstFramePending;
            c->m_flags |= Component::kFirstFrameDone;
            if (c->GetType().Callbacks() & kHasFirstFrame) Invoke(*c, &Component::OnFirstFrame, "OnFirstFrame");
            // A component that was disabled in its own OnFirstFrame stays out of the lists.
            if (c->m_flags & Component::kEnableDelivered) AddToLists(*c);
        }
        m_firstFrameBatch = nullptr;
    }
}

void World::DispatchImmediateGui() { Run<&Component::OnImmediateGui>(m_guiList, "OnImmediateGui"); }

// --- the frame --------------------------------------------------------------------------

void World::Frame(double unscaledDelta) {
    MakeCurrent();
    m_clock.Advance(unscaledDelta);
    for (WorldSystem* s : m_systems) s->PollInput();

    // Comes before physics and Update, so a component enabled during the last frame's Update has
    // its OnFirstFrame before its first PhysicsStep or Update.
    RunFirstFrames();

    int steps = 0;
    constexpr double kSlack = 1e-9;  // so that 0.1 s of 1/60 frames holds five 0.02 s steps
    // The remainder carries over: with 0.05 s accumulated and steps of 0.02 s, two steps run and
    // 0.01 s waits for the next frame.
    while (m_clock.accumulator + kSlack >= m_clock.fixedDelta) {
        if (steps == kMaxPhysicsSteps) {
            // Too far behind: drop the backlog rather than spiral.
            m_clock.accumulator = 0;
            break;
        }
        m_clock.accumulator -= m_clock.fixedDelta;
        // Advanced before the callbacks, so they read the time of the step they are in.
        m_clock.fixedTime += m_clock.fixedDelta;
        // Covers the callbacks and the systems' simulation, so DeltaTime reads as the fixed step
        // in both.
        m_clock.inPhysicsStep = true;
        Run<&Component::PhysicsStep>(m_physicsList, "PhysicsStep");
        for (WorldSystem* s : m_systems) s->SimulatePhysics(m_clock.fixedDelta);
        m_clock.inPhysicsStep = false;
        ++steps;
    }
    // The slack can let a step run slightly early: 0.0199999995 minus 0.02 would leave a tiny
    // debt, which is cleared here.
    if (m_clock.accumulator < 0) m_clock.accumulator = 0;

    Run<&Component::Update>(m_updateList, "Update");
    // Routines resume after all Update callbacks and before any LateFrame, so they see the frame's
    // updated state.
    ResumeRoutines();
    for (WorldSystem* s : m_systems) s->AfterUpdate();

    Run<&Component::LateFrame>(m_lateList, "LateFrame");
    for (WorldSystem* s : m_systems) s->AfterLateFrame();

    if (m_rendering)
        for (WorldSystem* s : m_systems) s->Render();

    // Last in the frame, so an object passed to Destroy during Update still exists through
    // LateFrame and rendering.
    FlushDestroys();
}

void World::Quit() {
    if (m_quitting) return;
    // Set first: an OnQuit handler that quits again must not start a second round.
    m_quitting = true;
    // A snapshot of Refs, since an OnQuit handler may destroy components that have yet to be
    // called; those are skipped.
    std::vector<Ref<Component>> all = LiveComponents();
    std::stable_sort(all.begin(), all.end(),
                     [](const Ref<Component>& a, const Ref<Component>& b) { return a->SortKey() < b->SortKey(); });
    // Only components that were created: the others never initialised.
    for (const Ref<Component>& ref : all)
        if (Component* c = ref.Get(); c && (c->m_flags & Component::kCreated)) Invoke(*c, &Component::OnQuit, "OnQuit");
}

std::vector<Ref<Component>> World::LiveComponents() const {
    std::vector<Ref<Component>> out;
    ForEachObject(
            [&](SceneObject& o) {
                out.emplace_back(o.m_transform);
                for (Component* c : o.m_components) out.emplace_back(c);
                return true;
            },
            true);
    return out;
}

void World::AddSystem(WorldSystem& system) {
    // Adding a system twice has no effect, and systems are called in the order they were added.
    // Only the pointer is kept, so a system must be removed before it goes away.
    if (std::find(m_systems.begin(), m_systems.end(), &system) == m_systems.end()) m_systems.push_back(&system);
}

void World::RemoveSystem(WorldSystem& system) { std::erase(m_systems, &system); }

// --- destruction -------------------------------------------------------------------------

void World::Destroy(Object* object) {
    if (!object || object->DestroyPending() || (object->m_flags & Object::kDestroying)) return;
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("Destroy: the transform of '" + std::string(object->Name()) +
                   "' cannot be destroyed on its own; destroy its scene object");
        return;
    }
    object->m_flags |= Object::kDestroyPending;
    // Held as a Ref because the object may go sooner, with its parent or through DestroyNow; the
    // flush then skips the entry.
    m_destroyQueue.emplace_back(object);
}

void World::DestroyNow(Object* object) {
    if (!object || (object->m_flags & Object::kDestroying)) return;
    // Deleting now could pull an object out from under a running callback, so the request is
    // queued instead.
    if (Locked()) {
        Log::Warning("DestroyNow: '" + std::string(object->Name()) +
                     "' destroyed while the world is running callbacks; it goes at the end of the frame");
        Destroy(object);
        return;
    }
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("DestroyNow: the transform of '" + std::string(object->Name()) +
                   "' cannot be destroyed on its own; destroy its scene object");
        return;
    }
    DestroyImmediate(*object);
}

void World::FlushDestroys() {
    // Destructions queued by OnDisable / OnDestroy handlers go in the same flush.
    while (!m_destroyQueue.empty()) {
        std::vector<Ref<Object>> batch;
        // Swapped out because handlers append to m_destroyQueue while the batch is walked; the
        // outer loop picks up what they added.
        batch.swap(m_destroyQueue);
        for (const Ref<Object>& ref : batch)
            if (Object* o = ref.Get()) DestroyImmediate(*o);  // skips what is already gone
    }
    // Scenes whose objects are all gone are dropped.
    for (auto it = m_scenes.begin(); it != m_scenes.end();) {
        Scene& s = **it;
        if (!s.m_loaded && s.m_roots.empty()) {
            // Frees the id for CreateScene, which is why the scene had to wait until its last root
            // was gone.
            m_sceneById[s.m_id] = nullptr;
            it = m_scenes.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
// Sets no flags itself: it lists the subtree depth first, parents before children, and the caller
// marks the objects.
void MarkDestroying(SceneObject& o, std::vector<SceneObject*>& order) {
    order.push_back(&o);
    for (Transform* child : o.GetTransform().Children()) MarkDestroying(child->Host(), order);
}
}  // namespace

void World::DestroyHierarchy(SceneObject& root) {
    SceneObject::StructureChanged();
    std::vector<SceneObject*> order;  // parents before children
    MarkDestroying(root, order);
    // Marked before any handler runs, so a handler that destroys an object of this hierarchy again
    // is ignored instead of starting a nested deletion.
    for (SceneObject* o : order) o->m_flags |= Object::kDestroying;

    // OnDisable for the whole hierarchy, then OnDestroy, parents first.
    // Index loops: a handler may add components to these objects.
    PropagateActive(root, false);
    // Catches what PropagateActive missed: it returns at once for an inactive root and leaves an
    // object early if a callback changes its state.
    for (SceneObject* o : order)
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component* c = o->m_components[i];
            if (c->m_flags & Component::kEnableDelivered) DeliverDisable(*c);
        }
    for (SceneObject* o : order)
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component* c = o->m_components[i];
            // A component already being destroyed on its own must not get OnDestroy twice.
            if (c->m_flags & Object::kDestroying) continue;
            c->m_flags |= Object::kDestroying;
            RemoveFromLists(*c);
            // A component that never became active had no OnCreate, so it gets no OnDestroy.
            if (c->m_flags & Component::kCreated) Invoke(*c, &Component::OnDestroy, "OnDestroy");
        }

    // Handlers may have added components or children; those go too, silently.
    if (Transform* parent = root.m_transform->m_parent) {
        auto& siblings = parent->m_children;
        // Unlinked before the deletion, so the parent keeps no pointer to a dead transform.
        siblings.erase(std::find(siblings.begin(), siblings.end(), root.m_transform));
        root.m_transform->m_parent = nullptr;
    } else {
        RemoveRoot(root);
    }
    SceneObject::StructureChanged();
    // Collected anew because the earlier list lacks children that handlers added since.
    std::vector<SceneObject*> all;
    MarkDestroying(root, all);
    for (SceneObject* o : all)
        for (Component* c : o->m_components) {
            c->m_flags |= Object::kDestroying;
            // The lists hold plain pointers, so the components must be out of them before the
            // memory goes.
            RemoveFromLists(*c);
        }
    delete &root;
}

void World::AdoptRoot(SceneObject& dormantRoot, Scene& scene) {
    if (dormantRoot.m_sceneId != 0 || dormantRoot.Parent()) {
        Log::Error("World::AdoptRoot: '" + dormantRoot.m_name + "' is not a dormant root");
        return;
    }
    // The ids are set for the whole subtree and the root is listed before any callback, so
    // handlers find the object properly placed in its scene.
    SetSceneId(dormantRoot, scene.m_id);
    AddRoot(scene, dormantRoot);
    // This is where the components get their first OnCreate and OnEnable. A root that is switched
    // off itself stays inactive, since the flag already matches.
    PropagateActive(dormantRoot, dormantRoot.ActiveSelf());
}

// Deletes a template, or one branch of it, without callbacks.
void World::DiscardDormant(SceneObject& root) {
    if (root.m_sceneId != 0) {
        Log::Error("World::DiscardDormant: '" + root.m_name + "' is part of a scene; destroy it instead");
        return;
    }
    if (Transform* parent = root.m_transform->m_parent) {
        auto& siblings = parent->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), root.m_transform));
        root.m_transform->m_parent = nullptr;
    }
    SceneObject::StructureChanged();
    delete &root;
}

void World::DestroyImmediate(Object& object) {
    if (object.m_flags & Object::kDestroying) return;
    if (auto* so = dynamic_cast<SceneObject*>(&object)) {
        DestroyHierarchy(*so);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(&object)) {
        // Set first, so a handler that destroys the same component again returns at the top.
        c->m_flags |= Object::kDestroying;
        if (c->m_flags & Component::kEnableDelivered) DeliverDisable(*c);
        // Does nothing after DeliverDisable, unless the OnDisable handler got the component listed
        // again.
        RemoveFromLists(*c);
        if (c->m_flags & Component::kCreated) Invoke(*c, &Component::OnDestroy, "OnDestroy");
        SceneObject::StructureChanged();
        auto& list = c->m_host->m_components;
        auto it = std::find(list.begin(), list.end(), c);
        // Taken off the host before the deletion, so the host is not left with a dangling pointer.
        if (it != list.end()) list.erase(it);
        delete c;
        return;
    }
    // Anything else, such as a data asset, has no callbacks to send.
    object.m_flags |= Object::kDestroying;
    delete &object;
}

}  // namespace engine
