// Rigid bodies: falling and landing, kinematic bodies, forces, compound
// shapes, and bodies and colliders that come, go and change at run time.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, AFallingBoxLandsOnTheFloorWithOneCollisionBegin) {
    SceneObject& floor = Floor();
    auto* floorLog = floor.Add<MessageLog>();
    RigidBody& box = DynamicBox("Box", {0, 3, 0});
    auto* log = box.Host().Add<MessageLog>();

    Steps(150);

    EXPECT_NEAR(box.HostTransform().Position().y, 0.5f, 0.02f);
    EXPECT_LT(box.Velocity().Magnitude(), 0.05f);
    EXPECT_EQ(log->Count("CollisionBegin:Floor"), 1);
    EXPECT_EQ(floorLog->Count("CollisionBegin:Box"), 1);
    EXPECT_EQ(log->Count("CollisionEnd:Floor"), 0);
    EXPECT_GT(log->Count("CollisionStay:Floor"), 100);

    ASSERT_EQ(log->begins.size(), 1u);
    const MessageLog::Begin& hit = log->begins[0];
    EXPECT_EQ(hit.collider, floor.Get<Collider>());
    EXPECT_EQ(hit.rigidBody, nullptr);
    EXPECT_EQ(hit.ownCollider, box.Host().Get<Collider>());
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f);  // from the floor towards the box
        EXPECT_NEAR(p.point.y, 0, 0.15f);   // within one step's fall of the surface
    }
    EXPECT_LT(hit.relativeVelocity.y, -5);  // about √(2 g 2.5 m)
    ASSERT_EQ(floorLog->begins.size(), 1u);
    EXPECT_EQ(floorLog->begins[0].rigidBody, &box);
    EXPECT_NEAR(floorLog->begins[0].contacts[0].normal.y, -1, 1e-3f);
}

TEST_F(BodyTest, AKinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
    Floor();
    RigidBody& pushed = DynamicBox("Pushed", {2, 0.5f, 0});
    RigidBody& pusher = DynamicBox("Pusher", {0, 0.5f, 0});
    pusher.isKinematic = true;
    Steps(1);
    EXPECT_EQ(pusher.Velocity(), Vector3::zero);  // made where it stands, not moved there
    Steps(4);

    for (int i = 1; i <= 60; ++i) {
        pusher.HostTransform().Position({0.05f * static_cast<float>(i), 0.5f, 0});
        Steps(1);
        ASSERT_NEAR(pusher.Position().x, 0.05f * static_cast<float>(i), 1e-5f);
    }
    EXPECT_NEAR(pusher.Position().y, 0.5f, 1e-5f);         // no gravity on a kinematic body
    EXPECT_GT(pushed.HostTransform().Position().x, 3.9f);  // ahead of the pusher, not through it
}

TEST_F(BodyTest, EachForceKindChangesVelocityByItsRule) {
    struct Case {
        ForceKind kind;
        float expected;  // z velocity after one 0.02 s step, for 4 units on a 2 kg body
    } cases[] = {
            {ForceKind::Force, 4.0f / 2 * 0.02f},
            {ForceKind::Acceleration, 4.0f * 0.02f},
            {ForceKind::Impulse, 4.0f / 2},
            {ForceKind::VelocityChange, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        RigidBody& body = DynamicBox("Body", {0, 0, 0});
        body.mass = 2;
        body.useGravity = false;
        body.angularDrag = 0;
        body.AddForce({0, 0, 4}, c.kind);
        Steps(1);
        EXPECT_NEAR(body.Velocity().z, c.expected, 1e-4f);
        DestroyNow(&body.Host());
    }
}

TEST_F(BodyTest, AVelocityChangeAtAPointOffTheCentreGivesLinearAndAngularVelocity) {
    RigidBody& body = DynamicBox("Body", {0, 0, 0});
    body.mass = 3;
    body.useGravity = false;
    Steps(1);

    body.AddForceAtPoint({0, 0, 2}, {0.5f, 0, 0}, ForceKind::VelocityChange);

    // Mass plays no part; the unit cube's inertia is m / 6, so ω = 6 (r × Δv).
    EXPECT_NEAR(body.Velocity().z, 2, 1e-5f);
    EXPECT_NEAR(body.AngularVelocity().y, -6, 1e-3f);
    EXPECT_NEAR(body.AngularVelocity().x, 0, 1e-5f);
    EXPECT_NEAR(body.AngularVelocity().z, 0, 1e-5f);
}

// A body held in the plane z = 0 (and against tilting out of it), hit off
// its centre by a heavier one coming along z: free, it is knocked out of
// the plane and tumbles; locked, it stays in the plane, keeps moving along
// it, turns about z at most, and stops the heavier one instead.
TEST_F(BodyTest, ALockedBodyMovesAndTurnsOnlyAlongItsFreeAxes) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "free");
        RebuildWorld();
        Physics().Apply(PhysicsSettings());
        Physics().Gravity({0, 0, 0});
        RigidBody& held = DynamicBox("Held", {0, 0, 0});
        held.lockPosition.z = locked;
        held.lockRotation.x = locked;
        held.lockRotation.y = locked;
        held.Velocity({0.5f, 0, 0});
        RigidBody& shover = DynamicBox("Shover", {0.4f, 0.4f, -2});
        shover.mass = 10;
        shover.Velocity({0, 0, 3});
        Steps(50);
        const Vector3 p = held.Position();
        EXPECT_GT(p.x, 0.1f);  // on its way along the plane either way
        if (locked) {
            EXPECT_EQ(p.z, 0);
            EXPECT_EQ(held.Velocity().z, 0);
            EXPECT_EQ(held.AngularVelocity().x, 0);
            EXPECT_EQ(held.AngularVelocity().y, 0);
            EXPECT_NEAR((held.Rotation() * Vector3(0, 0, 1)).z, 1, 1e-5f);
            EXPECT_LT(shover.Velocity().z, 0.5f);
        } else {
            EXPECT_GT(p.z, 0.5f);
            EXPECT_LT((held.Rotation() * Vector3(0, 0, 1)).z, 0.999f);
        }
    }
}

