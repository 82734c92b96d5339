// Joints: a ragdoll held kinematic, then released.

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

class JointTest : public PhysicsTest {};

TEST_F(JointTest, ARagdollHeldKinematicStaysAndReleasedFallsInOnePiece) {
    Floor();
    Ragdoll doll = MakeRagdoll({0, 3, 0}, true);
    Steps(1);
    for (Joint* j : doll.joints) ASSERT_TRUE(j->Connected());

    // Where each joint's anchor sits on the other body, and the bodies' rest
    // rotation relative to each other.
    struct Rest {
        Joint* joint;
        RigidBody* a;
        RigidBody* b;
        Vector3 anchorOnB;
        Quaternion relative;
        float maxDegrees;
    };
    std::vector<Rest> rests;
    for (Joint* j : doll.joints) {
        RigidBody* a = j->Host().Get<RigidBody>();
        RigidBody* b = j->otherBody.Get();
        float limit = 2;  // fixed
        if (auto* c = dynamic_cast<CharacterJoint*>(j)) limit = c->swingLimit1 + c->twistLimit;
        if (auto* h = dynamic_cast<HingeJoint*>(j)) limit = h->upperLimit;
        rests.push_back({j, a, b,
                         b->HostTransform().InverseTransformPoint(a->HostTransform().TransformPoint(j->anchor)),
                         Quaternion::Inverse(b->Rotation()) * a->Rotation(), limit});
    }
    std::vector<Vector3> start;
    for (RigidBody* bone : doll.Bones()) start.push_back(bone->HostTransform().Position());

    Steps(50);
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_EQ(doll.Bones()[i]->HostTransform().Position(), start[i]);

    for (RigidBody* bone : doll.Bones()) bone->isKinematic = false;
    // Pushes that the joints have to hold against.
    doll.head->AddForce({3, 0, 1}, ForceKind::VelocityChange);
    doll.leftLeg->AngularVelocity({10, 0, 0});
    doll.rightLeg->AngularVelocity({-10, 0, 2});
    auto check = [&](int step, float slack, float gap) {
        for (const Rest& r : rests) {
            SCOPED_TRACE(std::string(r.joint->GetType().Name()) + " on " + std::string(r.joint->Name()));
            Vector3 onA = r.a->HostTransform().TransformPoint(r.joint->anchor);
            Vector3 onB = r.b->HostTransform().TransformPoint(r.anchorOnB);
            ASSERT_LT(Vector3::Distance(onA, onB), gap) << "step " << step;
            Quaternion relative = Quaternion::Inverse(r.b->Rotation()) * r.a->Rotation();
            ASSERT_LT(Quaternion::Angle(relative, r.relative), r.maxDegrees + slack) << "step " << step;
        }
    };
    // Bullet's joints give a little for a step or two when the legs strike
    // the floor; a free or broken joint would be far past these bounds.
    for (int step = 0; step < 250; ++step) {
        Steps(1);
        ASSERT_NO_FATAL_FAILURE(check(step, 25, 0.1f));
    }
    ASSERT_NO_FATAL_FAILURE(check(250, 5, 0.02f));
    // It fell to the floor, and every bone's transform is where Bullet put it
    // although the bones are children of each other.
    EXPECT_LT(doll.pelvis->HostTransform().Position().y, 1.2f);
    for (RigidBody* bone : doll.Bones()) {
        SCOPED_TRACE(std::string(bone->Name()));
        EXPECT_LT(Vector3::Distance(bone->HostTransform().Position(), bone->Position()), 1e-4f);
        EXPECT_LT(Quaternion::Angle(bone->HostTransform().Rotation(), bone->Rotation()), 0.05f);
    }
}

TEST_F(JointTest, AJointLetsGoWhileABodyIsOutAndHoldsAgainWhenItComesBack) {
    Ragdoll doll = MakeRagdoll({0, 3, 0}, false);
    Steps(1);
    Joint* spineJoint = doll.joints[0];
    Joint* neck = doll.joints[1];
    ASSERT_TRUE(neck->Connected());

    LogCapture log;
    doll.spine->Enabled(false);
    Steps(1);
    EXPECT_FALSE(neck->Connected());
    EXPECT_FALSE(spineJoint->Connected());
    // Without its own body the spine's collider is part of the pelvis's shape.
    EXPECT_EQ(doll.spine->Host().Get<Collider>()->AttachedBody(), doll.pelvis);

    doll.spine->Enabled(true);
    Steps(1);
    EXPECT_TRUE(neck->Connected());
    EXPECT_TRUE(spineJoint->Connected());
    EXPECT_EQ(doll.spine->Host().Get<Collider>()->AttachedBody(), doll.spine);
    EXPECT_EQ(log.CountOf(LogKind::Warning, "no rigid body"), 1);
}

}  // namespace
}  // namespace physics_test
