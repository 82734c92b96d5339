// A line and particles, in the game's plane (z = 0.5) under an orthographic
// camera: a fountain that never stops, a beam from the gun to the pointer
// while it is held (the shot line's two points), and a burst of sparks where
// the pointer goes down.

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/input/Input.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleEffect.h"

namespace sandbox {

using namespace engine;

namespace {

// Aims the beam at the pointer while it is held, and bursts sparks where it
// goes down.
class Beam : public Component {
    TOLM_CLASS(Beam, Component)
public:
    Ref<LineRenderer> line;
    Ref<ParticleEffect> sparks;

    void Update() override {
        Vector3 at;
        bool onPlane = PointerOnPlane(0.5f, at);
        if (LineRenderer* l = line.Get()) {
            l->Enabled(Input::PointerHeld() && onPlane);
            l->Point(0, HostTransform().Position());
            l->Point(1, at);
        }
        if (ParticleEffect* s = sparks.Get(); s && Input::PointerWentDown() && onPlane) {
            s->HostTransform().Position(at);
            s->Play();
        }
    }
};

}  // namespace

TOLM_REFLECT(Beam, "Sandbox.Beam") {
    t.Field<&Beam::line>("line");
    t.Field<&Beam::sparks>("sparks");
}

TOLM_SANDBOX_SCENE(effects, "A line and particles: a fountain, a beam to the pointer, sparks where it goes down") {
    Camera& camera = MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f});
    camera.orthographic = true;
    camera.orthographicHalfHeight = 6;
    camera.clearColor = {0.08f, 0.09f, 0.13f, 1};

    SceneObject& ground = MakeShape(world, "Ground", PrimitiveMesh::Cube, {0.25f, 0.27f, 0.33f, 1}, {0, -5.5f, 0.5f});
    ground.GetTransform().LocalScale({12, 1, 1});

    SceneObject& fountain = world.CreateObject("Fountain");
    fountain.GetTransform().Position({-2.5f, -5, 0.5f});
    ParticleEffect* water = fountain.Add<ParticleEffect>();
    water->looping = true;
    water->rate = 120;
    water->lifetime = 1.8f;
    water->startSpeed = 7.5f;
    water->angle = 12;
    water->gravity = 0.8f;
    water->startSize = 0.25f;
    water->endSizeScale = 0.4f;
    water->startColor = {0.45f, 0.75f, 1.0f, 1};
    water->endColor = {0.2f, 0.4f, 1.0f, 0};
    water->seed = 7;

    SceneObject& sparksObject = world.CreateObject("Sparks");
    ParticleEffect* sparks = sparksObject.Add<ParticleEffect>();
    sparks->playOnStart = false;
    sparks->duration = 0.1f;
    sparks->rate = 0;
    sparks->burst = 60;
    sparks->shape = EmitShape::Sphere;
    sparks->startSpeed = 5;
    sparks->lifetime = 0.7f;
    sparks->gravity = 0.5f;
    sparks->startSize = 0.18f;
    sparks->startColor = {1, 0.8f, 0.3f, 1};
    sparks->endColor = {1, 0.2f, 0.05f, 0};
    sparks->blend = MaterialBlend::Additive;
    sparks->seed = 11;

    SceneObject& gun = MakeShape(world, "Gun", PrimitiveMesh::Capsule, {0.85f, 0.85f, 0.9f, 1}, {2.5f, -4.2f, 0.5f});
    gun.GetTransform().LocalScale({0.4f, 0.4f, 0.4f});
    SceneObject& lineObject = world.CreateObject("Beam", &gun);
    LineRenderer* line = lineObject.Add<LineRenderer>();
    line->PointCount(2);
    line->width = 0.08f;
    line->color = {1, 0.95f, 0.5f, 0.9f};
    line->Enabled(false);
    Beam* beam = gun.Add<Beam>();
    beam->line = line;
    beam->sparks = sparks;

    // Something to see the beam against before the first press.
    sparksObject.GetTransform().Position({1, 2, 0.5f});
    sparks->Play();
}

}  // namespace sandbox
