// Non-finite input, bodies that outgrow Bullet's limit, and long frames.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "engine/core/Transform.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

class RobustnessTest : public PhysicsTest {};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each case makes its bad call twice on a fresh body and expects one warning, with the state
// exactly as it was before.
TEST_F(RobustnessTest, NonFiniteInputIsRefusedWithOneWarningAndTheBodyCarriesOn) {
    struct Case {
        const char* what;
        std::function<void(RigidBody&)> call;
    } cases[] = {
            {"velocity",
             [](RigidBody& b) {
                 b.Velocity({kNaN, 0, 0});
             }},
            {"angular velocity",
             [](RigidBody& b) {
                 b.AngularVelocity({0, kInf, 0});
             }},
            {"force",
             [](RigidBody& b) {
                 b.AddForce({0, kNaN, 0}, ForceKind::Impulse);
             }},
            {"force",
             [](RigidBody& b) {
                 // The force itself is finite; an infinite point of attack is enough for the call
                 // to be refused.
                 b.AddForceAtPoint({0, 1, 0}, {kInf, 0, 0});
             }},
            {"position",
             [](RigidBody& b) {
                 b.Position({0, kNaN, 0});
             }},
            {"rotation",
             [](RigidBody& b) {
                 b.Rotation({kNaN, 0, 0, 1});
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigidBody& body = DynamicBox("Faulty", {0, 10, 0});
        // Lets the body pick up speed first, so that a velocity wrongly reset to zero would show.
        Steps(5);
        Vector3 position = body.Position(), velocity = body.Velocity();
        // Made anew for each case, so two cases that expect the same "force" message don't add up.
        LogCapture log;
        c.call(body);
        c.call(body);
        EXPECT_EQ(log.CountOf(LogKind::Warning, "'Faulty': refused a non-finite " + std::string(c.what)), 1);
        // Compared exactly: the whole vector is refused, not just its bad component.
        EXPECT_EQ(body.Position(), position);
        EXPECT_EQ(body.Velocity(), velocity);
        Steps(5);
        EXPECT_TRUE(IsFinite(body.HostTransform().Position()));
        EXPECT_LT(body.Position().y, position.y);  // still falling
        // The next case puts its box at the same point, and this one has fallen for only ten
        // steps; left alive, it could collide with the new one.
        DestroyNow(&body.Host());
    }
}

TEST_F(RobustnessTest, ABodyWhoseBoundsOutgrowBulletIsReportedAndKept) {
    RigidBody& body = DynamicBox("Rocket", {0, 10, 0});
    Steps(1);
    Vector3 before = body.HostTransform().Position();
    LogCapture log;
    // Huge but finite, so it passes the check for non-finite input and does its harm only when the
    // step moves the body.
    body.Velocity({1e30f, 0, 0});
    Steps(1);
    EXPECT_EQ(log.CountOf(LogKind::Error, "'Rocket': its bounds grew past"), 1);
    // The body is put back where it stood before the failed step and stopped dead, so the runaway
    // speed can't throw it out again on the next one.
    EXPECT_EQ(body.HostTransform().Position(), before);
    EXPECT_EQ(body.Velocity(), Vector3::zero);
    Steps(10);
    EXPECT_LT(body.HostTransform().Position().y, before.y);  // simulated again
}

// Calls Frame directly, since Steps would split the time into one step per frame. Thirty seconds
// must yield at least one step and at most kMaxPhysicsSteps, however many would fit.
TEST_F(RobustnessTest, ALongFrameRunsABoundedNumberOfSteps) {
    DynamicBox("Box", {0, 10, 0});
    std::int64_t before = Physics().StepCount();
    World().Frame(30.0);
    std::int64_t ran = Physics().StepCount() - before;
    EXPECT_GT(ran, 0);
    EXPECT_LE(ran, World::kMaxPhysicsSteps);
}

}  // namespace
}  // namespace physics_test
