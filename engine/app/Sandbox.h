#pragma once
// The sandbox: small self-contained demo scenes, one per runtime piece, that
// show it working (`tolm --sandbox NAME`; `tolm --sandbox list` lists them).
// Each scene registers itself next to its code and builds its objects into a
// fresh scene:
//
//     TOLM_SANDBOX_SCENE(primitives, "Lit primitives under a following camera") {
//         SceneObject& cube = world.CreateObject("Cube");
//         ...
//     }
//
// A scene is code, not content, so it keeps working whatever the game's
// content holds; its pieces may still load content files (content/sandbox/).

#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace engine {

struct SandboxScene {
    std::string_view name;
    std::string_view summary;
    void (*build)(World& world);
};

class Sandbox {
public:
    static void Register(const SandboxScene& scene);
    // Every scene, sorted by name.
    static std::vector<SandboxScene> All();
    static const SandboxScene* Find(std::string_view name);
    // Makes a scene named after the sandbox scene, active, and builds it.
    static bool Load(World& world, std::string_view name);
};

namespace detail {
struct SandboxRegistrar {
    explicit SandboxRegistrar(const SandboxScene& scene) { Sandbox::Register(scene); }
};
}  // namespace detail

}  // namespace engine

#define TOLM_SANDBOX_SCENE(Name, Summary)                                                                              \
    static void TOLM_CAT(tolm_sandbox_, Name)(::engine::World & world);                                                \
    static const ::engine::detail::SandboxRegistrar TOLM_CAT(tolm_sandbox_registrar_, Name)(                           \
            ::engine::SandboxScene{#Name, Summary, &TOLM_CAT(tolm_sandbox_, Name)});                                   \
    static void TOLM_CAT(tolm_sandbox_, Name)([[maybe_unused]] ::engine::World & world)
