// Figures of the physics world, each beside Bullet used directly:
//   physics.step             200 steps of 1,000 bodies (300 boxes and 70
//                            ten-bone ragdolls with 630 joints) dropped onto a
//                            floor, falling, colliding and coming to rest: the
//                            engine's step (with transform sync and message
//                            dispatch) vs a bare Bullet world with the same
//                            bodies and joints and the engine's own body
//                            settings (drag, continuous collision)
//   physics.raycast          500 rays through that scene once it has settled:
//                            PhysicsWorld::CastRay vs Bullet's rayTest
//   physics.bullet_ragdolls  a pile of 136 eleven-bone ragdolls (1,496
//                            capsules, 680 hinges, 680 cone-twist joints)
//                            falling onto a floor, 1,000 steps of 1/60 s
//   physics.bullet_boxes     a tower of 3,008 unit boxes, 47 layers of 8 × 8,
//                            1,000 steps of 1/60 s
// The last two are the scenes as a plain Bullet program builds them (Bullet's
// default body and solver settings, no drag, no continuous collision) against
// the same scene made of engine objects with matching settings.
//
// Both sides of a figure are built from one description of the scene, and
// time per step or per ray is reported.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace physics_bench {

using namespace engine;

// --- the scenes -----------------------------------------------------------------------

struct BodyPlan {
    bool capsule;
    Vector3 position;
    Vector3 size;  // box edges, or capsule (radius, height, 0) along y
    int parent;    // index of the body it is a child of, or −1
    float mass = 1;
};
struct JointPlan {
    int kind;  // 0 character, 1 hinge
    int a, b;
    Vector3 anchorWorld;
    Vector3 axis;
    // Degrees: twist and swing of a character joint, lower and upper limit of a hinge.
    float limit1, limit2;
};
struct Scene {
    std::vector<BodyPlan> bodies;
    std::vector<JointPlan> joints;
    double step = 0.02;
    int steps = 200;
    // The engine's own body settings (angular drag 0.05, the spin cap,
    // continuous collision) on both sides; otherwise Bullet's defaults on
    // both (no drag, no cap, no sweeps).
    bool engineSettings = true;
};

constexpr int kRays = 500;
// In degrees. The engine's joints are given them as they are, while BareScene converts them to
// radians.
constexpr float kTwist = 20, kSwing = 40, kHingeLow = -60, kHingeHigh = 10;

Scene MakeScene() {
    Scene s;
    for (int i = 0; i < 300; ++i) {
        float x = static_cast<float>(i % 10) * 1.3f - 6.5f;
        float z = static_cast<float>((i / 10) % 10) * 1.3f - 6.5f;
        float y = 0.6f + static_cast<float>(i / 100) * 1.2f;
        s.bodies.push_back({false, {x, y, z}, {1, 1, 1}, -1});
    }
    for (int r = 0; r < 70; ++r) {
        Vector3 at{static_cast<float>(r % 10) * 1.4f - 6.5f, 6 + static_cast<float>(r / 10) * 2.6f,
                   static_cast<float>(r % 7) * 1.6f - 5};
        const int base = static_cast<int>(s.bodies.size());
        auto bone = [&](Vector3 offset, float radius, float height, int parent) {
            s.bodies.push_back({true, at + offset, {radius, height, 0}, parent < 0 ? -1 : base + parent});
        };
        bone({0, 0, 0}, 0.15f, 0.4f, -1);          // 0 pelvis
        bone({0, 0.4f, 0}, 0.15f, 0.4f, 0);        // 1 lower spine
        bone({0, 0.8f, 0}, 0.15f, 0.4f, 1);        // 2 upper spine
        bone({0, 1.2f, 0}, 0.15f, 0.4f, 2);        // 3 head
        bone({-0.4f, 0.8f, 0}, 0.07f, 0.4f, 2);    // 4 left upper arm
        bone({-0.4f, 0.4f, 0}, 0.06f, 0.4f, 4);    // 5 left forearm
        bone({0.4f, 0.8f, 0}, 0.07f, 0.4f, 2);     // 6 right upper arm
        bone({0.4f, 0.4f, 0}, 0.06f, 0.4f, 6);     // 7 right forearm
        bone({-0.15f, -0.5f, 0}, 0.08f, 0.6f, 0);  // 8 left leg
        bone({0.15f, -0.5f, 0}, 0.08f, 0.6f, 0);   // 9 right leg
        auto joint = [&](int kind, int a, int b, Vector3 anchor, Vector3 axis) {
            const bool hinge = kind == 1;
            s.joints.push_back({kind, base + a, base + b, at + anchor, axis, hinge ? kHingeLow : kTwist,
                                hinge ? kHingeHigh : kSwing});
        };
        joint(0, 1, 0, {0, 0.2f, 0}, {0, 1, 0});
        joint(0, 2, 1, {0, 0.6f, 0}, {0, 1, 0});
        joint(0, 3, 2, {0, 1.0f, 0}, {0, 1, 0});
        joint(0, 4, 2, {-0.4f, 1.0f, 0}, {0, 1, 0});
        joint(1, 5, 4, {-0.4f, 0.6f, 0}, {1, 0, 0});
        joint(0, 6, 2, {0.4f, 1.0f, 0}, {0, 1, 0});
        joint(1, 7, 6, {0.4f, 0.6f, 0}, {1, 0, 0});
        joint(0, 8, 0, {-0.15f, -0.2f, 0}, {0, 1, 0});
        joint(0, 9, 0, {0.15f, -0.2f, 0}, {0, 1, 0});
    }
    return s;
}

