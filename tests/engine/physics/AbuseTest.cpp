// Physics under abuse: shapes and masses no body can have are refused where
// content enters; at run time, extreme forces, non-finite values, long frames
// and small fast bodies leave every pose finite and every body in the world.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "engine/content/ContentLoader.h"
#include "engine/core/Transform.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

// Bad component JSON goes through ContentLoader::Parse and Build and has to come back as one error
// with no root and no object left alive. The run-time cases skip the loader: in a freshly rebuilt
// world a callback spoils one box of a stack or the ragdoll beside it, stepping goes on, and the
// shared helper inspects the bodies before and after they are put back in order. The last test
// fires bullets at thin walls without gravity. Since each run-time case rebuilds the world, the
// body pointers a case collects are used only within that case.
class AbuseTest : public PhysicsTest {
protected:
    // Every transform of the test scene is finite and every body simulated.
    void ExpectAllFiniteAndPresent(const std::vector<RigidBody*>& bodies) {
        for (RigidBody* b : bodies) {
            SCOPED_TRACE(std::string(b->Name()));
            EXPECT_TRUE(IsFinite(b->HostTransform().Position()));
            EXPECT_TRUE(IsFinite(b->HostTransform().Rotation()));
            EXPECT_TRUE(IsFinite(b->Velocity()));
            EXPECT_TRUE(IsFinite(b->AngularVelocity()));
            // Checked apart from the numbers, because a body taken out of the simulation could
            // still report a finite pose.
            EXPECT_TRUE(b->InWorld()) << "the body left the simulation";
        }
    }
};

TEST_F(AbuseTest, ContentWithImpossibleShapesOrMassesIsRefusedWithThePlace) {
    struct Case {
        const char* component;  // JSON of the crate's one component
        const char* error;      // after "crate.json: /root/components/0/"
    } cases[] = {
            {R"({"type": "RigidBody", "mass": 0})", "mass: expected a number > 0, got 0"},
            {R"({"type": "RigidBody", "mass": -3.5})", "mass: expected a number > 0, got -3.5"},
            {R"({"type": "RigidBody", "mass": 1e39})", "mass: expected a number within float range, got 1e+39"},
            {R"({"type": "RigidBody", "drag": -1})", "drag: expected a number >= 0, got -1"},
            {R"({"type": "RigidBody", "angularDrag": -0.01})", "angularDrag: expected a number >= 0, got -0.01"},
            {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "size: expected every component > 0, got an array"},
            {R"({"type": "BoxCollider", "size": [1, 1, -2]})", "size: expected every component > 0, got an array"},
            {R"({"type": "BoxCollider", "size": [1, 1e39, 1]})",
             "size/1: expected a number within float range, got 1e+39"},
            {R"({"type": "SphereCollider", "radius": 0})", "radius: expected a number > 0, got 0"},
            {R"({"type": "CapsuleCollider", "radius": -0.5})", "radius: expected a number > 0, got -0.5"},
            {R"({"type": "CapsuleCollider", "height": 0})", "height: expected a number > 0, got 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // Counted before the build, so that objects made before the error was found and then left
        // behind show up as a difference below.
        std::size_t live = World().Registry().LiveCount();
        // The component is spliced in as the sole element of the array, which is why each expected
        // path ends in components/0.
        std::string text =
                std::string(R"({"kind": "template", "root": {"name": "Crate", "components": [)") + c.component + "]}}";
        ContentLoader::Built built = ContentLoader::Build(ContentLoader::Parse(text, "crate.json"));
        // An assertion, since errors[0] is read next. The exact count also catches one bad value
        // being reported twice.
        ASSERT_EQ(built.errors.size(), 1u);
        // The whole text is compared, number format included: 1e39 in the JSON is above the float
        // maximum of about 3.4e38 and is reported as 1e+39.
        EXPECT_EQ(built.errors[0].Text(), std::string("crate.json: /root/components/0/") + c.error);
        EXPECT_EQ(built.root, nullptr);
        EXPECT_EQ(World().Registry().LiveCount(), live);
    }
    // JSON itself has no NaN or infinity: such a token is not a number at all.
    ContentLoader::Built built = ContentLoader::Build(ContentLoader::Parse(
            R"({"kind": "template", "root": {"components": [{"type": "RigidBody", "mass": NaN}]}})", "crate.json"));
    ASSERT_EQ(built.errors.size(), 1u);
    EXPECT_NE(built.errors[0].Text().find("not valid JSON"), std::string::npos) << built.errors[0].Text();

    // The limits themselves pass.
    built = ContentLoader::Build(ContentLoader::Parse(
            R"({"kind": "template", "root": {"components": [{"type": "RigidBody", "mass": 0.001, "drag": 0},
                {"type": "BoxCollider", "size": [0.01, 100, 1e-3]}]}})",
            "crate.json"));
    // The message is guarded because Ok() could fail with an empty error list, and errors[0] would
    // then read past its end.
    EXPECT_TRUE(built.Ok()) << (built.errors.empty() ? "" : built.errors[0].Text());
    ContentLoader::Discard(built);
}

