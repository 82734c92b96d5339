/*
 * Keeps a process-wide list of named functions and runs them in one pass, logging whatever one
 * throws so that the rest still run.
 */
#include "engine/core/StartupHook.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {
struct Hook {
    const char* name;
    StartupHooks::Fn fn;
};
std::vector<Hook>& Hooks() {
    // Built on first use, so registrars in other source files can add to it during static
    // initialisation, whatever their order.
    static std::vector<Hook> hooks;
    return hooks;
}
}  // namespace

void StartupHooks::Register(const char* name, Fn fn) { Hooks().push_back({name, fn}); }

void StartupHooks::RunAll() {
    for (const Hook& h : Hooks()) {
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::Exception(e, std::string("start-up hook ") + h.name);
        } catch (...) {
            Log::Exception(std::string("start-up hook ") + h.name + ": unknown exception");
        }
    }
}

int StartupHooks::Count() { return static_cast<int>(Hooks().size()); }

}  // namespace engine
