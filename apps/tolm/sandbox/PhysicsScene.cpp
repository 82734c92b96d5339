// Falling physics bodies: boxes, balls and capsules drop onto a tilted
// board and a floor, one every 0.4 s and one more wherever the pointer goes
// down; the ones that fall off the world are removed.

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace sandbox {

using namespace engine;

namespace {

// Two triggers feed Drop: a countdown in Update and a pointer press that hits the plane z = 0.5.
// Drop builds a random body and keeps a Ref to it in m_dropped, and the end of Update walks that
// list to destroy what has sunk below y = -15 and to prune the empty entries. The scene supplies
// the floor and the tilted board, which have colliders but no RigidBody, and one object carrying
// this component.
class Dropper : public Component {
    TOLM_CLASS(Dropper, Component)
public:
    float interval = 0.4f;

    void Update() override {
        // The wait starts at 0, so a body drops on the first update. It is reset to interval
        // without carrying the overshoot: with frames of 0.15 s it runs 0.4, 0.25, 0.10, -0.05, so
        // the next drop comes after 0.45 s, and a long frame still yields one timed body.
        m_wait -= Time::DeltaTime();
        if (m_wait <= 0) {
            m_wait = interval;
            Drop({m_random.Range(-3.0f, 3.0f), 7, 0.5f});
        }
        Vector3 at;
        if (Input::PointerWentDown() && PointerOnPlane(0.5f, at)) Drop(at);
        for (Ref<SceneObject>& ref : m_dropped)
            if (SceneObject* o = ref.Get(); o && o->GetTransform().Position().y < -15) Destroy(o);
        // Erasing is a separate pass because removing entries inside the loop above would
        // invalidate its iterators.
        std::erase_if(m_dropped, [](const Ref<SceneObject>& r) { return r == nullptr; });
    }

private:
    void Drop(const Vector3& at) {
        static const Color colours[] = {
                {0.95f, 0.45f, 0.25f, 1}, {0.3f, 0.7f, 0.95f, 1}, {0.55f, 0.85f, 0.35f, 1}, {0.95f, 0.8f, 0.3f, 1}};
        World& world = World::Current();
        // The integer ranges here rely on an excluded upper bound: kind is 0 to 2, and an index of
        // 4 would read past the four colours.
        int kind = m_random.Range(0, 3);
        PrimitiveMesh mesh = kind == 0   ? PrimitiveMesh::Cube
                             : kind == 1 ? PrimitiveMesh::Sphere
                                         : PrimitiveMesh::Capsule;
        SceneObject& o = MakeShape(world, "Body", mesh, colours[m_random.Range(0, 4)], at);
        float s = m_random.Range(0.5f, 0.9f);
        o.GetTransform().LocalScale({s, s, s});
        o.GetTransform().EulerAngles({0, 0, m_random.Range(0.0f, 90.0f)});
        // These tests must stay in step with the mesh choice above, or a body collides as a shape
        // other than the one drawn.
        if (kind == 0) o.Add<BoxCollider>();
        if (kind == 1) o.Add<SphereCollider>();
        if (kind == 2) o.Add<CapsuleCollider>();
        o.Add<RigidBody>();
        m_dropped.emplace_back(&o);
    }

    // The fixed seed repeats the same draws each run, but pointer drops take from the same
    // sequence and so shift the later timed ones.
    RandomGenerator m_random{2024};
    float m_wait = 0;
    std::vector<Ref<SceneObject>> m_dropped;
};

}  // namespace

TOLM_REFLECT(Dropper, "Sandbox.Dropper") { t.Field<&Dropper::interval>("interval"); }

TOLM_SANDBOX_SCENE(physics, "Falling physics bodies onto a board and a floor; the pointer drops more") {
    MakeLights(world, Vector3(0.3f, -1, 0.8f));
    Camera& camera = MakeCamera(world, {0, 1, -16}, {0, 0, 0.5f});
    camera.clearColor = {0.85f, 0.87f, 0.9f, 1};

    SceneObject& floor = MakeShape(world, "Floor", PrimitiveMesh::Cube, {0.35f, 0.37f, 0.42f, 1}, {0, -6, 0.5f});
    floor.GetTransform().LocalScale({9, 0.6f, 3});
    floor.Add<BoxCollider>();
    SceneObject& board = MakeShape(world, "Board", PrimitiveMesh::Cube, {0.6f, 0.45f, 0.3f, 1}, {-1, 1, 0.5f});
    board.GetTransform().LocalScale({6, 0.3f, 3});
    board.GetTransform().EulerAngles({0, 0, -15});
    board.Add<BoxCollider>();

    world.CreateObject("Dropper").Add<Dropper>();
}

}  // namespace sandbox
