#pragma once
// Start-up hooks: operations that run once when the application starts,
// after the World exists and before the first scene loads. Each registers
// itself from a static initialiser, next to the code it starts:
//
//     TOLM_STARTUP_HOOK(CreateLibrarySingletons) {
//         SingletonAutoInitialize<>::CreateAll();
//     }
//
// Their relative order is not fixed; a hook must not rely on another.

#include "engine/core/Reflection.h"  // TOLM_CAT

namespace engine {

class StartupHooks {
public:
    using Fn = void (*)();
    static void Register(const char* name, Fn fn);
    // Runs every registered hook; a hook that throws is logged and the others
    // still run. The application calls this once; tests call it per world.
    static void RunAll();
    static int Count();
};

namespace detail {
struct StartupHookRegistrar {
    StartupHookRegistrar(const char* name, StartupHooks::Fn fn) { StartupHooks::Register(name, fn); }
};
}  // namespace detail

}  // namespace engine

#define TOLM_STARTUP_HOOK(Name)                                                                                        \
    static void TOLM_CAT(tolm_hook_, Name)();                                                                          \
    static const ::engine::detail::StartupHookRegistrar TOLM_CAT(tolm_hook_registrar_,                                 \
                                                                 Name)(#Name, &TOLM_CAT(tolm_hook_, Name));            \
    static void TOLM_CAT(tolm_hook_, Name)()
