// Lit primitives under a following camera: the six meshes turning in a row
// in the sun, a textured floor whose texture scrolls (a per-renderer copy
// of a shared material), a marker swinging left and right and a camera that
// eases after it.

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"

namespace sandbox {

using namespace engine;

TOLM_SANDBOX_SCENE(primitives, "Lit primitives under a following camera, a scrolling floor") {
    MakeLights(world, Vector3(0.4f, -1.0f, 0.6f));

    SceneObject& floor = MakeShape(world, "Floor", PrimitiveMesh::Plane, Color::white, {0, -0.6f, 4});
    floor.GetTransform().LocalScale({14, 1, 14});
    Material& checker = *floor.Get<Renderer>()->material;
    checker.baseMapFile = "sandbox/textures/checker.png";
    checker.baseMapScale = {7, 7};
    floor.Add<ScrollTexture>()->speed = {0, -0.15f};

    const PrimitiveMesh meshes[] = {PrimitiveMesh::Cube,     PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                                    PrimitiveMesh::Cylinder, PrimitiveMesh::Quad,   PrimitiveMesh::Plane};
    const Color colours[] = {{0.90f, 0.25f, 0.20f, 1}, {0.95f, 0.70f, 0.15f, 1}, {0.30f, 0.75f, 0.35f, 1},
                             {0.20f, 0.55f, 0.90f, 1}, {0.60f, 0.35f, 0.85f, 1}, {0.90f, 0.45f, 0.70f, 1}};
    // Two rows of three, the nearer row first.
    for (int i = 0; i < 6; ++i) {
        float x = (static_cast<float>(i % 3) - 1) * 1.4f;
        float z = i < 3 ? 3.0f : 6.0f;
        SceneObject& shape = MakeShape(world, "Shape", meshes[i], colours[i], {x, 0, z});
        bool tall = meshes[i] == PrimitiveMesh::Capsule || meshes[i] == PrimitiveMesh::Cylinder;
        bool flat = meshes[i] == PrimitiveMesh::Quad || meshes[i] == PrimitiveMesh::Plane;
        shape.GetTransform().LocalScale(tall ? Vector3(0.8f, 0.5f, 0.8f) : Vector3(1, 1, 1));
        shape.GetTransform().EulerAngles({flat ? 0.0f : 25.0f, 0, 0});
        // One-sided shapes turn in their own plane, so they keep facing the camera.
        float speed = 40 + 10.0f * static_cast<float>(i);
        shape.Add<Spin>()->degreesPerSecond =
                meshes[i] == PrimitiveMesh::Quad ? Vector3(0, 0, speed) : Vector3(0, speed, 0);
    }

    SceneObject& marker = MakeShape(world, "Marker", PrimitiveMesh::Sphere, Color::white, {0, 1.5f, 4.5f});
    marker.GetTransform().LocalScale({0.35f, 0.35f, 0.35f});
    marker.Add<Swing>()->amplitude = 1.2f;

    const Vector3 eye{0, 5, -4};
    Camera& camera = MakeCamera(world, eye, {0, -0.5f, 4.5f});
    camera.clearColor = {0.55f, 0.70f, 0.85f, 1};
    Follow* follow = camera.Host().Add<Follow>();
    follow->target = &marker.GetTransform();
    follow->offset = eye - marker.GetTransform().Position();
    follow->rate = 1.5f;
}

}  // namespace sandbox
