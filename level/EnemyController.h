#pragma once
// EnemyController: a flying humanoid that chases the player and hits it.
//
// Alive: every physics step it flies straight at the player's main body at
// moveSpeed in the play plane, its up axis along the way; a body found off
// the plane is put back on it first, so that a shot (which runs in the
// plane) aimed at a live enemy can always reach it. A collision with
// the player (alive, no hit pending) raises OnAttack and, attackDelay
// seconds of unscaled time later, hits the player along the line from the
// enemy to the main body. Killed: optionally counted by the game controller,
// then the ragdoll is released under the enemy's parent (removed 5 s of
// unscaled time later), the death effect plays and the enemy's object is
// destroyed at the end of the frame.
//
// While alive, the ragdoll's bones are only posed by the animation: their
// rigid bodies, colliders and joints are switched off from creation and
// switched on at death, each bone falling from its animated pose with no
// velocity and the turn rate the animation gave it over the last step, its
// joints at rest in the rig's own pose (as made).
//
// Its object carries a rigid body (Body()). Main thread only.

#include <cstdint>
#include <vector>

#include "engine/anim/AnimationDriver.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"

class PlayerController;

enum class EnemyState : std::int32_t { Alive = 0, Dead = 1 };
TOLM_ENUM(EnemyState)

class EnemyController : public engine::Component {
    TOLM_CLASS(EnemyController, engine::Component)
public:
    // Drives the skeleton while alive; switched off at death.
    engine::Ref<engine::AnimationDriver> animationDriver;
    // Root of the ragdoll's bones, a child of the enemy while alive.
    engine::Ref<engine::Transform> ragdollParent;
    EnemyState state = EnemyState::Alive;
    // Units per second; content refuses negative values (0 hovers).
    float moveSpeed = 1;
    // Seconds (unscaled) from touching the player to the damage.
    float attackDelay = 0.5f;
    // Health taken per hit.
    int damage = 10;
    // Layer (0–31) given to every part of the enemy at death.
    int deadLayer = 0;
    engine::Ref<engine::Renderer> skin;
    engine::Ref<engine::Material> deadMaterial;
    // Spawned at death when set, destroyed after its configured duration.
    engine::Ref<engine::ParticleEffect> deathFXTemplate;

    // Raised when an attack starts (before the delayed hit).
    engine::Event<> OnAttack;

    // Sets the target; the spawner calls it right after spawning.
    void Init(PlayerController* player);
    // Kills the enemy. `direction` (the shot's) does not change the death;
    // countKill makes it a counted kill (game controller, medium haptic).
    // Does not look at state: a second call repeats the whole sequence.
    void Killed(engine::Vector2 direction, bool countKill);
    // The enemy's own rigid body, looked up on first use and cached.
    engine::RigidBody* Body();

    PlayerController* Player() const;
    // The pending delayed hit (inactive when none).
    const engine::TweenHandle& HittingTween() const { return hittingTween; }

protected:
    void OnCreate() override;
    void PhysicsStep() override;
    void OnCollisionBegin(const engine::Collision& collision) override;

private:
    std::vector<engine::Ref<engine::Transform>> transforms;
    std::vector<engine::Ref<engine::RigidBody>> bodyParts;
    // The ragdoll's rigid bodies, colliders and joints this enemy switched off.
    std::vector<engine::Ref<engine::Component>> ragdollPhysics;
    // Per body part: its local pose at creation (the joints' rest pose), and
    // its world rotation at the last two physics steps (oldest first).
    struct BonePose {
        engine::Vector3 restPosition;
        engine::Quaternion restRotation;
        engine::Quaternion turns[2];
        int steps = 0;
    };
    std::vector<BonePose> bonePoses;
    engine::Ref<PlayerController> player;
    engine::Ref<engine::RigidBody> body;
    engine::TweenHandle hittingTween;

    void Move();
    void NoteBoneTurns();
    void ReleaseRagdoll();
};
