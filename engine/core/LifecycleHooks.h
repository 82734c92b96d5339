#pragma once
// Lifecycle hooks: operations a library runs at the two ends of a World's
// life, each registered from a static initialiser next to the code it
// concerns.
//
// Start-up hooks run once when the application starts, after the World
// exists and before the first scene loads:
//
//     TOLM_STARTUP_HOOK(CreateLibrarySingletons) {
//         SingletonAutoInitialize<>::CreateAll();
//     }
//
// Teardown hooks run when the last living World has ended (its objects and
// services are gone). They put back the process-wide state a library keeps
// on behalf of that World (static fields of its public face, registries of
// its objects), so that the next World starts as the first one did:
//
//     TOLM_TEARDOWN_HOOK(ForgetSwipeReader) { MobileInputs::Reset(); }
//
// A World made while another lives (a content check's scratch World) ends
// without running them. Within each kind, the relative order is not fixed; a
// hook must not rely on another.

#include "engine/core/Reflection.h"  // TOLM_CAT

namespace engine {

namespace detail {
enum class HookKind { Startup, Teardown };
using HookFn = void (*)();
void RegisterHook(HookKind kind, const char* name, HookFn fn);
// Runs every hook of the kind; one that throws is logged and the others run.
void RunHooks(HookKind kind);

struct HookRegistrar {
    HookRegistrar(HookKind kind, const char* name, HookFn fn) { RegisterHook(kind, name, fn); }
};
}  // namespace detail

class StartupHooks {
public:
    // The application calls this once, tests once per world.
    static void RunAll() { detail::RunHooks(detail::HookKind::Startup); }
};

class TeardownHooks {
public:
    // The World calls this when the last living World has ended.
    static void RunAll() { detail::RunHooks(detail::HookKind::Teardown); }
};

}  // namespace engine

#define TOLM_LIFECYCLE_HOOK_(Kind, Name)                                                                               \
    static void TOLM_CAT(tolm_hook_, Name)();                                                                          \
    static const ::engine::detail::HookRegistrar TOLM_CAT(tolm_hook_registrar_, Name)(                                 \
            ::engine::detail::HookKind::Kind, #Name, &TOLM_CAT(tolm_hook_, Name));                                     \
    static void TOLM_CAT(tolm_hook_, Name)()

#define TOLM_STARTUP_HOOK(Name) TOLM_LIFECYCLE_HOOK_(Startup, Name)
#define TOLM_TEARDOWN_HOOK(Name) TOLM_LIFECYCLE_HOOK_(Teardown, Name)
