/*
 * Keeps one process-wide list of named callbacks and runs those of the requested kind in the order
 * they registered.
 */
#include "engine/core/LifecycleHooks.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::detail {
namespace {
struct Hook {
    HookKind kind;
    const char* name;
    HookFn fn;
};
// A function-local static is built on first use, so registrars in other source files can add hooks
// during static initialisation.
std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}
}  // namespace

void RegisterHook(HookKind kind, const char* name, HookFn fn) { Hooks().push_back({kind, name, fn}); }

void RunHooks(HookKind kind) {
    const std::string what = kind == HookKind::Startup ? "start-up hook " : "teardown hook ";
    for (const Hook& h : Hooks()) {
        if (h.kind != kind) continue;
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::Exception(e, what + h.name);
        } catch (...) {
            Log::Exception(what + h.name + ": unknown exception");
        }
    }
}

}  // namespace engine::detail
