// Enemies: flying at the player, the delayed hit, and death with its
// ragdoll, effect and (optionally) counted kill.

#include <cmath>
#include <gtest/gtest.h>

#include "engine/anim/AnimationDriver.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/services/Haptics.h"
#include "level/GetBonesFromRig.h"
#include "tests/level/LevelFixture.h"

namespace level_test {
namespace {

// Turns its object a degree about z every physics step, as an animation would.
class Turner : public engine::Component {
    TOLM_CLASS(Turner, engine::Component)
protected:
    // Multiplying on the right turns about the object's own z axis. One degree per physics step
    // gives a known turning rate, which the ragdoll test below compares with the head's angular
    // velocity at death.
    void PhysicsStep() override {
        HostTransform().LocalRotation(HostTransform().LocalRotation() *
                                      engine::Quaternion::AngleAxis(1, engine::Vector3::forward));
    }
};
TOLM_REFLECT(Turner, "test.Turner") {}

// Counts the matching requests the current haptics service holds, each comparison adding 0 or 1.
// The kill test expects 1 in its first round and 0 in its second, so requests must not carry over
// from one rebuilt world to the next.
int MediumImpacts() {
    int n = 0;
    for (const auto& r : engine::services::Haptics::Current().Requests())
        n += r.kind == engine::services::HapticKind::MediumImpact;
    return n;
}

// From (30, 40) to the player at the origin is 50 units, so the direction is (-30/50, -40/50) =
// (-0.6, -0.8). The velocity must be that times the speed, with the z distance left out of the
// length.
TEST_F(LevelTest, AnEnemyFliesStraightAtThePlayersBodyInThePlaneFacingIt) {
    // Speed 0 is included to show that the facing does not depend on the enemy moving.
    for (float speed : {1.0f, 3.0f, 0.0f}) {
        SCOPED_TRACE(speed);
        RebuildWorld();
        PlayerController& player = Player({0, 0, 0.5f});
        EnemyController& tmpl = EnemyTemplate();
        tmpl.moveSpeed = speed;
        EnemyController* enemy = engine::Spawn(tmpl, nullptr, engine::Vector3{30, 40, 2});
        enemy->Init(&player);
        Frames(2);
        engine::Vector3 v = enemy->Body()->Velocity();
        EXPECT_NEAR(v.x, -0.6f * speed, 1e-3f);
        EXPECT_NEAR(v.y, -0.8f * speed, 1e-3f);
        // Compared exactly: any drift in z would carry the enemy off the play plane.
        EXPECT_EQ(v.z, 0);
        // Spawned off the play plane (z = 2), it was put back on it.
        EXPECT_FLOAT_EQ(enemy->HostTransform().Position().z, PlayerController::kPlayPlaneZ);
        // The enemy faces with its up axis, so Up must equal the unit direction to the player at
        // each of the speeds, including 0.
        engine::Vector3 up = enemy->HostTransform().Up();
        EXPECT_NEAR(up.x, -0.6f, 1e-3f);
        EXPECT_NEAR(up.y, -0.8f, 1e-3f);
    }
}

// Two inputs that could turn into NaN: a direction of length zero, which cannot be normalized, and
// a speed that is itself NaN. Both must end as a velocity of exactly 0, since a NaN would also
// fail these comparisons.
TEST_F(LevelTest, AnEnemyOnTopOfThePlayerOrWithAZeroOrNonFiniteSpeedGetsAFiniteVelocity) {
    PlayerController& player = Player({0, 0, 0.5f});
    EnemyController& tmpl = EnemyTemplate();
    EnemyController* still = engine::Spawn(tmpl, nullptr, engine::Vector3{0, 0, 3});  // same x, y
    still->Init(&player);
    // Brought into the plane it sits inside the player's body: on a layer
    // that does not touch the player's, so that no contact pushes it.
    still->Host().Layer(9);
    engine::PhysicsWorld::Of(World()).LayersCollide(0, 9, false);
    EnemyController* odd = engine::Spawn(tmpl, nullptr, engine::Vector3{5, 0, 0.5f});
    odd->Init(&player);
    // Set on the instance after spawning, so the other enemy keeps the template's speed and tests
    // the zero distance alone.
    odd->moveSpeed = std::nanf("");
    Frames(3);
    for (EnemyController* e : {still, odd}) {
        engine::Vector3 v = e->Body()->Velocity();
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
    }
}

// An enemy 3 units right of the player, flying at it at 10 units/s, touches
// the player's body after about 0.2 s.
TEST_F(LevelTest, TouchingThePlayerAttacksOnceAndHitsAfterTheDelay) {
    PlayerController& player = Player({0, 0, 0.5f});
    // Without an invulnerability window, a missing or doubled hit shows directly in the health.
    player.invincibilityDutation = 0;
    Game(&player);
    EnemyController& tmpl = EnemyTemplate();
    tmpl.moveSpeed = 10;
    tmpl.attackDelay = 0.5f;
    tmpl.damage = 7;
    EnemyController* enemy = engine::Spawn(tmpl, nullptr, engine::Vector3{3, 0, 0.5f});
    enemy->Init(&player);
    int attacks = 0;
    float attackTime = -1;
    enemy->OnAttack.Add([&] {
        ++attacks;
        attackTime = engine::Time::UnscaledTime();
    });
    while (attacks == 0 && engine::Time::UnscaledTime() < 2) Frames(1);
    // The loop above also ends after 2 seconds without contact, so this tells a touch from a
    // timeout before attackTime is relied on.
    ASSERT_EQ(attacks, 1);
    EXPECT_TRUE(enemy->HittingTween().IsActive());
    // 0.45 s after the attack is still short of the 0.5 s delay, so health stays at 100. The next
    // 0.1 s passes it, and one hit of 7 leaves 93.
    Seconds(0.45);
    EXPECT_EQ(player.health.Value(), 100);
    Seconds(0.1);
    EXPECT_EQ(player.health.Value(), 93);
    EXPECT_GE(engine::Time::UnscaledTime() - attackTime, 0.5f);
    // Pressing on against the body is one contact: no second attack.
    Seconds(1.5);
    EXPECT_EQ(attacks, 1);
    EXPECT_EQ(player.health.Value(), 93);
}

TEST_F(LevelTest, TwoEnemiesTouchingTheInvulnerablePlayerCloseTogetherHurtItOnce) {
    PlayerController& player = Player({0, 0, 0.5f});
    player.invincibilityDutation = 1;
    Game(&player);
    // The window is 1 s, so waiting 1.1 s keeps the first hit from being swallowed by it.
    Seconds(1.1);  // past the window measured from the start of time
    EnemyController& tmpl = EnemyTemplate();
    tmpl.moveSpeed = 10;
    // 1 unit apart at 10 units/s: contacts about 0.1 s apart.
    int attacks = 0;
    // The enemies come from opposite sides, so neither blocks the other's way to the player.
    for (float x : {3.0f, -4.0f}) {
        EnemyController* enemy = engine::Spawn(tmpl, nullptr, engine::Vector3{x, 0, 0.5f});
        enemy->Init(&player);
        (void)enemy->OnAttack.Add([&] { ++attacks; });
    }
    Seconds(1.2);
    // Both enemies do attack; it is the second hit that is ignored. The hits land about 0.1 s
    // apart, well inside the 1 s window, so health drops once, from 100 to 90.
    EXPECT_EQ(attacks, 2);
    EXPECT_EQ(player.health.Value(), 90);
}

// With a live player the enemy attacks and is killed at once, so the pending hit must be dropped.
// With a dead player the contact must not start an attack at all.
TEST_F(LevelTest, NoDamageFromAnEnemyKilledWithinTheDelayNorAnAttackOnADeadPlayer) {
    for (bool playerDead : {false, true}) {
        SCOPED_TRACE(playerDead);
        RebuildWorld();
        EnemySpawner::ResetPlayer();
        PlayerController& player = Player({0, 0, 0.5f});
        player.invincibilityDutation = 0;
        if (playerDead) player.state = PlayerState::Dead;
        Game(&player);
        EnemyController& tmpl = EnemyTemplate();
        tmpl.moveSpeed = 10;
        EnemyController* enemy = engine::Spawn(tmpl, nullptr, engine::Vector3{3, 0, 0.5f});
        enemy->Init(&player);
        int attacks = 0;
        enemy->OnAttack.Add([&] { ++attacks; });
        engine::Ref<EnemyController> ref(enemy);
        // Bounded by frames because the dead-player round never sees an attack and runs through
        // all 120.
        for (int f = 0; f < 120 && attacks == 0; ++f) Frames(1);
        if (!playerDead) {
            ASSERT_EQ(attacks, 1);
            ref->Killed({}, false);
        } else {
            EXPECT_EQ(attacks, 0);
        }
        // Long enough for a hit that had wrongly stayed pending to land before health is read.
        Seconds(1.5);
        EXPECT_EQ(player.health.Value(), 100);
    }
}

TEST_F(LevelTest, AKilledEnemyReleasesItsRagdollForFiveSecondsAndGoes) {
    for (bool countKill : {true, false}) {
        SCOPED_TRACE(countKill);
        RebuildWorld();
        EnemySpawner::ResetPlayer();
        PlayerController& player = Player({0, 0, 0.5f});
        GameController& game = Game(&player);
        engine::SceneObject& chunk = Make("Chunk");

        // Everything the death needs is set on the template before Spawn, so that the spawned
        // enemy comes with it. Later checks read the instance's own skin, driver and ragdoll.
        EnemyController& tmpl = EnemyTemplate();
        tmpl.deadLayer = 9;
        auto* skin = tmpl.Host().Add<engine::Renderer>();
        tmpl.skin = skin;
        tmpl.deadMaterial = &World().CreateAsset<engine::Material>("Dead");
        tmpl.animationDriver = tmpl.Host().Add<engine::AnimationDriver>();
        engine::SceneObject& fxTemplate = World().CreateTemplate("DeathFX");
        auto* fx = fxTemplate.Add<engine::ParticleEffect>();
        fx->duration = 2;
        tmpl.deathFXTemplate = fx;

        // Spawned under a chunk so that the test can see where the ragdoll goes: it must move to
        // the enemy's parent, not to the top of the scene.
        EnemyController* enemy = engine::Spawn(tmpl, &chunk, engine::Vector3{4, 0, 0.5f});
        enemy->Init(&player);
        Frames(3);  // flying: the ragdoll bones move with it, kinematic
        // A Ref compares equal to nullptr once its object is gone, which a raw pointer cannot
        // show. The ragdoll and bones are held the same way because they outlive the enemy.
        engine::Ref<EnemyController> ref(enemy);
        engine::Ref<engine::Transform> ragdoll = enemy->ragdollParent;
        std::vector<engine::Ref<engine::RigidBody>> bones;
        // Gathered before the kill, while the ragdoll still hangs under the enemy, so the same
        // bodies can be checked after it has moved.
        for (engine::RigidBody* b : ragdoll->Host().GetAllInChildren<engine::RigidBody>()) bones.emplace_back(b);
        ASSERT_EQ(bones.size(), 2u);
        engine::Vector3 before = ragdoll->Position();

        enemy->Killed({1, 0}, countKill);
        // The flag decides the kill count and the haptic together; the checks after these two hold
        // for both values.
        EXPECT_EQ(game.killCount, countKill ? 1 : 0);
        EXPECT_EQ(MediumImpacts(), countKill ? 1 : 0);
        EXPECT_EQ(enemy->state, EnemyState::Dead);
        EXPECT_EQ(enemy->skin->material.Get(), enemy->deadMaterial.Get());
        EXPECT_FALSE(enemy->animationDriver->Enabled());
        EXPECT_EQ(enemy->Host().Layer(), 9);
        EXPECT_EQ(ragdoll->Parent(), &chunk.GetTransform());
        EXPECT_NEAR(ragdoll->Position().x, before.x, 1e-5f);  // world pose kept
        for (const auto& bone : bones) {
            EXPECT_EQ(bone->Host().Layer(), 9);
            EXPECT_FALSE(bone->isKinematic);
            // The bones start still in x, although the enemy was flying towards -x and Killed was
            // given {1, 0}.
            EXPECT_EQ(bone->Velocity().x, 0);
        }
        std::vector<engine::ParticleEffect*> effects = World().FindAll<engine::ParticleEffect>();
        // One effect means the spawned copy alone: the template made above is not found by
        // FindAll.
        ASSERT_EQ(effects.size(), 1u);
        // The tolerance allows for the distance flown from x = 4 during the three frames.
        EXPECT_NEAR(effects[0]->HostTransform().Position().x, 4, 0.5f);

        Frames(1);
        EXPECT_EQ(ref, nullptr);  // the enemy's own object went at the end of the frame
        ASSERT_NE(ragdoll, nullptr);
        // Just past the effect's duration of 2 s, so it must have removed itself by now.
        Seconds(2.1);
        EXPECT_TRUE(World().FindAll<engine::ParticleEffect>().empty());
        // 2.1 + 2.7 = 4.8 s plus one frame is still under five seconds, so the ragdoll is there.
        // Another 0.3 s makes 5.1 s, and it must be gone.
        Seconds(2.7);
        EXPECT_NE(ragdoll, nullptr);
        Seconds(0.3);
        EXPECT_EQ(ragdoll, nullptr);
    }
}

// A live enemy's bones are out of the physics world; at death they join it
// where the animation left them, still, turning as it turned them, their
// joint connected.
TEST_F(LevelTest, ALiveEnemysBonesJoinThePhysicsWorldOnlyAtDeath) {
    PlayerController& player = Player({0, 0, 0.5f});
    Game(&player);
    EnemyController& tmpl = EnemyTemplate();
    tmpl.deadLayer = 9;
    // The rig is edited on the template, so colliders, joint and Turner reach the enemy through
    // Spawn. Child 0 serves as the pelvis and child 1 as the head, and the same indices find the
    // instance's bones below.
    engine::Transform& rig = *tmpl.ragdollParent;
    engine::SceneObject& pelvis = rig.Children()[0]->Host();
    engine::SceneObject& head = rig.Children()[1]->Host();
    head.GetTransform().LocalPosition({0, 0.6f, 0});
    pelvis.Add<engine::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    head.Add<engine::SphereCollider>()->radius = 0.15f;
    auto* neck = head.Add<engine::CharacterJoint>();
    // Points at the template's pelvis. After spawning, the joint is looked up on the enemy's own
    // head and checked there.
    neck->otherBody = pelvis.Get<engine::RigidBody>();
    neck->anchor = {0, -0.2f, 0};
    head.Add<Turner>();

    EnemyController* enemy = engine::Spawn(tmpl, nullptr, engine::Vector3{4, 0, 0.5f});
    enemy->Init(&player);
    // Gives the Turner steps to run before the kill, as the head's turning rate has to come from
    // motion that already happened.
    Frames(6);
    engine::Ref<engine::RigidBody> pelvisBody = enemy->ragdollParent->Children()[0]->Host().Get<engine::RigidBody>();
    engine::Ref<engine::RigidBody> headBody = enemy->ragdollParent->Children()[1]->Host().Get<engine::RigidBody>();
    engine::Ref<engine::CharacterJoint> joint = headBody->Host().Get<engine::CharacterJoint>();
    ASSERT_TRUE(pelvisBody && headBody && joint);
    // The enemy's main body is simulated while it lives; the bones and their joint are not.
    EXPECT_TRUE(enemy->Body()->InWorld());
    EXPECT_FALSE(pelvisBody->InWorld());
    EXPECT_FALSE(headBody->InWorld());
    EXPECT_FALSE(joint->Connected());
    // The bones are no part of the enemy's own shape either.
    EXPECT_EQ(engine::PhysicsWorld::Current().CastRay({4.6f, 0.6f, -5}, engine::Vector3::forward, 10), std::nullopt);

    // No frame runs between here and the checks, so the angular velocity read below must come from
    // the turning before this point.
    headBody->Host().Get<Turner>()->Enabled(false);
    // The pose is taken right before the kill, so the last two checks can show that joining the
    // physics world did not move or turn the head.
    const engine::Vector3 headAt = headBody->HostTransform().Position();
    const engine::Quaternion headTurn = headBody->HostTransform().Rotation();
    enemy->Killed({}, false);
    EXPECT_TRUE(pelvisBody->InWorld());
    EXPECT_TRUE(headBody->InWorld());
    EXPECT_TRUE(joint->Connected());
    EXPECT_FALSE(headBody->isKinematic);
    EXPECT_EQ(headBody->Host().Layer(), 9);
    // The flight's speed is not passed on to the bones; the turning is. The pelvis has no Turner,
    // so its angular velocity is zero too.
    EXPECT_EQ(headBody->Velocity(), engine::Vector3::zero);
    EXPECT_EQ(pelvisBody->AngularVelocity(), engine::Vector3::zero);
    // One degree per step, in radians per second. With a step of 0.02 s, for example, this is
    // 0.01745 / 0.02, or about 0.87.
    const float perStep = engine::kDeg2Rad / static_cast<float>(World().GetClock().fixedDelta);
    EXPECT_NEAR(headBody->AngularVelocity().z, perStep, perStep * 0.01f);
    EXPECT_NEAR(headBody->AngularVelocity().x, 0, 1e-3f);
    EXPECT_LT((headBody->HostTransform().Position() - headAt).Magnitude(), 1e-5f);
    EXPECT_TRUE(engine::Approximately(headBody->HostTransform().Rotation(), headTurn, 1e-5f));
}

// Map entries are slash-separated paths that start below the driver's object, so "Hips/Spine" is
// the rig's child Hips and then its child Spine. The rig's own name is not part of the path.
TEST_F(LevelTest, BonesAreNamedFromTheHumanoidMap) {
    engine::SceneObject& rig = Make("Rig");
    engine::SceneObject& hips = Make("Hips", &rig);
    engine::SceneObject& spine = Make("Spine", &hips);
    engine::SceneObject& head = Make("Head", &spine);
    auto* driver = rig.Add<engine::AnimationDriver>();
    driver->humanBones = {{engine::HumanBone::Hips, "Hips"},
                          {engine::HumanBone::Spine, "Hips/Spine"},
                          {engine::HumanBone::Head, "Hips/Spine/Head"}};
    auto* bones = rig.Add<GetBonesFromRig>();
    // Called directly, with no frame run, so the hierarchy and the map must be complete by this
    // point. It also picks up the driver on the same object, which Anim then returns.
    bones->ParseBones();
    EXPECT_EQ(bones->Anim(), driver);
    EXPECT_EQ(bones->pelvis.Get(), &hips.GetTransform());
    EXPECT_EQ(bones->middleSpine.Get(), &spine.GetTransform());
    EXPECT_EQ(bones->head.Get(), &head.GetTransform());
    EXPECT_EQ(bones->leftFoot, nullptr);  // not in the map
}

}  // namespace
}  // namespace level_test
