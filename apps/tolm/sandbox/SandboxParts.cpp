/*
 * Moves objects for the sandbox scenes and builds their common shapes, cameras and lights. Swing
 * and ScrollTexture compute their state afresh from total game time, while Spin and Follow add to
 * the transform's current state, Follow on the fixed physics step rather than per frame. The Make
 * functions create their objects in the given world and return references for the scene to adjust
 * further.
 */
#include "apps/tolm/sandbox/SandboxParts.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Light.h"

namespace sandbox {

using namespace engine;

TOLM_REFLECT(Spin, "Sandbox.Spin") { t.Field<&Spin::degreesPerSecond>("degreesPerSecond"); }

void Spin::Update() { HostTransform().Rotate(degreesPerSecond * Time::DeltaTime()); }

TOLM_REFLECT(Swing, "Sandbox.Swing") {
    t.Field<&Swing::amplitude>("amplitude");
    t.Field<&Swing::speed>("speed");
}

// The centre is read once, so place the object before adding Swing; Update overwrites a position
// set later, in y and z too.
void Swing::OnCreate() { m_start = HostTransform().Position(); }

void Swing::Update() {
    HostTransform().Position(m_start + Vector3(amplitude * std::sin(speed * Time::GameTime()), 0, 0));
}

TOLM_REFLECT(Follow, "Sandbox.Follow") {
    t.Field<&Follow::target>("target");
    t.Field<&Follow::offset>("offset");
    t.Field<&Follow::rate>("rate");
}

void Follow::PhysicsStep() {
    Transform* goal = target.Get();
    if (!goal) return;
    Transform& self = HostTransform();
    // The share of the gap closed in one step: rate 3 with a 0.02 s step gives 0.06, so a gap of 1
    // shrinks to 0.94. The clamp keeps a large rate from overshooting the goal.
    float k = Clamp01(rate * Time::FixedDeltaTime());
    Vector3 p = self.Position();
    self.Position(p + (goal->Position() + offset - p) * k);
}

TOLM_REFLECT(ScrollTexture, "Sandbox.ScrollTexture") { t.Field<&ScrollTexture::speed>("speed"); }

void ScrollTexture::Update() {
    // The offset is speed times total time, so changing speed midway makes the texture jump.
    if (Renderer* r = Get<Renderer>()) r->OwnMaterial().TextureOffset(Material::kBaseMap, speed * Time::GameTime());
}

bool PointerOnPlane(float planeZ, Vector3& out) {
    Camera* camera = Camera::Main();
    if (!camera) return false;
    Ray ray = camera->ScreenRay(Input::PointerPosition());
    // A ray almost parallel to the plane would make the division below blow up; out stays
    // untouched on each false return.
    if (std::fabs(ray.direction.z) < 1e-6f) return false;
    float t = (planeZ - ray.origin.z) / ray.direction.z;
    // A negative t puts the plane behind the ray's origin. From z = -16 with direction z 0.5, the
    // plane z = 0.5 gives t = 33.
    if (t < 0) return false;
    out = ray.At(t);
    return true;
}

Material& MakeMaterial(World& world, const Color& color, bool lit) {
    Material& m = world.CreateAsset<Material>("Sandbox material");
    m.color = color;
    m.lit = lit;
    return m;
}

SceneObject& MakeShape(World& world, std::string_view name, PrimitiveMesh mesh, const Color& color,
                       const Vector3& position, SceneObject* parent) {
    SceneObject& o = world.CreateObject(name, parent);
    o.GetTransform().Position(position);
    Renderer* r = o.Add<Renderer>();
    r->mesh = mesh;
    // Each shape gets a material of its own, so a scene can edit one without recolouring the
    // others.
    r->SetMaterial(&MakeMaterial(world, color));
    return o;
}

Camera& MakeCamera(World& world, const Vector3& position, const Vector3& lookAt) {
    SceneObject& o = world.CreateObject("Camera");
    o.GetTransform().Position(position);
    // lookAt must differ from position, since a zero vector gives no direction to look along.
    o.GetTransform().Rotation(Quaternion::LookRotation(lookAt - position));
    Camera* c = o.Add<Camera>();
    c->isMain = true;
    return *c;
}

void MakeLights(World& world, const Vector3& direction, float ambient) {
    SceneObject& sun = world.CreateObject("Sun");
    sun.GetTransform().Rotation(Quaternion::LookRotation(direction));
    sun.Add<Light>()->intensity = 0.85f;
    SceneObject& sky = world.CreateObject("Sky");
    Light* a = sky.Add<Light>();
    a->kind = LightKind::Ambient;
    a->color = {0.75f, 0.8f, 1.0f, 1};
    a->intensity = ambient;
}

}  // namespace sandbox
