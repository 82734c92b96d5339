/*
 * Walks the reflected classes at start-up and gives each concrete subclass its own object and
 * component.
 */
#include "tools/core/SingletonAutoInitialize.h"

#include <vector>

#include "engine/core/LifecycleHooks.h"

namespace PellkinTools::Core::DesignPatterns {

void SingletonAutoInitialize<void>::CreateAll() {
    engine::World& world = engine::World::Current();
    const engine::TypeInfo& base = StaticType();
    // A copy: nothing here registers classes, but the table is not ours.
    const std::vector<const engine::TypeInfo*> types = engine::TypeInfo::All();
    for (const engine::TypeInfo* type : types) {
        // The abstract test also drops the generic SingletonAutoInitialize<T> layers, which derive
        // from base too.
        if (type == &base || type->IsAbstract() || !type->IsA(base)) continue;
        engine::SceneObject& host = world.CreateObject(type->FullName(), world.KeepAliveScene());
        // AddComponent takes the reflected type because the class is known only at run time.
        world.AddComponent(host, *type);
    }
}

TOLM_STARTUP_HOOK(CreateLibrarySingletons) { SingletonAutoInitialize<>::CreateAll(); }

}  // namespace PellkinTools::Core::DesignPatterns