TEST_F(BodyTest, ALockedAxisStaysStillUnderGravityAndAVelocityCodeSets) {
    RigidBody& box = DynamicBox("Box", {0, 5, 0});
    box.lockPosition.y = true;
    box.Velocity({1, 4, 2});
    Steps(50);
    EXPECT_EQ(box.Position().y, 5);  // no fall, and the 4 up was dropped
    EXPECT_NEAR(box.Position().x, 1, 1e-3f);
    EXPECT_NEAR(box.Position().z, 2, 1e-3f);
    // Unlocked, it falls again.
    box.lockPosition.y = false;
    Steps(10);
    EXPECT_LT(box.Position().y, 4.9f);
    // A teleport still puts it anywhere.
    box.lockPosition.y = true;
    box.Position({0, 8, 0});
    Steps(5);
    EXPECT_EQ(box.Position().y, 8);
}

TEST_F(BodyTest, CollidersOnDescendantsWithoutBodiesFormTheBodysShape) {
    Floor();
    SceneObject& parent = Make("Parent");
    parent.GetTransform().Position({0, 3, 0});
    auto* log = parent.Add<MessageLog>();
    RigidBody& body = *parent.Add<RigidBody>();
    SceneObject& left = Box("Left", {-1, 3, 0}, {1, 1, 1}, &parent);
    SceneObject& right = Box("Right", {1, 3, 0}, {1, 1, 1}, &parent);
    SceneObject& loose = Box("Loose", {1, 5, 0}, {1, 1, 1}, &right);  // its own body: not in the shape
    RigidBody& looseBody = *loose.Add<RigidBody>();

    Steps(150);

    EXPECT_EQ(left.Get<Collider>()->AttachedBody(), &body);
    EXPECT_EQ(right.Get<Collider>()->AttachedBody(), &body);
    EXPECT_EQ(loose.Get<Collider>()->AttachedBody(), &looseBody);
    // Resting level on both child boxes, and the children went with it.
    EXPECT_NEAR(parent.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(left.GetTransform().Position().x, -1, 0.02f);
    EXPECT_NEAR(left.GetTransform().Position().y, 0.5f, 0.02f);
    // One begin per touching collider, on the body's object too.
    EXPECT_EQ(log->Count("CollisionBegin:Floor"), 2);
    std::optional<RayHit> hit = Physics().CastRay({-1, 10, 0}, Vector3::down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, left.Get<Collider>());
    EXPECT_EQ(hit->rigidBody, &body);
}

// A body of one collider gives Bullet that collider's shape itself, placed at
// the collider's centre, whether the collider is off the object's origin or
// on a child: the object keeps its own pose, offset by as much.
TEST_F(BodyTest, ABodyOfOneOffCentreColliderHasItsShapeAndKeepsItsObjectsPose) {
    struct Case {
        const char* name;
        Vector3 center;       // the collider's centre on the object holding it
        Vector3 childOffset;  // where that object is below the body's; zero: the body's own object
        float restingY;       // the body's object once it rests on the floor
    };
    const Case cases[] = {
            {"centre off the origin", {0.5f, 0.25f, 0}, {}, 0.25f},
            {"collider on a child", {}, {0, -0.75f, 0}, 1.25f},
            {"both", {0, 0.5f, 0}, {0.25f, -1, 0}, 1.0f},
    };
    Floor();
    struct Made {
        SceneObject* host;
        SceneObject* holder;
        RigidBody* body;
        BoxCollider* box;
    };
    std::vector<Made> made;
    float x = -6;
    for (const Case& c : cases) {
        SceneObject& host = Make("Body");
        host.GetTransform().Position({x, 4, 0});
        x += 6;
        RigidBody& body = *host.Add<RigidBody>();
        SceneObject& holder = c.childOffset == Vector3::zero ? host : Make("Child", &host);
        if (&holder != &host) holder.GetTransform().LocalPosition(c.childOffset);
        auto* box = holder.Add<BoxCollider>();
        box->center = c.center;
        made.push_back({&host, &holder, &body, box});
    }
    Steps(1);

    // Each Bullet body holds its box itself, centred on it.
    const btCollisionObjectArray& objects = Physics().Backend().getCollisionObjectArray();
    int boxes = 0;
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& o = *objects[i];
        if (o.isStaticOrKinematicObject()) continue;
        EXPECT_EQ(o.getCollisionShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
        ++boxes;
    }
    EXPECT_EQ(boxes, 3);

    Steps(150);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Made& m = made[i];
        Transform& t = m.host->GetTransform();
        EXPECT_NEAR(t.Position().y, cases[i].restingY, 0.02f);
        EXPECT_NEAR(m.body->Position().x, t.Position().x, 1e-4f);
        EXPECT_NEAR(m.body->Position().y, t.Position().y, 1e-4f);
        EXPECT_TRUE(Approximately(m.body->Rotation(), t.Rotation(), 1e-4f));
        const Vector3 centre = m.holder->GetTransform().TransformPoint(m.box->center);
        std::optional<RayHit> hit = Physics().CastRay({centre.x, 10, 0}, Vector3::down);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, m.box);
        EXPECT_NEAR(hit->point.y, 1, 0.03f);

        // Teleported, turned a quarter about z, it lands there on its side.
        m.body->Position({t.Position().x + 1, 3, 0});
        m.body->Rotation(Quaternion::AngleAxis(90, Vector3::forward));
    }
    Steps(150);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Made& m = made[i];
        EXPECT_NEAR(m.body->Position().x, m.host->GetTransform().Position().x, 1e-4f);
        EXPECT_NEAR(m.holder->GetTransform().TransformPoint(m.box->center).y, 0.5f, 0.02f);
    }
}

