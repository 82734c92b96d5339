// Every ease side by side: one row per ease kind, top to bottom in the order
// of their numbers, each cube going left and right along its grey track with
// its ease (yoyo, endlessly). A family shares a colour, lighter for In,
// full for Out and darker for InOut; the log lists the rows by name.

#include <algorithm>
#include <string>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace sandbox {

using namespace engine;

TOLM_SANDBOX_SCENE(eases, "Every ease kind side by side, one moving cube per row") {
    MakeLights(world, Vector3(0.3f, -0.6f, 1.0f), 0.5f);
    Camera& camera = MakeCamera(world, {0, 0, -10}, {0, 0, 0});
    camera.orthographic = true;
    camera.orthographicHalfHeight = 8.2f;
    camera.clearColor = {0.12f, 0.13f, 0.16f, 1};

    // Linear, then ten families of three (In, Out, InOut).
    const Color families[] = {{0.90f, 0.30f, 0.25f, 1}, {0.95f, 0.60f, 0.20f, 1}, {0.90f, 0.85f, 0.25f, 1},
                              {0.45f, 0.80f, 0.30f, 1}, {0.25f, 0.75f, 0.65f, 1}, {0.30f, 0.60f, 0.95f, 1},
                              {0.50f, 0.40f, 0.90f, 1}, {0.80f, 0.40f, 0.85f, 1}, {0.95f, 0.45f, 0.60f, 1},
                              {0.70f, 0.70f, 0.70f, 1}};
    const float shade[] = {1.25f, 1.0f, 0.7f};
    const int rows = kEaseCount - 1;  // every ease but Unset
    const float spacing = 16.0f / static_cast<float>(rows);
    const float travel = 3.2f;
    Tweens& tweens = Tweens::Of(world);
    for (int row = 0; row < rows; ++row) {
        const Ease ease = static_cast<Ease>(row + 1);
        const float y = 8 - spacing * (static_cast<float>(row) + 0.5f);
        Color colour = Color::white;
        if (row > 0) {
            const Color base = families[(row - 1) / 3];
            const float k = shade[(row - 1) % 3];
            colour = {std::min(1.0f, base.r * k), std::min(1.0f, base.g * k), std::min(1.0f, base.b * k), 1};
        }

        SceneObject& track = MakeShape(world, "Track", PrimitiveMesh::Cube, {0.3f, 0.3f, 0.33f, 1}, {0, y, 0.3f});
        track.GetTransform().LocalScale({2 * travel + 0.4f, spacing * 0.18f, 0.1f});
        // The ends: where each cube turns.
        for (float x : {-travel, travel}) {
            SceneObject& end = MakeShape(world, "End", PrimitiveMesh::Cube, {0.55f, 0.55f, 0.6f, 1}, {x, y, 0.3f});
            end.GetTransform().LocalScale({0.06f, spacing * 0.7f, 0.1f});
        }

        const std::string* name = TolmEnumInfo(ease).NameOf(static_cast<std::int64_t>(ease));
        SceneObject& cube = MakeShape(world, name ? *name : "Ease", PrimitiveMesh::Cube, colour, {-travel, y, 0});
        cube.GetTransform().LocalScale({spacing * 0.7f, spacing * 0.7f, spacing * 0.7f});
        tweens.LocalX(cube.GetTransform(), travel, 2).Easing(ease).Loops(-1, LoopType::Yoyo);
        Log::Info("eases: row " + std::to_string(row + 1) + " (from the top): " + (name ? *name : "?"));
    }
}

}  // namespace sandbox