// 136 standing ragdolls of eleven capsules each, in eight layers of 17 that
// drop onto each other: a pelvis, a spine, a head, upper and lower legs and
// arms. Hinges at the waist, the knees and the elbows; cone-twist joints at
// the neck, the hips and the shoulders.
Scene MakeRagdollPile() {
    Scene s;
    s.step = 1.0 / 60;
    s.steps = 1000;
    s.engineSettings = false;
    for (int r = 0; r < 136; ++r) {
        const int layer = r / 17, slot = r % 17;
        const Vector3 at{static_cast<float>(slot) * 0.75f - 6, 0.1f + static_cast<float>(layer) * 2.1f,
                         static_cast<float>(layer % 2) * 0.3f};
        const int base = static_cast<int>(s.bodies.size());
        auto bone = [&](Vector3 centre, float radius, float height, float mass) {
            s.bodies.push_back({true, at + centre, {radius, height, 0}, -1, mass});
        };
        bone({0, 1.00f, 0}, 0.15f, 0.45f, 3);       // 0 pelvis      0.775 .. 1.225
        bone({0, 1.50f, 0}, 0.15f, 0.55f, 3);       // 1 spine       1.225 .. 1.775
        bone({0, 1.93f, 0}, 0.11f, 0.30f, 1);       // 2 head        1.78 .. 2.08
        bone({-0.1f, 0.55f, 0}, 0.07f, 0.45f, 1);   // 3 left thigh  0.325 .. 0.775
        bone({-0.1f, 0.125f, 0}, 0.06f, 0.40f, 1);  // 4 left shin   -0.075 .. 0.325
        bone({0.1f, 0.55f, 0}, 0.07f, 0.45f, 1);    // 5 right thigh
        bone({0.1f, 0.125f, 0}, 0.06f, 0.40f, 1);   // 6 right shin
        bone({-0.25f, 1.55f, 0}, 0.05f, 0.35f, 1);  // 7 left upper arm  1.375 .. 1.725
        bone({-0.25f, 1.20f, 0}, 0.04f, 0.33f, 1);  // 8 left forearm    1.035 .. 1.365
        bone({0.25f, 1.55f, 0}, 0.05f, 0.35f, 1);   // 9 right upper arm
        bone({0.25f, 1.20f, 0}, 0.04f, 0.33f, 1);   // 10 right forearm
        auto joint = [&](int kind, int a, int b, Vector3 anchor, Vector3 axis, float l1, float l2) {
            s.joints.push_back({kind, base + a, base + b, at + anchor, axis, l1, l2});
        };
        joint(1, 1, 0, {0, 1.225f, 0}, {1, 0, 0}, -30, 45);      // waist
        joint(0, 2, 1, {0, 1.78f, 0}, {0, 1, 0}, 30, 40);        // neck
        joint(0, 3, 0, {-0.1f, 0.775f, 0}, {0, 1, 0}, 10, 45);   // left hip
        joint(1, 4, 3, {-0.1f, 0.325f, 0}, {1, 0, 0}, -90, 0);   // left knee
        joint(0, 5, 0, {0.1f, 0.775f, 0}, {0, 1, 0}, 10, 45);    // right hip
        joint(1, 6, 5, {0.1f, 0.325f, 0}, {1, 0, 0}, -90, 0);    // right knee
        joint(0, 7, 1, {-0.25f, 1.725f, 0}, {0, 1, 0}, 30, 60);  // left shoulder
        joint(1, 8, 7, {-0.25f, 1.37f, 0}, {1, 0, 0}, 0, 120);   // left elbow
        joint(0, 9, 1, {0.25f, 1.725f, 0}, {0, 1, 0}, 30, 60);   // right shoulder
        joint(1, 10, 9, {0.25f, 1.37f, 0}, {1, 0, 0}, 0, 120);   // right elbow
    }
    return s;
}

