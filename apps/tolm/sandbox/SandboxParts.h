#pragma once
// Small components the sandbox scenes share: they move things about and
// follow the pointer, so that each scene shows its runtime piece at work.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace sandbox {

// Turns about its own axes, degrees a second.
class Spin : public engine::Component {
    TOLM_CLASS(Spin, engine::Component)
public:
    engine::Vector3 degreesPerSecond{0, 45, 0};
    void Update() override;
};

// Swings along x about where it started: amplitude × sin(speed × t).
class Swing : public engine::Component {
    TOLM_CLASS(Swing, engine::Component)
public:
    float amplitude = 3;
    float speed = 0.8f;
    void OnCreate() override;
    void Update() override;

private:
    engine::Vector3 m_start;
};

// Eases towards a target's position plus an offset every physics step, the
// way the game's camera rig follows the player.
class Follow : public engine::Component {
    TOLM_CLASS(Follow, engine::Component)
public:
    engine::Ref<engine::Transform> target;
    engine::Vector3 offset;
    float rate = 3;  // of the remaining distance, per second
    void PhysicsStep() override;
};

// Scrolls its renderer's own material's base map (so the shared material
// stays as it is).
class ScrollTexture : public engine::Component {
    TOLM_CLASS(ScrollTexture, engine::Component)
public:
    engine::Vector2 speed{0, -0.25f};
    void Update() override;
};

// Where the pointer is on the plane z = `planeZ` seen through the main
// camera; false when the camera's ray misses the plane.
bool PointerOnPlane(float planeZ, engine::Vector3& out);

// A new object with a renderer of the mesh, coloured, at a position.
engine::SceneObject& MakeShape(engine::World& world, std::string_view name, engine::PrimitiveMesh mesh,
                               const engine::Color& color, const engine::Vector3& position,
                               engine::SceneObject* parent = nullptr);
// A shared material of one colour.
engine::Material& MakeMaterial(engine::World& world, const engine::Color& color, bool lit = true);
// A camera, main, at a position, looking at a point.
engine::Camera& MakeCamera(engine::World& world, const engine::Vector3& position, const engine::Vector3& lookAt);
// A directional light along a direction and an ambient one.
void MakeLights(engine::World& world, const engine::Vector3& direction, float ambient = 0.35f);

}  // namespace sandbox
