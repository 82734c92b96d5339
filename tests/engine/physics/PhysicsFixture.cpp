/*
 * Builds a five-bone ragdoll for the physics tests. The bones come first, each a capsule with a
 * rigid body on an object made under the bone it hangs from; the joints follow, because each needs
 * the body at its other end. The raw pointers handed back point into those scene objects and are
 * good only while the objects live.
 */
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Transform.h"

namespace physics_test {

using namespace engine;

TOLM_REFLECT(MessageLog, "test.physics.MessageLog") {}

PhysicsTest::Ragdoll PhysicsTest::MakeRagdoll(Vector3 at, bool kinematic, SceneObject* parent) {
    auto bone = [&](std::string_view name, SceneObject* under, Vector3 position, float radius, float height) {
        SceneObject& o = Make(name, under);
        o.GetTransform().Position(position);
        auto* capsule = o.Add<CapsuleCollider>();
        capsule->radius = radius;
        capsule->height = height;
        auto* body = o.Add<RigidBody>();
        body->isKinematic = kinematic;
        return body;
    };
    Ragdoll r{};
    r.pelvis = bone("Pelvis", parent, at, 0.2f, 0.6f);
    // Every offset is from `at`, not from the parent bone, so Position has to mean a world
    // position here.
    r.spine = bone("Spine", &r.pelvis->Host(), at + Vector3(0, 0.6f, 0), 0.2f, 0.6f);
    r.head = bone("Head", &r.spine->Host(), at + Vector3(0, 1.15f, 0), 0.2f, 0.4f);
    r.leftLeg = bone("LeftLeg", &r.pelvis->Host(), at + Vector3(-0.25f, -0.6f, 0), 0.12f, 0.7f);
    r.rightLeg = bone("RightLeg", &r.pelvis->Host(), at + Vector3(0.25f, -0.6f, 0), 0.12f, 0.7f);

    auto* spineJoint = r.spine->Host().Add<CharacterJoint>();
    spineJoint->otherBody = r.pelvis;
    // Half the spine's height: 0.6 - 0.3 puts the joint 0.3 above `at`, where the pelvis's upper
    // end is.
    spineJoint->anchor = {0, -0.3f, 0};
    spineJoint->axis = {0, 1, 0};
    spineJoint->swingAxis = {1, 0, 0};
    spineJoint->twistLimit = 10;
    spineJoint->swingLimit1 = 30;
    spineJoint->swingLimit2 = 30;
    auto* neck = r.head->Host().Add<FixedJoint>();
    neck->otherBody = r.spine;
    neck->anchor = {0, -0.2f, 0};
    r.joints = {spineJoint, neck};
    for (RigidBody* leg : {r.leftLeg, r.rightLeg}) {
        auto* hip = leg->Host().Add<HingeJoint>();
        hip->otherBody = r.pelvis;
        // -0.6 + 0.35 puts each hip 0.25 below `at`, just inside the pelvis's lower end.
        hip->anchor = {0, 0.35f, 0};
        hip->axis = {1, 0, 0};
        hip->useLimits = true;
        hip->lowerLimit = -30;
        hip->upperLimit = 30;
        r.joints.push_back(hip);
    }
    return r;
}

}  // namespace physics_test