// 47 layers of 8 × 8 unit boxes of 1 kg, each layer resting on the one below.
Scene MakeBoxTower() {
    Scene s;
    s.step = 1.0 / 60;
    s.steps = 1000;
    s.engineSettings = false;
    for (int layer = 0; layer < 47; ++layer)
        for (int i = 0; i < 64; ++i)
            s.bodies.push_back({false,
                                {static_cast<float>(i % 8) - 3.5f, 0.5f + static_cast<float>(layer),
                                 static_cast<float>(i / 8) - 3.5f},
                                {1, 1, 1},
                                -1});
    return s;
}

const Scene& TheScene() {
    static const Scene s = MakeScene();
    return s;
}
const Scene& RagdollPile() {
    static const Scene s = MakeRagdollPile();
    return s;
}
const Scene& BoxTower() {
    static const Scene s = MakeBoxTower();
    return s;
}

// The same rays for both: from above the pile, down and across.
std::vector<std::pair<Vector3, Vector3>> Rays() {
    std::vector<std::pair<Vector3, Vector3>> rays;
    // A fixed seed makes each call return the same rays. The generator wraps at 32 bits, and its
    // top 24 bits divided by 2^24 give a float from 0 up to but not including 1, with no rounding.
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < kRays; ++i) {
        Vector3 from{next() * 16 - 8, 12 + next() * 4, next() * 16 - 8};
        // The downward part is -1 before normalizing, so the length is never zero. At the steepest
        // slant, (0.5, -1, 0.5), the unit vector still falls 0.816 per unit, so 100 units of ray
        // reach below the floor from a start no higher than 16.
        Vector3 dir{next() - 0.5f, -1, next() - 0.5f};
        rays.emplace_back(from, dir.Normalized());
    }
    return rays;
}

// --- the engine -----------------------------------------------------------------------

class ContactCounter : public Component {
    TOLM_CLASS(ContactCounter, Component)
public:
    // Collisions now under way: up on begin, down on end. Having both handlers gives the engine's
    // collision messages a receiver during the measured steps.
    int touching = 0;

protected:
    void OnCollisionBegin(const Collision&) override { ++touching; }
    void OnCollisionEnd(const Collision&) override { --touching; }
};
TOLM_REFLECT(ContactCounter, "bench.ContactCounter") {}

struct EngineScene {
    // Owns all the objects of the scene; physics below only points to this world's physics and is
    // not valid once the world is gone.
    std::unique_ptr<World> world;
    PhysicsWorld* physics = nullptr;

    explicit EngineScene(const Scene& s = TheScene()) : world(std::make_unique<World>()) {
        world->MakeCurrent();
        world->CreateScene("Bench");
        physics = &PhysicsWorld::Of(*world);
        PhysicsSettings settings;
        settings.fixedStep = s.step;
        physics->Apply(settings);
        SceneObject& floor = world->CreateObject("Floor");
        floor.GetTransform().Position({0, -0.5f, 0});
        floor.Add<BoxCollider>()->size = {100, 1, 100};

        std::vector<SceneObject*> objects;
        for (const BodyPlan& b : s.bodies) {
            SceneObject& o = world->CreateObject(b.capsule ? "Bone" : "Box",
                                                 b.parent < 0 ? nullptr : objects[static_cast<std::size_t>(b.parent)]);
            o.GetTransform().Position(b.position);
            if (b.capsule) {
                auto* c = o.Add<CapsuleCollider>();
                c->radius = b.size.x;
                c->height = b.size.y;
            } else {
                o.Add<BoxCollider>()->size = b.size;
                if (s.engineSettings) o.Add<ContactCounter>();
            }
            auto* body = o.Add<RigidBody>();
            body->mass = b.mass;
            if (!s.engineSettings) {
                body->angularDrag = 0;
                body->maxAngularVelocity = 1e9f;  // no cap, as plain Bullet has none
            }
            objects.push_back(&o);
        }
        for (const JointPlan& j : s.joints) {
            SceneObject& o = *objects[static_cast<std::size_t>(j.a)];
            Joint* joint = nullptr;
            if (j.kind == 0) {
                auto* c = o.Add<CharacterJoint>();
                c->swingAxis = {1, 0, 0};
                c->twistLimit = j.limit1;
                c->swingLimit1 = c->swingLimit2 = j.limit2;
                joint = c;
            } else {
                auto* h = o.Add<HingeJoint>();
                h->useLimits = true;
                h->lowerLimit = j.limit1;
                h->upperLimit = j.limit2;
                joint = h;
            }
            joint->otherBody = objects[static_cast<std::size_t>(j.b)]->Get<RigidBody>();
            joint->anchor = o.GetTransform().InverseTransformPoint(j.anchorWorld);
            joint->axis = j.axis;
        }
    }
    ~EngineScene() {
        world->MakeCurrent();
        world.reset();
    }
    void Step() { world->Frame(world->GetClock().fixedDelta); }
};

