// Ray casts and sphere overlaps, and layers changed at run time.

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

class QueryTest : public PhysicsTest {
protected:
    // Along +x from the origin: a trigger at 1, then boxes on layers 9, 0, 9.
    void Row() {
        // Spans x 0.75 to 1.25. The unit boxes below start at 1.5, 3.5 and 5.5, and the distances
        // the tests expect are those near faces.
        SceneObject& trigger = Box("Trigger", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
        trigger.Get<Collider>()->isTrigger = true;
        Box("Near", {2, 0, 0}).Layer(9);
        Box("Middle", {4, 0, 0});
        Box("Far", {6, 0, 0}).Layer(9);
    }
};

// No step is run after Row, so new colliders must be visible to queries at once.
TEST_F(QueryTest, ARayStopsAtTheNearestColliderOnItsLayers) {
    Row();
    struct Case {
        LayerMask mask;
        float length;
        bool triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    } cases[] = {
            {kAllLayers, 100, false, "Near", 1.5f},
            {1u << 0, 100, false, "Middle", 3.5f},
            {1u << 9, 100, false, "Near", 1.5f},
            {kAllLayers, 100, true, "Trigger", 0.75f},
            {kAllLayers, 1.4f, false, nullptr, 0},
            {1u << 3, 100, true, nullptr, 0},
            {0, 100, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", length " << c.length << ", triggers " << c.triggers);
        // The direction has length 3, yet distances are expected in world units, so the cast has
        // to normalise it. A length of 1.4 therefore stops just short of Near's face at 1.5.
        std::optional<RayHit> hit = Physics().CastRay({0, 0, 0}, {3, 0, 0}, c.length, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        // ASSERT ends the whole test here, since the lines below read through the hit.
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->Name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        // The ray starts at the origin and runs along x, so the hit's x is also its distance.
        EXPECT_NEAR(hit->point.x, c.distance, 1e-4f);
        EXPECT_NEAR(hit->normal.x, -1, 1e-4f);
        // Row adds colliders without rigid bodies, so there is no body to report.
        EXPECT_EQ(hit->rigidBody, nullptr);
    }
}

TEST_F(QueryTest, AllHitsComeNearestFirst) {
    Row();
    std::vector<RayHit> hits = Physics().CastRayAll({0, 0, 0}, Vector3::right, 100, kAllLayers, true);
    std::vector<std::string> names;
    for (const RayHit& h : hits) names.emplace_back(h.collider->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Trigger", "Near", "Middle", "Far"}));
    // Near and Far share layer 9, but Far's face at 5.5 lies beyond the length of 5.
    EXPECT_EQ(Physics().CastRayAll({0, 0, 0}, Vector3::right, 5, 1u << 9).size(), 1u);
}

TEST_F(QueryTest, ASphereFindsTheCollidersItOverlaps) {
    Row();
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.emplace_back(c->Name());
        return out;
    };
    // The sphere covers x 1.8 to 4.2: it reaches Near, which ends at 2.5, and Middle, which starts
    // at 3.5, but neither the trigger nor Far. The vectors are compared in order, so Near has to
    // come first.
    EXPECT_EQ(names(Physics().CollidersInSphere({3, 0, 0}, 1.2f)), (std::vector<std::string>{"Near", "Middle"}));
    EXPECT_EQ(names(Physics().CollidersInSphere({3, 0, 0}, 1.2f, 1u << 0)), (std::vector<std::string>{"Middle"}));
    EXPECT_EQ(names(Physics().CollidersInSphere({1, 0, 0}, 0.1f, kAllLayers, true)),
              (std::vector<std::string>{"Trigger"}));
    // This sphere sits inside the trigger; without the last argument triggers are left out.
    EXPECT_TRUE(Physics().CollidersInSphere({1, 0, 0}, 0.1f).empty());
}

TEST_F(QueryTest, ChangingALayerAtRunTimeChangesWhatRaysAndContactsSee) {
    Floor();
    RigidBody& box = DynamicBox("Box", {0, 0.5f, 0});
    auto* log = box.Host().Add<MessageLog>();
    // Has no effect on the box yet: it still lands on the floor because it joins layer 10 only
    // later.
    Physics().LayersCollide(10, 0, false);
    Steps(60);
    ASSERT_EQ(log->Count("CollisionBegin:Floor"), 1);

    box.Host().Layer(10);
    // Rays see it at once, without a step.
    EXPECT_EQ(Physics().CastRay({0, 5, 0}, Vector3::down, 100, ~(1u << 10))->collider->Name(), "Floor");
    EXPECT_EQ(Physics().CastRay({0, 5, 0}, Vector3::down, 100, 1u << 10)->collider->Name(), "Box");
    // The box never moves off the floor by itself; the layer change alone has to end the contact
    // and let it fall.
    Steps(30);
    EXPECT_EQ(log->Count("CollisionEnd:Floor"), 1);
    EXPECT_LT(box.HostTransform().Position().y, -0.5f);  // through the floor

    box.Host().Layer(0);
    // By now the box is below the floor, so it is lifted above it to land again. It comes to rest
    // with its centre at 0.5, half its height above the top at y = 0.
    box.HostTransform().Position({0, 2, 0});
    Steps(60);
    EXPECT_EQ(log->Count("CollisionBegin:Floor"), 2);
    EXPECT_NEAR(box.HostTransform().Position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace physics_test
