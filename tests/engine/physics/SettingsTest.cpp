// physics.json: what it sets and how its mistakes are reported.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

// Feeds JSON text to the settings parser and checks both outcomes. Accepted settings are applied
// to the physics world and read back through the clock, gravity, layer names, collision matrix and
// Bullet's own solver; rejected ones must give no settings and a single error with file, path and
// message. Parsing alone does not alter the world here: a test has to pass the result to Apply
// before it looks for an effect. The last test loads the settings file from the source tree.
class SettingsTest : public PhysicsTest {};

// The pairs name layers that the text defines only further down, so resolving them must not depend
// on the order of members. A pair may also give layer numbers, as [3, 3] does.
TEST_F(SettingsTest, TheSettingsSetStepGravityLayersAndMatrix) {
    ContentErrors errors;
    auto settings = PhysicsSettings::FromJson(Json::parse(R"({
        "ignoredPairs": [["Player", "Dead"], [3, 3]],
        "fixedStep": 0.01,
        "gravity": [0, -20, 0],
        "layers": {"Default": 0, "Player": 8, "Dead": 10}
    })"),
                                              "physics.json", errors);
    ASSERT_TRUE(settings) << (errors.empty() ? "" : errors[0].Text());
    Physics().Apply(*settings);

    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.01f);
    EXPECT_EQ(Physics().Gravity(), Vector3(0, -20, 0));
    EXPECT_EQ(Physics().Gravity2D(), Vector2(0, -20));
    EXPECT_EQ(Layers::FromName("Player"), 8);
    EXPECT_EQ(Layers::Name(10), "Dead");
    EXPECT_FALSE(Physics().LayersCollide(8, 10));
    // The pair is listed once, as Player and Dead, yet must be ignored whichever layer is asked
    // about first.
    EXPECT_FALSE(Physics().LayersCollide(10, 8));
    EXPECT_FALSE(Physics().LayersCollide(3, 3));
    // Ignoring 8 with 10 leaves 8 with itself alone; layer 3 stops colliding with itself only
    // because [3, 3] says so.
    EXPECT_TRUE(Physics().LayersCollide(8, 8));
    EXPECT_EQ(LayerMaskOf({"Player", "Dead"}), (1u << 8) | (1u << 10));

    // The 2D setter writes to the same gravity that the 3D getter reads.
    Physics().Gravity2D({1, -5});
    EXPECT_EQ(Physics().Gravity(), Vector3(1, -5, 0));
}

// A box gliding at 0.5 m/s on ice sleeps after 2 s under Bullet's thresholds
// (0.8 m/s), and keeps gliding under lower ones; the solver's passes reach Bullet.
TEST_F(SettingsTest, TheSettingsSetTheSolversPassesAndWhenBodiesSleep) {
    struct Case {
        const char* json;
        int passes;
        bool sleeps;
    } cases[] = {
            {R"({})", 10, true},
            {R"({"solverIterations": 4, "sleepLinearSpeed": 0.1, "sleepAngularSpeed": 0.1})", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new world for each case, so neither the box nor the settings of the one before can
        // affect the result.
        RebuildWorld();
        ContentErrors errors;
        auto settings = PhysicsSettings::FromJson(Json::parse(c.json), "physics.json", errors);
        ASSERT_TRUE(settings);
        Physics().Apply(*settings);
        RigidBody& box = DynamicBox("Box", {0, 5, 0});
        // There is no floor, so without gravity the box floats and nothing but its own speed
        // decides whether it sleeps.
        box.useGravity = false;
        Steps(1);
        // 0.5 lies between the two limits: under 0.8 it counts as slow and the box sleeps, over
        // 0.1 it does not.
        box.Velocity({0.5f, 0, 0});
        Steps(150);  // 3 s
        EXPECT_EQ(Physics().Backend().getSolverInfo().m_numIterations, c.passes);
        EXPECT_EQ(box.Sleeping(), c.sleeps);
    }
}

TEST_F(SettingsTest, MistakesAreReportedWithTheirPlaceAndChangeNothing) {
    struct Case {
        const char* json;
        const char* path;
        const char* message;
    } cases[] = {
            {R"({"fixedStep": 0})", "/fixedStep", "seconds from 0.0001 to 1"},
            {R"({"gravity": [0, "down", 0]})", "/gravity", "[x, y, z]"},
            {R"({"layers": {"Player": 40}})", "/layers/Player", "0..31"},
            {R"({"layers": {"A": 8, "B": 8}})", "/layers/B", "named twice"},
            {R"({"ignoredPairs": [["Ghost", 0]]})", "/ignoredPairs/0/0", "no layer is named \"Ghost\""},
            {R"({"ignoredPairs": [[0]]})", "/ignoredPairs/0", "[layer, layer]"},
            {R"({"gravityScale": 2})", "/gravityScale", "unknown member"},
            {R"({"solverIterations": 0})", "/solverIterations", "a whole number from 1 to 1000"},
            {R"({"solverIterations": 2.5})", "/solverIterations", "a whole number from 1 to 1000"},
            {R"({"sleepLinearSpeed": -1})", "/sleepLinearSpeed", "metres a second, 0 or more"},
            {R"({"sleepAngularSpeed": "slow"})", "/sleepAngularSpeed", "radians a second, 0 or more"},
            {R"([1])", "", "an object"},
    };
    // Each text holds one mistake. The path leads to the offending value, so "/ignoredPairs/0/0"
    // is the first layer of the first pair, and an empty path means the whole document. Messages
    // are matched by a fragment, leaving the rest of the wording free.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ContentErrors errors;
        EXPECT_FALSE(PhysicsSettings::FromJson(Json::parse(c.json), "settings/physics.json", errors));
        // Stops the test if the list is empty, since the lines below read errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].file, "settings/physics.json");
        EXPECT_EQ(errors[0].path, c.path);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

TEST_F(SettingsTest, TheShippedSettingsLoad) {
    ContentErrors errors;
    // Starts as true so that the check below passes only if Load itself clears it.
    bool missing = true;
    auto settings = PhysicsSettings::Load(std::filesystem::path(TOLM_SOURCE_DIR) / "content/settings/physics.json",
                                          "physics.json", errors, &missing);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(settings) << (errors.empty() ? "" : errors[0].Text());
}

}  // namespace
}  // namespace physics_test
