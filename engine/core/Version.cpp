/*
 * Keeps one version string for the whole process, filled from the build's macro at first use and
 * replaceable at run time.
 */
#include "engine/core/Version.h"

#ifndef TOLM_APP_VERSION
#define TOLM_APP_VERSION "0.0.0"
#endif

namespace engine {
namespace {
std::string& Current() {
    static std::string version = TOLM_APP_VERSION;
    return version;
}
}  // namespace

const std::string& ApplicationVersion() { return Current(); }

void ApplicationVersion(std::string_view version) { Current() = std::string(version); }

}  // namespace engine