// --- bare Bullet ----------------------------------------------------------------------

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

// Returns the rotation whose matrix columns are the joint frame's axes. The axis must not be zero,
// and for a character joint it must not lie along x, or the swing axis below would have no length
// left to normalize.
btQuaternion Frame(int kind, const Vector3& axis) {
    // As the engine's joints make them: a character joint twists about its
    // frame's x axis, a hinge turns about its z axis.
    btVector3 a = Bt(axis).normalized();
    // A helper direction well away from the hinge axis, so that the cross product cannot vanish.
    // For the elbows' axis (1, 0, 0) it is y, which gives x = (0, 0, 1) and y = (0, -1, 0).
    btVector3 other = std::fabs(a.x()) < 0.6f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
    btMatrix3x3 m;
    if (kind == 0) {
        btVector3 y(1, 0, 0);  // the swing axis
        // Takes out the part along the twist axis, leaving the two at right angles. With a = (0,
        // 1, 0), y stays (1, 0, 0) and z becomes (0, 0, -1).
        y = (y - a * y.dot(a)).normalized();
        btVector3 z = a.cross(y);
        // setValue reads row by row, so the axes are spread over the rows to end up as columns,
        // the twist axis first.
        m.setValue(a.x(), y.x(), z.x(), a.y(), y.y(), z.y(), a.z(), y.z(), z.z());
    } else {
        btVector3 x = a.cross(other).normalized();
        btVector3 y = a.cross(x);
        m.setValue(x.x(), y.x(), a.x(), x.y(), y.y(), a.y(), x.z(), y.z(), a.z());
    }
    btQuaternion q;
    m.getRotation(q);
    return q;
}

struct BareScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    btCollisionObject floor;
    btScalar step;

    explicit BareScene(const Scene& s = TheScene()) : step(static_cast<btScalar>(s.step)) {
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50)));
        floor.setCollisionShape(shapes.back().get());
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        floor.forceActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(&floor);

        const float drag = static_cast<float>(1 - std::pow(1 + 0.05 * s.step, -1 / s.step));
        for (const BodyPlan& b : s.bodies) {
            std::unique_ptr<btCollisionShape> shape;
            if (b.capsule) {
                shape = std::make_unique<btCapsuleShape>(b.size.x, b.size.y - 2 * b.size.x);
            } else {
                auto box = std::make_unique<btBoxShape>(Bt(b.size) * 0.5f);
                box->setMargin(std::min(box->getMargin(), 0.1f));
                shape = std::move(box);
            }
            btVector3 inertia;
            shape->calculateLocalInertia(b.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape.get(), inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(b.position));
            auto body = std::make_unique<btRigidBody>(info);
            if (s.engineSettings) {
                body->setDamping(0, drag);
                // The same continuous collision the engine asks of Bullet for
                // a body that moves further than its smallest extent in one
                // step, so the figure measures the engine's own work, not the
                // sweeps.
                btVector3 low, high;
                shape->getAabb(btTransform::getIdentity(), low, high);
                const btVector3 half = (high - low) * 0.5f;
                const float smallest = std::min({half.x(), half.y(), half.z()});
                body->setCcdMotionThreshold(2 * smallest);
                body->setCcdSweptSphereRadius(smallest * 0.8f);
            }
            world.addRigidBody(body.get());
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));
        }
        for (const JointPlan& j : s.joints) {
            btRigidBody& a = *bodies[static_cast<std::size_t>(j.a)];
            btRigidBody& b = *bodies[static_cast<std::size_t>(j.b)];
            btTransform frame(Frame(j.kind, j.axis), Bt(j.anchorWorld));
            btTransform inA = a.getWorldTransform().inverse() * frame;
            btTransform inB = b.getWorldTransform().inverse() * frame;
            std::unique_ptr<btTypedConstraint> c;
            const float deg = SIMD_PI / 180;
            if (j.kind == 0) {
                auto cone = std::make_unique<btConeTwistConstraint>(a, b, inA, inB);
                cone->setLimit(j.limit2 * deg, j.limit2 * deg, j.limit1 * deg);
                c = std::move(cone);
            } else {
                auto hinge = std::make_unique<btHingeConstraint>(a, b, inA, inB, false);
                hinge->setLimit(j.limit1 * deg, j.limit2 * deg);
                c = std::move(hinge);
            }
            world.addConstraint(c.get(), true);
            joints.push_back(std::move(c));
        }
    }
    ~BareScene() {
        for (auto& c : joints) world.removeConstraint(c.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&floor);
    }
    void Step() { world.stepSimulation(step, 0, step); }
};

