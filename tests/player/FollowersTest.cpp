// The camera rig and the scene followers: the rig's easing per physics step
// and its snap, the x follower, the scrolling material on the renderer's
// own copy only, and the world-scale holder.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "player/BlobShadow.h"
#include "player/CameraSystem.h"
#include "player/FollowPlayerX.h"
#include "player/ScrollMaterial.h"
#include "player/SetLossyScale.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Vector3;

// Records the rig's position after each physics step (it runs after the
// rig, whose singleton order comes first).
class RigProbe : public engine::Component {
    TOLM_CLASS(RigProbe, engine::Component)
public:
    // Set this before the first physics step: PhysicsStep dereferences it without a check.
    engine::Ref<engine::Transform> rig;
    std::vector<Vector3> positions;

protected:
    void PhysicsStep() override { positions.push_back(rig->Position()); }
};
TOLM_REFLECT(RigProbe, "test.RigProbe") {}

class FollowersTest : public tolm::testing::TestWorld {};

TEST_F(FollowersTest, RigCoversLerpTimesStepOfTheRemainingDistanceEachPhysicsStep) {
    struct Case {
        float lerpValue;
        float fraction;  // of the remaining distance covered per 0.02 s step
    };
    // The fraction is lerpValue times the 0.02 s step, held between 0 and 1: 0.2 * 0.02 = 0.004,
    // 60 * 0.02 = 1.2 becomes 1, and -3 becomes 0, so a large value cannot overshoot and a
    // negative one cannot drive the rig away.
    for (const Case c : {Case{0.2f, 0.004f}, Case{60, 1}, Case{500, 1}, Case{0, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.lerpValue);
        engine::SceneObject& target = Make("Target");
        target.GetTransform().Position({0, 100, 0.5f});
        engine::SceneObject& rigObject = Make("Rig");
        rigObject.GetTransform().Position({0, 0, -10});
        // A tilt that differs from the target's, so a rig that copied rotation as well as position
        // would be caught below.
        rigObject.GetTransform().EulerAngles({10, 0, 0});
        auto* rig = rigObject.Add<CameraSystem>();
        rig->target = &target.GetTransform();
        rig->lerpValue = c.lerpValue;
        auto* probe = Make("Probe").Add<RigProbe>();
        probe->rig = &rigObject.GetTransform();

        // Ten frames at 60 a second last about 0.167 s, enough for several 0.02 s steps. The size
        // check below keeps the loop from passing without having compared anything.
        Frames(10);
        ASSERT_EQ(engine::Time::FixedDeltaTime(), 0.02f);
        ASSERT_GE(probe->positions.size(), 3u);
        // The first sample is already one step in and serves only as the baseline. Each later
        // sample is checked against the one before it, so it does not matter where in a frame the
        // first step fell.
        Vector3 before = probe->positions[0];
        for (std::size_t i = 1; i < probe->positions.size(); ++i) {
            const Vector3 after = probe->positions[i];
            const Vector3 expected = before + (target.GetTransform().Position() - before) * c.fraction;
            EXPECT_NEAR(after.x, expected.x, 1e-4f);
            EXPECT_NEAR(after.y, expected.y, 1e-4f);
            EXPECT_NEAR(after.z, expected.z, 1e-4f);
            before = after;
        }
        EXPECT_NEAR(rigObject.GetTransform().EulerAngles().x, 10, 1e-3f) << "the rotation never changes";
        // Each case needs a world of its own, since the rig is a singleton. The references taken
        // above belong to the old world and must not be used after this.
        RebuildWorld();
    }
}

TEST_F(FollowersTest, InitPutsTheRigExactlyOnTheTarget) {
    engine::SceneObject& target = Make("Target");
    // All three numbers are exact in binary floating point, which lets the test compare positions
    // with EXPECT_EQ.
    target.GetTransform().Position({1.25f, 37.5f, 0.5f});
    auto* rig = Make("Rig").Add<CameraSystem>();
    rig->target = &target.GetTransform();
    // No frame runs before the checks, so the position can only come from Init itself and not from
    // the easing.
    rig->Init();
    EXPECT_EQ(rig->HostTransform().Position(), target.GetTransform().Position());
    EXPECT_EQ(CameraSystem::Instance(), rig);
}

TEST_F(FollowersTest, FollowPlayerXTakesOnlyTheTargetsWorldX) {
    engine::SceneObject& parent = Make("Parent");
    parent.GetTransform().Position({5, 0, 0});
    engine::SceneObject& target = Make("Target", &parent);
    // Under a parent at x = 5 the local -2 is a world x of 3. A follower that read the local
    // position would end at -2, and one that copied y or z would bring in 40 or 9.
    target.GetTransform().LocalPosition({-2, 40, 9});
    engine::SceneObject& wall = Make("Wall");
    wall.GetTransform().Position({0, 1, 2});
    wall.Add<FollowPlayerX>()->target = &target.GetTransform();
    Frames(1);
    EXPECT_EQ(wall.GetTransform().Position(), Vector3(3, 1, 2));
}

TEST_F(FollowersTest, ABlobShadowSitsOnTheWallBehindItsTargetEveryFrame) {
    engine::SceneObject& target = Make("Target");
    target.GetTransform().Position({1, 2, 0.5f});
    engine::SceneObject& blob = Make("Blob");
    BlobShadow* shadow = blob.Add<BlobShadow>();
    shadow->target = &target.GetTransform();
    shadow->offset = {0.25f, -0.5f};
    shadow->wallZ = 1.9f;
    // The second position changes x, y and z, so placing the shadow once is not enough. From (-3,
    // 40, 0.2) it must go to (-2.75, 39.5, 1.9): the offset is added to x and y, while z comes
    // from wallZ whatever the target's depth.
    for (const Vector3 at : {Vector3(1, 2, 0.5f), Vector3(-3, 40, 0.2f)}) {
        target.GetTransform().Position(at);
        Frames(1);
        EXPECT_EQ(blob.GetTransform().Position(), Vector3(at.x + 0.25f, at.y - 0.5f, 1.9f));
    }
}

TEST_F(FollowersTest, ScrollMaterialScrollsOnlyItsRenderersOwnCopy) {
    auto& shared = World().CreateAsset<engine::Material>("Shared");
    engine::SceneObject& scrolling = Make("Scrolling");
    auto* scrolled = scrolling.Add<engine::Renderer>();
    // Both renderers start from the same material, so a scroll written to the shared asset would
    // show on the other one too.
    scrolled->material = &shared;
    auto* scroll = scrolling.Add<ScrollMaterial>();
    scroll->scrollSpeed = {0.5f, -2};
    auto* other = Make("Other").Add<engine::Renderer>();
    other->material = &shared;

    Frames(30);
    const float time = engine::Time::GameTime();
    // Guards the checks below: with hardly any time on the clock, an offset that had not moved
    // would pass as well.
    ASSERT_GT(time, 0.4f);
    ASSERT_TRUE(scrolled->HasOwnMaterial());
    const engine::Vector2 offset = scrolled->OwnMaterial().TextureOffset(engine::Material::kBaseMap);
    // The offset is speed times game time, with no wrapping into 0 to 1: at 0.5 s it would be
    // (0.25, -1).
    EXPECT_NEAR(offset.x, 0.5f * time, 1e-5f);
    EXPECT_NEAR(offset.y, -2 * time, 1e-5f);
    EXPECT_EQ(shared.TextureOffset(engine::Material::kBaseMap), engine::Vector2(0, 0));
    EXPECT_FALSE(other->HasOwnMaterial());
    EXPECT_EQ(scroll->Renderer(), scrolled);
}

TEST_F(FollowersTest, SetLossyScaleHoldsTheChosenWorldAxes) {
    struct Case {
        const char* what;
        Vector3 parentScale;  // zero: no parent
        bool x, y, z;
        Vector3 targets;
        Vector3 localScale;
    };
    // A held axis gets its target divided by the parent's scale: under {2, 4, 0.5}, targets {1, 2,
    // 3} give {1/2, 2/4, 3/0.5} = {0.5, 0.5, 6}. A free axis keeps its starting local scale of 1.5
    // or 1.
    const Case cases[] = {
            {"all flags false changes nothing", {2, 2, 2}, false, false, false, {7, 7, 7}, {1.5f, 1, 1}},
            {"y under a parent of 2 gets 0.5; x and z free", {2, 2, 2}, false, true, false, {1, 1, 1}, {1.5f, 0.5f, 1}},
            {"each axis its own target", {2, 4, 0.5f}, true, true, true, {1, 2, 3}, {0.5f, 0.5f, 6}},
            {"no parent: the target itself", {0, 0, 0}, true, false, true, {3, 9, 5}, {3, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject* parent = nullptr;
        if (c.parentScale != Vector3::zero) {
            parent = &Make("Parent");
            parent->GetTransform().LocalScale(c.parentScale);
        }
        engine::SceneObject& o = Make("Held", parent);
        o.GetTransform().LocalScale({1.5f, 1, 1});
        auto* s = o.Add<SetLossyScale>();
        s->scaleX = c.x;
        s->scaleY = c.y;
        s->scaleZ = c.z;
        s->targetX = c.targets.x;
        s->targetY = c.targets.y;
        s->targetZ = c.targets.z;
        // Three frames rather than one, so a result that built on the previous frame's scale would
        // drift away from the expected value.
        Frames(3);
        const Vector3 local = o.GetTransform().LocalScale();
        EXPECT_NEAR(local.x, c.localScale.x, 1e-5f);
        EXPECT_NEAR(local.y, c.localScale.y, 1e-5f);
        EXPECT_NEAR(local.z, c.localScale.z, 1e-5f);
        // Only the scene's roots are searched; a helper left under another object would not be
        // noticed here.
        for (const engine::SceneObject* root : TestScene().Roots())
            EXPECT_NE(root->Name(), "helper") << "the helper is gone after its frame";
        RebuildWorld();
    }
}

}  // namespace

namespace {

class CameraFramingTest : public tolm::testing::TestWorld {
protected:
    CameraFramingTest() {
        rig = Make("Rig").Add<CameraSystem>();
        rig->target = &target.GetTransform();
        // With the 0.02 s physics step this closes 5 * 0.02 = a tenth of the remaining distance
        // per step. The waits and margins in the tests below rest on that rate.
        rig->lerpValue = 5;
    }
    // This initializer runs before the constructor's body, which is why the body can already hand
    // the target to the rig.
    engine::SceneObject& target = Make("Target");
    CameraSystem* rig = nullptr;
};

TEST_F(CameraFramingTest, TheRigsXStaysInItsRangeForEveryPositionOfTheTarget) {
    rig->clampX = true;
    rig->xRange = {-0.5f, 0.5f};
    // In steps of 0.75 only x = 0 lies inside the range, so nearly every pass asks the rig to go
    // further than it may.
    for (float x = -12; x <= 12; x += 0.75f) {
        SCOPED_TRACE(x);
        target.GetTransform().Position({x, x * 3, 0.5f});
        rig->Init();
        EXPECT_GE(rig->HostTransform().Position().x, -0.5f);
        EXPECT_LE(rig->HostTransform().Position().x, 0.5f);
        for (int i = 0; i < 6; ++i) {
            // Even i puts the target at x and odd i at -x, so for x = 12 it jumps between 12 and
            // -12 and pulls the rig towards both limits in turn.
            target.GetTransform().Position({-x * (i % 2 ? 1 : -1), x * 3 + i, 0.5f});
            Frames(5);
            EXPECT_GE(rig->HostTransform().Position().x, -0.5f);
            EXPECT_LE(rig->HostTransform().Position().x, 0.5f);
        }
    }
}

TEST_F(CameraFramingTest, AClimbIsLedUpwardsAndTheTargetStaysInsideItsBand) {
    // At the first climb's speed of 4 the rig trails by about 4 / 5 = 0.8. With the offset of 0.2
    // it would end 0.6 below the target, so passing the 0.3 check takes about 0.9 of lead, which
    // the cap of 1.5 leaves room for.
    rig->lookAheadSeconds = 0.25f;
    rig->maxLookAhead = 1.5f;
    rig->useTargetBand = true;
    rig->targetBand = {-0.8f, 1.0f};
    rig->offset = {0, 0.2f, 0};
    rig->Init();
    EXPECT_EQ(rig->HostTransform().Position(), Vector3(0, 0.2f, 0)) << "Init: the goal, no lead";
    // Shared by all the climbs: each starts where the last one ended, going 12 up, 80 up, 12 down
    // and then nowhere.
    float y = 0;
    // Climb at `speed` units a second for `seconds`; every frame the target's
    // height above the rig stays inside the band. Returns the rig's height
    // above the target at the end.
    auto climb = [&](float speed, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            y += speed / 60;
            target.GetTransform().Position({0, y, 0});
            Frames(1);
            const float above = y - rig->HostTransform().Position().y;
            EXPECT_GE(above, -0.8f - 1e-4f);
            EXPECT_LE(above, 1.0f + 1e-4f);
        }
        // The sign is the opposite of `above`: positive means the rig is higher than the target.
        // That is why the fall, which holds the target at the band's lower edge of -0.8, returns
        // 0.8.
        return rig->HostTransform().Position().y - y;
    };
    // A steady climb the rig can keep up with: the view runs ahead of the
    // offset (without the lead it would trail by about speed / lerpValue).
    EXPECT_GT(climb(4, 3), 0.3f);
    // Far faster than the follow: the band keeps the target on screen.
    climb(40, 2);
    // A fall is never led downwards: the rig trails it at the band's edge.
    EXPECT_NEAR(climb(-4, 3), 0.8f, 1e-3f);
    // Held still, the rig settles on the goal: the offset, no lead.
    climb(0, 4);
    // Four seconds at a tenth per step leave practically nothing of the distance, so the tolerance
    // is ample once the lead has gone.
    EXPECT_NEAR(rig->HostTransform().Position().y, y + 0.2f, 1e-2f);
}

TEST_F(CameraFramingTest, HoldFollowsAFixedPointUntilInitAndAShakeFadesOnItsCamera) {
    engine::SceneObject& camera = Make("Camera", &rig->Host());
    camera.GetTransform().LocalPosition({0, 1.8f, -16});
    rig->shakeTarget = &camera.GetTransform();
    target.GetTransform().Position({0, 10, 0});
    rig->Init();
    rig->Hold({1, 4, 0});
    // Moved after Hold, so a rig still following its target would head for 30 instead of 4.
    target.GetTransform().Position({0, 30, 0});
    Seconds(5);
    EXPECT_NEAR(rig->HostTransform().Position().y, 4, 1e-2f);
    // Init both ends the hold and snaps: the rig is at 30 at once, without a frame of easing from
    // 4.
    rig->Init();
    EXPECT_FALSE(rig->Holding());
    EXPECT_EQ(rig->HostTransform().Position(), Vector3(0, 30, 0));

    rig->Shake(0.3f, 0.5f);
    EXPECT_FLOAT_EQ(rig->ShakeAmplitude(), 0.3f);
    rig->Shake(0.1f, 2);  // a smaller one does not cut the running shake
    EXPECT_FLOAT_EQ(rig->ShakeAmplitude(), 0.3f);
    float most = 0;
    // Six frames are 0.1 s, well inside the 0.5 s shake. The largest offset is kept because a
    // single frame may happen to fall near zero.
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        // Measured from the camera's rest position under the rig, so the rig's own movement does
        // not count as shake.
        const Vector3 d = camera.GetTransform().LocalPosition() - Vector3(0, 1.8f, -16);
        most = std::max(most, std::max(std::abs(d.x), std::abs(d.y)));
        EXPECT_LE(std::abs(d.x), 0.3f);
        EXPECT_LE(std::abs(d.y), 0.3f);
        EXPECT_EQ(d.z, 0);
    }
    EXPECT_GT(most, 0.05f) << "the camera moved";
    // Together with the six frames this makes 0.6 s, past the first shake's 0.5 s. Had the second
    // call replaced the duration, its 2 s would still be running.
    Seconds(0.5);
    EXPECT_EQ(rig->ShakeAmplitude(), 0);
    EXPECT_EQ(camera.GetTransform().LocalPosition(), Vector3(0, 1.8f, -16)) << "back at rest";
}

}  // namespace