TEST_F(BodyTest, ReparentingMovesCollidersBetweenBodiesAndKeepsPoses) {
    RigidBody& a = DynamicBox("A", {-3, 5, 0});
    RigidBody& b = DynamicBox("B", {3, 5, 0});
    a.useGravity = b.useGravity = false;
    SceneObject& part = Box("Part", {-3, 6, 0}, {0.5f, 0.5f, 0.5f}, &a.Host());
    Steps(1);
    ASSERT_EQ(part.Get<Collider>()->AttachedBody(), &a);

    part.GetTransform().SetParent(&b.HostTransform(), true);
    Steps(1);
    EXPECT_EQ(part.Get<Collider>()->AttachedBody(), &b);
    std::optional<RayHit> hit = Physics().CastRay({-3, 10, 0}, Vector3::down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, part.Get<Collider>());
    EXPECT_EQ(hit->rigidBody, &b);

    part.GetTransform().SetParent(nullptr, true);
    Steps(1);
    EXPECT_EQ(part.Get<Collider>()->AttachedBody(), nullptr);

    // A body moved under another object, keeping its world pose, stays put.
    SceneObject& holder = Make("Holder");
    holder.GetTransform().Position({1, 2, 3});
    a.HostTransform().SetParent(&holder.GetTransform(), true);
    Steps(5);
    EXPECT_LT(Vector3::Distance(a.Position(), {-3, 5, 0}), 1e-4f);
}