// --- stepping figures -------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

template <class S>
void RunSteps(benchmark::State& state, const Scene& s) {
    for (auto _ : state) {
        auto scene = std::make_unique<S>(s);
        auto start = Clock::now();
        for (int i = 0; i < s.steps; ++i) scene->Step();
        auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed / s.steps);
        benchmark::ClobberMemory();
    }
}

void BM_EngineStep(benchmark::State& state) { RunSteps<EngineScene>(state, TheScene()); }
void BM_BulletStep(benchmark::State& state) { RunSteps<BareScene>(state, TheScene()); }
void BM_EngineRagdolls(benchmark::State& state) { RunSteps<EngineScene>(state, RagdollPile()); }
void BM_BulletRagdolls(benchmark::State& state) { RunSteps<BareScene>(state, RagdollPile()); }
void BM_EngineBoxes(benchmark::State& state) { RunSteps<EngineScene>(state, BoxTower()); }
void BM_BulletBoxes(benchmark::State& state) { RunSteps<BareScene>(state, BoxTower()); }
BENCHMARK(BM_EngineStep)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
BENCHMARK(BM_BulletStep)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
// 1,000 steps take seconds: three runs each, the median used.
BENCHMARK(BM_EngineRagdolls)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
BENCHMARK(BM_BulletRagdolls)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineBoxes)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
BENCHMARK(BM_BulletBoxes)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);

// --- physics.raycast --------------------------------------------------------------------

constexpr int kSettle = 100;

void BM_EngineRay(benchmark::State& state) {
    EngineScene scene;
    // 2 s of simulated time, not timed. The scene is not stepped afterwards, so all iterations
    // cast into the same state.
    for (int i = 0; i < kSettle; ++i) scene.Step();
    const auto rays = Rays();
    int hits = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const auto& [from, dir] : rays) hits += scene.physics->CastRay(from, dir, 100).has_value();
        // The batch is timed as a whole and divided by 500, which spreads the cost of reading the
        // clock.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kRays);
    }
    benchmark::DoNotOptimize(hits);
}

void BM_BulletRay(benchmark::State& state) {
    BareScene scene;
    for (int i = 0; i < kSettle; ++i) scene.Step();
    const auto rays = Rays();
    int hits = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const auto& [from, dir] : rays) {
            // Bullet takes end points, not a direction and a length; this is the same 100 unit
            // segment as on the engine side.
            btVector3 a = Bt(from), b = Bt(from + dir * 100);
            // Made anew for each ray, because it holds the closest hit so far and a reused one
            // would carry the last ray's result over.
            btCollisionWorld::ClosestRayResultCallback ray(a, b);
            scene.world.rayTest(a, b, ray);
            hits += ray.hasHit();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kRays);
    }
    // Using the count keeps the compiler from dropping the casts as work without effect.
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_EngineRay)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(200)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
BENCHMARK(BM_BulletRay)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(200)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);

}  // namespace physics_bench

BENCHMARK_MAIN();
