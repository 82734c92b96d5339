// The angular speed cap: a spin above a body's maxAngularVelocity is scaled
// down to it before the next step, whatever gave it (a push off the centre,
// code); a slower spin, or one under a raised cap, is left alone.

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

class SpinCapTest : public PhysicsTest {};

TEST_F(SpinCapTest, ASpinAboveTheCapIsScaledDownBeforeTheNextStep) {
    struct Case {
        float cap;
        float spin;  // radians a second about y, given before the step
        float expected;
    };
    const Case cases[] = {
            {7, 50, 7},     // the default cap
            {7, 3, 3},      // below it: untouched
            {100, 50, 50},  // raised
            {0, 50, 0},     // no spin at all
    };
    for (const Case& c : cases) {
        RigidBody& body = DynamicBox("Body", {0, 5, 0});
        body.useGravity = false;
        body.angularDrag = 0;
        body.maxAngularVelocity = c.cap;
        Steps(1);
        body.AngularVelocity({0, c.spin, 0});
        Steps(1);
        EXPECT_NEAR(body.AngularVelocity().Magnitude(), c.expected, 1e-3f) << "cap " << c.cap << ", spin " << c.spin;
        EXPECT_NEAR(body.AngularVelocity().y, c.expected, 1e-3f);
        World().DestroyNow(&body.Host());
    }
}

TEST_F(SpinCapTest, AHardPushFarOffTheCentreOfARagdollPartStaysUnderTheCap) {
    RigidBody& body = DynamicBox("Torso", {0, 5, 0});
    body.useGravity = false;
    Steps(1);
    body.AddForceAtPoint({0, -200, 0}, {0.4f, 5.3f, 0}, ForceKind::VelocityChange);
    Steps(1);
    EXPECT_LE(body.AngularVelocity().Magnitude(), 7 + 1e-3f);
    EXPECT_GT(body.AngularVelocity().Magnitude(), 6.9f);
}

}  // namespace
}  // namespace physics_test