TEST_F(BodyTest, ColliderShapesFollowTheWorldScale) {
    Floor();
    RigidBody& box = DynamicBox("Box", {0, 3, 0});
    box.HostTransform().LocalScale({2, 2, 2});
    Steps(120);
    EXPECT_NEAR(box.HostTransform().Position().y, 1.0f, 0.02f);

    box.HostTransform().LocalScale({1, 1, 1});
    Steps(60);
    EXPECT_NEAR(box.HostTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(BodyTest, ABodyAddedAtRunTimeTakesOverItsObjectsStaticCollider) {
    SceneObject& shutter = Box("Shutter", {0, 5, 0});
    Steps(1);
    ASSERT_TRUE(Physics().CastRay({0, 10, 0}, Vector3::down));
    EXPECT_EQ(Physics().CastRay({0, 10, 0}, Vector3::down)->rigidBody, nullptr);

    auto* body = shutter.Add<RigidBody>();
    body->Velocity({0, 2, -2});
    body->AngularVelocity({0, 0, 10});
    Steps(1);

    EXPECT_NEAR(shutter.GetTransform().Position().z, -0.04f, 1e-3f);
    EXPECT_NE(shutter.GetTransform().Rotation(), Quaternion::identity);
    EXPECT_EQ(shutter.Get<Collider>()->AttachedBody(), body);

    // Without the body the collider is static again, where the body left it.
    DestroyNow(body);
    Vector3 left = shutter.GetTransform().Position();
    Steps(10);
    EXPECT_EQ(shutter.GetTransform().Position(), left);
    std::optional<RayHit> hit = Physics().CastRay({0, 10, left.z}, Vector3::down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidBody, nullptr);
}

TEST_F(BodyTest, SwitchingKinematicHoldsABodyAndReleasesIt) {
    RigidBody& box = DynamicBox("Box", {0, 10, 0});
    Steps(10);
    box.isKinematic = true;
    box.Velocity(Vector3::zero);
    Steps(1);
    float held = box.HostTransform().Position().y;
    Steps(20);
    EXPECT_EQ(box.HostTransform().Position().y, held);

    box.isKinematic = false;
    Steps(20);
    EXPECT_LT(box.HostTransform().Position().y, held - 0.5f);
}

TEST_F(BodyTest, ADeactivatedObjectLeavesTheWorldAndComesBack) {
    SceneObject& floor = Floor();
    auto* floorLog = floor.Add<MessageLog>();
    RigidBody& box = DynamicBox("Box", {0, 0.5f, 0});
    Steps(120);  // asleep on the floor by now
    ASSERT_TRUE(box.Sleeping());

    box.Host().SetActive(false);
    EXPECT_EQ(Physics().BodyCount(), 0);
    EXPECT_EQ(Physics().CastRay({0, 10, 0}, Vector3::down)->collider->Name(), "Floor");
    Steps(1);
    EXPECT_EQ(floorLog->Count("CollisionEnd:Box"), 1);

    box.Host().SetActive(true);
    Steps(1);
    EXPECT_EQ(Physics().CastRay({0, 10, 0}, Vector3::down)->collider, box.Host().Get<Collider>());
    EXPECT_EQ(floorLog->Count("CollisionBegin:Box"), 2);

    // The floor going away wakes what slept on it.
    Steps(120);
    ASSERT_TRUE(box.Sleeping());
    floor.SetActive(false);
    Steps(30);
    EXPECT_LT(box.HostTransform().Position().y, 0);
}

TEST_F(BodyTest, CodeThatMovesADynamicBodysTransformTeleportsIt) {
    RigidBody& box = DynamicBox("Box", {0, 10, 0});
    Steps(10);
    Vector3 velocity = box.Velocity();
    box.HostTransform().Position({5, 20, 0});
    Steps(1);
    EXPECT_NEAR(box.Position().x, 5, 1e-5f);
    EXPECT_NEAR(box.Position().y, 20, 0.1f);
    EXPECT_LT(box.Velocity().y, velocity.y);  // kept, and still falling
}

TEST_F(BodyTest, DestroyingABodyTakesItOutOfTheWorld) {
    Floor();
    RigidBody& box = DynamicBox("Box", {0, 0.5f, 0});
    Steps(5);
    DestroyNow(&box.Host());
    EXPECT_EQ(Physics().BodyCount(), 0);
    EXPECT_EQ(Physics().ColliderCount(), 1);
    Steps(5);
    EXPECT_EQ(Physics().CastRay({0, 10, 0}, Vector3::down)->collider->Name(), "Floor");
}

// The Bullet world's own counts follow the engine's once a step has built
// the changes: one object per body, one per collider without a body.
TEST_F(BodyTest, TheBulletWorldHoldsWhatTheEngineHoldsAfterAStep) {
    Floor();
    RigidBody& box = DynamicBox("Box", {0, 0.5f, 0});
    Steps(1);
    EXPECT_EQ(Physics().BackendObjectCount(), 2);
    EXPECT_EQ(Physics().BackendConstraintCount(), 0);
    DestroyNow(&box.Host());
    Steps(1);
    EXPECT_EQ(Physics().BackendObjectCount(), 1);
}

}  // namespace
}  // namespace physics_test
