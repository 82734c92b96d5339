/*
 * Keeps copies of template objects for reuse, so that taking one can wake an idle copy instead of
 * spawning. Three maps share the template as key: a queue of idle copies, a list of those in use,
 * and the holder transform under which returned copies are parked. Take moves a copy from idle to
 * in use, ReturnToPool moves it back, and Release returns a template's whole list. Delayed returns
 * run as routines on the one pooler component, tracked by object id. Activating, disabling or
 * spawning can run callbacks that re-enter this code, so entries are filed before such calls and
 * looked up again after them.
 */
#include "tools/core/ObjectPooler.h"

#include <string>

#include "engine/core/LifecycleHooks.h"
#include "engine/core/Log.h"

namespace PellkinTools::Core::DesignPatterns {

TOLM_REFLECT(ObjectPooler, "PellkinTools.Core.DesignPatterns.ObjectPooler") {}

namespace {
constexpr const char* kNullObject = "The object you want to destroy is null";

std::string Quoted(const engine::SceneObject& o) { return "'" + std::string(o.Name()) + "'"; }
}  // namespace

void ObjectPooler::Unnamed(const char* operation) {
    engine::Log::Error(std::string("ObjectPooler.") + operation + ": no template given");
}

// Finds or makes the pooler when none is live. A pooler already in the World is adopted before a
// new one is made, so one placed in a scene by hand is used.
ObjectPooler* ObjectPooler::Instance() {
    if (ObjectPooler* live = instance.Get()) return live;
    // Reached only without a live pooler, so this is the moment to drop records left behind by an
    // earlier one.
    ForgetDead();
    engine::World& world = engine::World::Current();
    ObjectPooler* found = world.FindFirst<ObjectPooler>();
    if (!found) {
        // Before the first scene there is only the scene it would end up in.
        engine::SceneObject& host = world.ActiveScene() ? world.CreateObject(kObjectName)
                                                        : world.CreateObject(kObjectName, world.KeepAliveScene());
        found = host.Add<ObjectPooler>();
    }
    instance = found;
    // KeepAlive warns for an object that is not a root, which is the right
    // message for a pooler placed inside a hierarchy by hand.
    world.KeepAlive(found->Host());
    return found;
}

// The check matters when a second pooler exists: destroying that one must not drop the returns
// scheduled on the registered one.
void ObjectPooler::OnDestroy() {
    // Its routines end with it; handles of another World must never be used
    // to stop routines of a later one.
    if (instance.Get() == this) pendingReturnByObject.clear();
}

void ObjectPooler::ForgetAll() {
    pools = {};
    inUse = {};
    poolsParent = {};
    pendingReturnByObject.clear();
    instance = nullptr;
}

// Pools of templates and instances of the World that ended.
TOLM_TEARDOWN_HOOK(ForgetObjectPools) { ObjectPooler::ForgetAll(); }

// Delayed returns ran on the pooler that is gone, so their entries go first. A pool is dropped
// only when its template is dead and no live copy remains, idle or in use; a copy still in use
// needs the entry to find its way back.
void ObjectPooler::ForgetDead() {
    pendingReturnByObject.clear();
    // Ids are collected first because erasing from the maps inside the loop would disturb the
    // iteration. A key keeps its id after its template is destroyed.
    std::vector<std::uint64_t> dead;
    for (auto& [key, queue] : pools.entries) {
        PruneIdle(queue);
        std::vector<ObjectRef>* used = inUse.Find(key.Id());
        if (used) PruneInUse(*used);
        if (key == nullptr && queue.empty() && (!used || used->empty())) dead.push_back(key.Id());
    }
    if (dead.empty()) return;
    pools.Erase(dead);
    inUse.Erase(dead);
    poolsParent.Erase(dead);
}

void ObjectPooler::PruneIdle(std::deque<ObjectRef>& queue) {
    std::erase_if(queue, [](const ObjectRef& o) { return o == nullptr; });
}

void ObjectPooler::PruneInUse(std::vector<ObjectRef>& list) {
    std::erase_if(list, [](const ObjectRef& o) { return o == nullptr; });
}

// Returns the live holder, or makes one under the pooler's object when there is none yet or the
// old one was destroyed. The template may itself be dead while its copies are still being
// returned; the holder is then named "Pool".
engine::Transform* ObjectPooler::HolderOf(const ObjectRef& tmpl) {
    engine::Ref<engine::Transform>* holder = poolsParent.Find(tmpl.Id());
    if (!holder) holder = &poolsParent.Add(tmpl, nullptr);
    if (engine::Transform* live = holder->Get()) return live;
    std::string name = tmpl ? std::string(tmpl->Name()) : std::string("Pool");
    engine::SceneObject& made = engine::World::Current().CreateObject(name, &Instance()->Host());
    *holder = &made.GetTransform();
    return &made.GetTransform();
}

bool ObjectPooler::HasPool(const engine::SceneObject* tmpl) { return pools.Find(tmpl) != nullptr; }

void ObjectPooler::CreatePool(const engine::SceneObject* tmpl) {
    if (!tmpl) {
        Unnamed("CreatePool");
        return;
    }
    if (HasPool(tmpl)) {
        engine::Log::Error("ObjectPooler.CreatePool: " + Quoted(*tmpl) + " already has a pool; it is kept as it is");
        return;
    }
    // Both maps get the key together, and ForgetDead erases it from both. Other methods rely on
    // this when they dereference Find on one map after finding the key in the other.
    pools.Add(KeyOf(tmpl), {});
    inUse.Add(KeyOf(tmpl), {});
    HolderOf(KeyOf(tmpl));
}

void ObjectPooler::SetPoolSize(const engine::SceneObject* tmpl, int size) {
    if (!tmpl) {
        Unnamed("SetPoolSize");
        return;
    }
    // An existing pool is left as it is, without a message: a second call with a larger size adds
    // nothing.
    if (HasPool(tmpl)) return;
    if (size < 0) {
        engine::Log::Warning("ObjectPooler.SetPoolSize: negative size " + std::to_string(size) + " for " +
                             Quoted(*tmpl) + "; the pool is made empty");
        size = 0;
    }
    CreatePool(tmpl);
    for (int i = 0; i < size; ++i) {
        engine::SceneObject* made = CreatePooledObject(tmpl);
        // A failed spawn ends the filling, and the copies made so far stay in the pool.
        if (!made) return;
        // CreatePooledObject may have run callbacks of the copy that made
        // pools; look the queue up again rather than keep a reference.
        pools.Find(tmpl)->push_back(made);
    }
}

// A null component becomes a null template, so the overload above reports it.
void ObjectPooler::SetPoolSize(const engine::Component* component, int size) {
    SetPoolSize(component ? &component->Host() : nullptr, size);
}

// The inactive copy it returns is in neither list yet; the caller files it, SetPoolSize as idle
// and Take as in use.
engine::SceneObject* ObjectPooler::CreatePooledObject(const engine::SceneObject* tmpl) {
    if (!tmpl) {
        Unnamed("CreatePooledObject");
        return nullptr;
    }
    if (!HasPool(tmpl)) {
        engine::Log::Error("ObjectPooler.CreatePooledObject: " + Quoted(*tmpl) + " has no pool");
        return nullptr;
    }
    engine::Transform* holder = HolderOf(KeyOf(tmpl));
    engine::SceneObject* copy = engine::World::Current().Spawn(*tmpl, &holder->Host());
    if (!copy) return nullptr;  // the runtime said why

    // Looked up after Spawn, whose callbacks may add pools and move the maps' storage. Both
    // references are last used before SetActive, which can run callbacks too.
    std::deque<ObjectRef>& idle = *pools.Find(tmpl);
    std::vector<ObjectRef>& used = *inUse.Find(tmpl);
    PruneIdle(idle);
    PruneInUse(used);
    // The holder's name shows the pool's total. The 1 stands for the new copy, not yet filed: with
    // 2 idle and 3 in use, the name starts with "[6]".
    holder->Host().Name("[" + std::to_string(idle.size() + used.size() + 1) + "] " + std::string(tmpl->Name()));
    copy->SetActive(false);
    return copy;
}

engine::SceneObject* ObjectPooler::Take(const engine::SceneObject& tmpl, engine::Transform* parent,
                                        const std::optional<engine::Vector3>& position,
                                        const std::optional<engine::Quaternion>& rotation) {
    if (!HasPool(&tmpl)) CreatePool(&tmpl);
    std::deque<ObjectRef>& idle = *pools.Find(&tmpl);
    PruneIdle(idle);
    engine::SceneObject* object = nullptr;
    if (idle.empty()) {
        object = CreatePooledObject(&tmpl);
    } else {
        // Taken from the front while returns go to the back, so the copy that has been idle
        // longest is reused first.
        object = idle.front().Get();
        idle.pop_front();
    }
    if (!object) {
        engine::Log::Error("ObjectPooler.TakeFromPool: no instance of " + Quoted(tmpl) + " could be made");
        return nullptr;
    }
    // Filed before it wakes up, so that its enable callbacks may already
    // return it.
    inUse.Find(&tmpl)->push_back(object);

    engine::Transform& t = object->GetTransform();
    const engine::Transform& from = tmpl.GetTransform();
    t.SetParent(parent, false);
    // A reused copy still has the transform its last user left, so the template's scale is
    // restored in both branches. Without a given position or rotation, the template's whole local
    // pose is applied under the new parent.
    if (position || rotation) {
        t.LocalScale(from.LocalScale());
        t.SetPositionAndRotation(position.value_or(t.Position()), rotation.value_or(t.Rotation()));
    } else {
        t.SetLocalPose(from.LocalPosition(), from.LocalRotation(), from.LocalScale());
    }
    object->SetActive(true);
    return object;
}

bool ObjectPooler::IsIdle(const engine::SceneObject& object) {
    for (const auto& [key, queue] : pools.entries)
        for (const ObjectRef& o : queue)
            if (o == &object) return true;
    return false;
}

void ObjectPooler::ReturnToPool(engine::SceneObject* object) {
    if (!object) {
        engine::Log::Error(kNullObject);
        return;
    }
    // An immediate return cancels a scheduled one. Otherwise the old timer could fire after the
    // copy had been taken again and pull it away from its new user.
    auto pending = pendingReturnByObject.find(KeyOf(object).Id());
    if (pending != pendingReturnByObject.end()) {
        engine::World::Current().StopRoutine(pending->second.routine);
        pendingReturnByObject.erase(pending);
    }

    // A copy does not record its template, so the in-use lists are searched one by one; the cost
    // grows with the number of copies in use.
    for (auto& [key, list] : inUse.entries) {
        auto it = std::find(list.begin(), list.end(), object);
        if (it == list.end()) continue;
        list.erase(it);
        // The disable callbacks below may make pools (and move the maps'
        // storage): keep the key, not the entry.
        const ObjectRef tmpl = key;
        // Queued before it is disabled, so a disable callback that returns it again finds it idle
        // and gets the warning below instead of having it destroyed.
        pools.Find(tmpl.Id())->push_back(object);
        object->SetActive(false);
        object->GetTransform().SetParent(HolderOf(tmpl), false);
        return;
    }

    // Returned twice (or from its own disable callback while being
    // returned): it is already where it belongs. Destroying it would leave a
    // dead instance in the queue.
    if (IsIdle(*object)) {
        engine::Log::Warning("ObjectPooler.ReturnToPool: " + Quoted(*object) + " is already in its pool");
        return;
    }

    engine::Log::Error(Quoted(*object) + " (SceneObject): its template was not found among the pools, "
                                         "so the object is destroyed");
    engine::World::Current().Destroy(object);
}

void ObjectPooler::ReturnToPool(engine::Component* component) {
    if (!component) {
        engine::Log::Error(kNullObject);
        return;
    }
    ReturnToPool(&component->Host());
}

engine::Routine ObjectPooler::DelayedReturn(ObjectRef object, float t, std::uint64_t token) {
    co_await engine::WaitSeconds{t};
    auto pending = pendingReturnByObject.find(object.Id());
    // The token tells this request from a later one for the same object. If request 1 was replaced
    // by request 2, the entry holds 2 and routine 1 ends without returning anything.
    if (pending == pendingReturnByObject.end() || pending->second.token != token) co_return;
    // Erased before the call, so that ReturnToPool finds no entry and does not try to stop the
    // routine it is running in. If the object died during the wait, Get gives null and the null
    // error is logged.
    pendingReturnByObject.erase(pending);
    ReturnToPool(object.Get());
}

void ObjectPooler::ReturnToPool(engine::SceneObject* object, float t) {
    if (!object) {
        engine::Log::Error(kNullObject);
        return;
    }
    // Fetched before the lookup below: making or adopting a pooler clears the pending map, which
    // would invalidate the iterator.
    ObjectPooler* pooler = Instance();
    const std::uint64_t id = KeyOf(object).Id();
    auto earlier = pendingReturnByObject.find(id);
    // The latest request wins: a return in 5 seconds followed by one in 2 leaves only the second.
    if (earlier != pendingReturnByObject.end()) {
        engine::World::Current().StopRoutine(earlier->second.routine);
        pendingReturnByObject.erase(earlier);
    }
    const std::uint64_t token = ++s_lastToken;
    // The entry exists before the routine starts, so the routine can find its token. The handle is
    // stored afterwards, and only if the entry is still this request's.
    pendingReturnByObject[id].token = token;
    engine::RoutineHandle handle = pooler->StartRoutine(DelayedReturn(KeyOf(object), t, token));
    auto entry = pendingReturnByObject.find(id);
    if (entry != pendingReturnByObject.end() && entry->second.token == token) entry->second.routine = handle;
}

void ObjectPooler::ReturnToPool(engine::Component* component, float t) {
    if (!component) {
        engine::Log::Error(kNullObject);
        return;
    }
    ReturnToPool(&component->Host(), t);
}

void ObjectPooler::Release(const ObjectRef& tmpl) {
    std::vector<ObjectRef>* list = inUse.Find(tmpl.Id());
    if (!list) return;
    // A snapshot: each return changes the list.
    const std::vector<ObjectRef> snapshot = *list;
    // Newest first: with A, B and C taken in that order, they join the idle queue as C, B, A.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (engine::SceneObject* object = it->Get()) ReturnToPool(object);
    // Instances destroyed by others are simply forgotten.
    if ((list = inUse.Find(tmpl.Id()))) PruneInUse(*list);
}

void ObjectPooler::ReleasePoolObjects(const engine::SceneObject* tmpl) {
    if (!tmpl) {
        Unnamed("ReleasePoolObjects");
        return;
    }
    if (!HasPool(tmpl)) {
        engine::Log::Warning("ObjectPooler.ReleasePoolObjects: " + Quoted(*tmpl) + " has no pool");
        return;
    }
    Release(KeyOf(tmpl));
}

void ObjectPooler::ReleasePoolObjects(const engine::Component* component) {
    ReleasePoolObjects(component ? &component->Host() : nullptr);
}

void ObjectPooler::ReleaseAllPoolsObjects() {
    // Keys are copied because callbacks during Release may add pools while this would still be
    // iterating the map.
    std::vector<ObjectRef> keys;
    keys.reserve(pools.entries.size());
    for (const auto& entry : pools.entries) keys.push_back(entry.first);
    for (const ObjectRef& key : keys) Release(key);
}

// Listed front first, the order in which Take would hand them out; destroyed copies are left out
// but not pruned.
std::vector<engine::SceneObject*> ObjectPooler::IdleInstances(const engine::SceneObject* tmpl) {
    std::vector<engine::SceneObject*> out;
    if (auto* queue = pools.Find(tmpl))
        for (const ObjectRef& o : *queue)
            if (engine::SceneObject* live = o.Get()) out.push_back(live);
    return out;
}

std::vector<engine::SceneObject*> ObjectPooler::InUseInstances(const engine::SceneObject* tmpl) {
    std::vector<engine::SceneObject*> out;
    if (auto* list = inUse.Find(tmpl))
        for (const ObjectRef& o : *list)
            if (engine::SceneObject* live = o.Get()) out.push_back(live);
    return out;
}

// Unlike HolderOf, this makes nothing: without a pool or a live holder the answer is null.
engine::SceneObject* ObjectPooler::Holder(const engine::SceneObject* tmpl) {
    if (auto* holder = poolsParent.Find(tmpl))
        if (engine::Transform* t = holder->Get()) return &t->Host();
    return nullptr;
}

bool ObjectPooler::ReturnPending(const engine::SceneObject* object) {
    return object && pendingReturnByObject.contains(KeyOf(object).Id());
}

}  // namespace PellkinTools::Core::DesignPatterns
