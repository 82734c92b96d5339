#pragma once
// What ContentLoader needs from CheckContent: the hooks, and where a check
// collects what they find. Not for other callers.

#include <utility>
#include <vector>

#include "engine/content/CheckContent.h"
#include "engine/core/World.h"

namespace engine::detail {

// Present in a World while CheckContent runs in it: each file that builds
// there without problems then goes through the content check hooks, and
// what they find is added here (the file itself still builds).
struct ContentChecking : WorldService {
    explicit ContentChecking(World&) {}
    ContentErrors problems;
};

// Every registered hook with its class, in registration order.
const std::vector<std::pair<const TypeInfo*, ContentCheckHook>>& ContentCheckHooks();

}  // namespace engine::detail