// NaN makes every ordered comparison false, so a test such as size <= 0 lets it through, while
// infinity passes a plain > 0. The cases below therefore use both.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(AbuseTest, ExtremeCallsAndLongFramesLeaveEveryBodyFiniteAndInTheWorld) {
    struct Case {
        const char* what;
        // Called once, after the scene has settled. Callbacks that need to step the world
        // themselves capture the fixture.
        std::function<void(RigidBody& victim, Ragdoll& ragdoll)> abuse;
        // False where the victim hits the ragdoll at a speed no game makes:
        // the contact flings the bones so far (finite, still simulated) that
        // float precision no longer holds the ragdoll together.
        bool ragdollStaysWhole = true;
    } cases[] = {
            {"an impulse of 1e12 N s",
             [](RigidBody& b, Ragdoll&) {
                 b.AddForce({0, 1e12f, 0}, ForceKind::Impulse);
             }},
            {"an impulse of 1e38 N s at a corner",
             [](RigidBody& b, Ragdoll&) {
                 // The value fits a float but its square does not, so any squared length taken
                 // from it overflows to infinity. The offset of half a metre on each axis adds a
                 // torque of (0, 5e37, -5e37) to the push.
                 b.AddForceAtPoint({1e38f, 0, 0}, b.Position() + Vector3{0.5f, 0.5f, 0.5f}, ForceKind::Impulse);
             }},
            {"a velocity change of 1e20 m/s sideways",
             [](RigidBody& b, Ragdoll&) {
                 // Along +x, towards the ragdoll at x = 3. The square of 1e20 is 1e40, already
                 // beyond float range.
                 b.AddForce({1e20f, 0, 0}, ForceKind::VelocityChange);
             },
             false},
            {"a spin of 1e9 rad/s",
             [](RigidBody& b, Ragdoll&) {
                 b.AngularVelocity({0, 0, 1e9f});
             }},
            {"a velocity set to NaN",
             [](RigidBody& b, Ragdoll&) {
                 b.Velocity({kNaN, kNaN, kNaN});
             }},
            {"a position set to infinity",
             [](RigidBody& b, Ragdoll&) {
                 b.Position({kInf, 0, 0});
             }},
            {"a mass of zero and then NaN set by code",
             [this](RigidBody& b, Ragdoll&) {
                 b.mass = 0;
                 // The step lets the simulation meet the zero mass. Without it NaN would overwrite
                 // the zero at once and only NaN would be tried.
                 Steps(1);
                 b.mass = kNaN;
             }},
            {"a collider flattened to nothing",
             [](RigidBody& b, Ragdoll&) {
                 // Writing the field directly bypasses the checks that the content loader makes on
                 // the same value.
                 b.Host().Get<BoxCollider>()->size = {0, 0, 0};
             }},
            {"a collider given a NaN size",
             [](RigidBody& b, Ragdoll&) {
                 b.Host().Get<BoxCollider>()->size = {kNaN, 1, 1};
             }},
            {"its transform moved to NaN by code",
             [](RigidBody& b, Ragdoll&) {
                 b.HostTransform().Position({kNaN, 1, 0});
             }},
            {"its transform scaled to zero",
             [](RigidBody& b, Ragdoll&) {
                 // A zero scale has no inverse, so anything that divides by it or maps world
                 // points back to local ones meets a division by zero.
                 b.HostTransform().LocalScale({0, 0, 0});
             }},
            {"its transform scaled to infinity",
             [](RigidBody& b, Ragdoll&) {
                 b.HostTransform().LocalScale({kInf, 1, 1});
             }},
            {"its collider's centre at NaN",
             [](RigidBody& b, Ragdoll&) {
                 b.Host().Get<BoxCollider>()->center = {0, kNaN, 0};
             }},
            {"made kinematic and moved to infinity",
             [](RigidBody& b, Ragdoll&) {
                 b.isKinematic = true;
                 // Both ways of placing a kinematic body are used before the next step, each with
                 // an infinity on a different axis.
                 b.Move({kInf, 0, 0}, Quaternion::identity);
                 b.HostTransform().Position({0, kInf, 0});
             }},
            {"a joint's anchor and axis set to NaN",
             [](RigidBody&, Ragdoll& r) {
                 r.joints[0]->anchor = {kNaN, 0, 0};
                 r.joints[1]->axis = {0, kInf, 0};
             }},
            {"a hinge's limits set to NaN",
             [](RigidBody&, Ragdoll& r) {
                 // Only hinges have this limit, so the cast picks them out of the mixed joints.
                 // The upper limit keeps its valid value, leaving a range with one bad end.
                 for (Joint* j : r.joints)
                     if (auto* hinge = dynamic_cast<HingeJoint*>(j)) hinge->lowerLimit = kNaN;
             }},
            {"frames of 0.5 s", [this](RigidBody&, Ragdoll&) { World().Frame(0.5); }},
            {"a frame of 30 s", [this](RigidBody&, Ragdoll&) { World().Frame(30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RebuildWorld();
        Physics().Apply(PhysicsSettings());
        Floor();
        std::vector<RigidBody*> bodies;
        // Unit cubes with centres at 0.5, 1.5, 2.5 and 3.5, so each starts exactly on the one
        // below.
        for (int i = 0; i < 4; ++i) bodies.push_back(&DynamicBox("Stacked" + std::to_string(i), {0, 0.5f + i, 0}));
        Ragdoll ragdoll = MakeRagdoll({3, 2, 0}, false);
        for (RigidBody* bone : ragdoll.Bones()) bodies.push_back(bone);
        // The third box, at y = 2.5, has two boxes under it and one on top, so whatever happens to
        // it also reaches its neighbours through contacts. The bones come after the four boxes in
        // the list, so this index cannot pick one.
        RigidBody& victim = *bodies[2];
        // Contacts and joints are in use before the abuse begins, so it strikes a running
        // simulation and not a fresh one.
        Steps(10);

        c.abuse(victim, ragdoll);
        for (int i = 0; i < 10; ++i) {
            Steps(1);
            World().Frame(0.5);  // the frame clamp: a long frame among short ones
        }
        ExpectAllFiniteAndPresent(bodies);
        // The helper reads the transform; this reads the body's own position, which has to be
        // finite as well.
        EXPECT_TRUE(IsFinite(victim.Position()));
        // Gravity still acts: lifted off the pile, the victim comes down.
        victim.isKinematic = false;
        // Clear of the stack at x = 0 and the ragdoll's start at x = 3, so that nothing holds it
        // up. One case left it kinematic, hence the reset just before.
        victim.Position({-4, 3, 0});
        // Leftover upward speed would outweigh five steps of gravity. From rest, 0.1 s gives a
        // drop of only about 5 cm, enough for the strict comparison with 3.
        victim.Velocity({0, 0, 0});
        Steps(5);
        EXPECT_LT(victim.Position().y, 3) << "the victim no longer moves";
        // And on the ragdoll, wherever the abuse has flung it.
        if (c.ragdollStaysWhole) {
            // Worked out once before the loop, because the loop moves the pelvis too. The same
            // shift for every bone keeps their relative places, so the joints are not stretched by
            // the move, and the pelvis ends at (4, 6, 0).
            const Vector3 shift = Vector3{4, 6, 0} - ragdoll.pelvis->Position();
            for (RigidBody* bone : ragdoll.Bones()) {
                bone->Position(bone->Position() + shift);
                bone->Velocity(Vector3::zero);
                bone->AngularVelocity(Vector3::zero);
            }
            Steps(5);
            EXPECT_LT(ragdoll.pelvis->Position().y, 6) << "the ragdoll no longer moves";
        }
        ExpectAllFiniteAndPresent(bodies);
    }
}

TEST_F(AbuseTest, SmallFastBodiesDoNotPassThroughThinWalls) {
    struct Case {
        const char* what;
        float size;       // the bullet's edge or diameter, metres
        float speed;      // metres per second along +x
        float thickness;  // of the wall at x = 3
        bool sphere;
    } cases[] = {
            {"a 5 cm sphere at 300 m/s through a 2 cm wall", 0.05f, 300, 0.02f, true},
            {"a 10 cm box at 150 m/s through a 5 cm wall", 0.1f, 150, 0.05f, false},
            {"a 2 cm sphere at 1000 m/s through a 1 cm wall", 0.02f, 1000, 0.01f, true},
            {"a 1 m box at 2000 m/s through a 10 cm wall", 1, 2000, 0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RebuildWorld();
        PhysicsSettings settings;
        // Without gravity the bullet flies straight along y = 0 into the middle of the wall,
        // however slow the case.
        settings.gravity = Vector3::zero;
        Physics().Apply(settings);
        SceneObject& wall = Box("Wall", {3, 0, 0}, {c.thickness, 4, 4});
        SceneObject& bullet = Make("Bullet");
        if (c.sphere)
            bullet.Add<SphereCollider>()->radius = c.size / 2;
        else
            bullet.Add<BoxCollider>()->size = {c.size, c.size, c.size};
        auto* log = bullet.Add<MessageLog>();
        RigidBody& body = *bullet.Add<RigidBody>();
        body.mass = 0.01f;
        Steps(1);
        // At 0.02 s a step, 300 m/s is 6 m: from x = 0 the sphere would be at 6 after one step,
        // having never overlapped the 2 cm wall at 3. Testing overlaps at the end of steps alone
        // would miss it.
        body.Velocity({c.speed, 0, 0});
        for (int i = 0; i < 20; ++i) {
            Steps(1);
            // The bound is the wall's far face, 3.01 for a 2 cm wall. It is compared with the
            // bullet's centre after each step, so a bullet that went through and came back is
            // caught too.
            ASSERT_LT(body.Position().x, 3 + c.thickness / 2) << "passed through the wall at step " << i;
        }
        // Shows that the wall stopped it: a bullet that never reached the wall would also meet the
        // position bound. More than one begin is allowed, since it may touch again.
        EXPECT_GE(log->Count("CollisionBegin:Wall"), 1);
        EXPECT_TRUE(body.InWorld());
        EXPECT_TRUE(IsFinite(body.Position()));
        (void)wall;
    }
}

}  // namespace
}  // namespace physics_test
