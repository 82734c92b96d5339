/*
 * Keeps one process-wide list of sandbox scenes, filled by the registrars in TOLM_SANDBOX_SCENE
 * during static initialization, and looks a scene up by name to build it into a new active scene.
 */
#include "engine/app/Sandbox.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {
// A function-local static is constructed on first use, so registrars in other source files can run
// in whatever order.
std::vector<SandboxScene>& Registry() {
    static std::vector<SandboxScene> scenes;
    return scenes;
}
}  // namespace

void Sandbox::Register(const SandboxScene& scene) { Registry().push_back(scene); }

std::vector<SandboxScene> Sandbox::All() {
    std::vector<SandboxScene> all = Registry();
    std::stable_sort(all.begin(), all.end(),
                     [](const SandboxScene& a, const SandboxScene& b) { return a.name < b.name; });
    return all;
}

// The pointer goes into the registry's vector, so a later Register can invalidate it.
const SandboxScene* Sandbox::Find(std::string_view name) {
    for (const SandboxScene& s : Registry())
        if (s.name == name) return &s;
    return nullptr;
}

bool Sandbox::Load(World& world, std::string_view name) {
    const SandboxScene* scene = Find(name);
    if (!scene) return false;
    Scene& made = world.CreateScene("Sandbox " + std::string(name), 0);
    world.ActiveScene(made);
    scene->build(world);
    return true;
}

}  // namespace engine
