/*
 * Prints how a bar swings on a hinge held by a kinematic box; it asserts nothing, so the result
 * has to be read from the output.
 */
#include <gtest/gtest.h>
#include "engine/core/Transform.h"
#include "tests/engine/physics/PhysicsFixture.h"
namespace physics_test {
using namespace engine;
class ScratchTest : public PhysicsTest {};
TEST_F(ScratchTest, Hinge) {
    RigidBody& top = DynamicBox("Top", {0, 5, TOPZ}, {0.2f, 0.2f, 0.2f});
    top.isKinematic = true;
    // Spans z 0 to 2, so the anchor at z -1 puts the hinge at its near end.
    RigidBody& bar = DynamicBox("Bar", {0, 5, 1}, {0.2f, 0.2f, 2});
    auto* h = bar.Host().Add<HingeJoint>();
    h->otherBody = top; h->anchor = {0, 0, -1}; h->axis = {1, 0, 0}; h->useLimits = USELIM; h->lowerLimit = -30; h->upperLimit = 30;
    // Prints the first five steps, then every tenth.
    for (int i = 0; i < 100; ++i) { Steps(1); if (i < 5 || i % 10 == 0) { Quaternion q = bar.Rotation(); printf("%d angle %f q %f %f %f %f pos %f %f %f\n", i, Quaternion::Angle(q, Quaternion::identity), q.x,q.y,q.z,q.w, bar.Position().x, bar.Position().y, bar.Position().z); } }
}
}
