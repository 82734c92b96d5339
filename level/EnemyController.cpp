/*
 * Steers a flying enemy at its target, schedules its delayed hits and turns it into a falling
 * ragdoll when killed. OnCreate gathers the lists that the rest relies on: the parts to relayer at
 * death, the ragdoll's bodies with a pose record for each, and the physics components it switched
 * off. Each physics step then moves the enemy and notes how its bones have turned. Killed is the
 * way out: it detaches the ragdoll, has ReleaseRagdoll consume those records, and destroys the
 * enemy's own object.
 */
#include "level/EnemyController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/content/FieldCheck.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Haptics.h"
#include "game/GameAudio.h"
#include "game/GameController.h"
#include "player/PlayerController.h"

TOLM_REFLECT_ENUM(EnemyState, "EnemyState") { e.Value("Alive", EnemyState::Alive).Value("Dead", EnemyState::Dead); }

TOLM_REFLECT(EnemyController, "EnemyController") {
    t.Field<&EnemyController::animationDriver>("animationDriver");
    t.Field<&EnemyController::ragdollParent>("ragdollParent");
    t.Field<&EnemyController::state>("state");
    t.Field<&EnemyController::moveSpeed>("moveSpeed").Tag(engine::MustBeNonNegative());
    t.Field<&EnemyController::attackDelay>("attackDelay").Tag(engine::MustBeNonNegative());
    t.Field<&EnemyController::damage>("damage");
    t.Field<&EnemyController::deadLayer>("deadLayer").Tag(engine::MustBeNonNegative());
    t.Field<&EnemyController::skin>("skin");
    t.Field<&EnemyController::deadMaterial>("deadMaterial");
    t.Field<&EnemyController::deathFXTemplate>("deathFXTemplate");
}

namespace {

// The (x, y) direction from `from` to `to` as a unit vector with z = 0;
// zero when the two points coincide in the plane.
engine::Vector3 PlanarDirection(const engine::Vector3& from, const engine::Vector3& to) {
    // From (0, 0) to (3, 4) the length is 5 and the result (0.6, 0.8, 0). The negated comparison
    // also catches a NaN length, which a plain test for zero would let through to the division.
    engine::Vector3 d{to.x - from.x, to.y - from.y, 0};
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > 0) || !std::isfinite(length)) return {};
    return {d.x / length, d.y / length, 0};
}

// The transforms of `t`'s subtree whose objects are active.
void CollectActiveTransforms(engine::Transform& t, std::vector<engine::Ref<engine::Transform>>& out) {
    // An inactive object ends the descent, so its whole subtree is left out, and a parent comes
    // before its children in the list.
    if (!t.Host().ActiveInHierarchy()) return;
    out.emplace_back(&t);
    for (engine::Transform* child : t.Children()) CollectActiveTransforms(*child, out);
}

}  // namespace

void EnemyController::Init(PlayerController* target) { player = target; }

PlayerController* EnemyController::Player() const { return player.Get(); }

engine::RigidBody* EnemyController::Body() {
    if (!body) body = Get<engine::RigidBody>();
    return body.Get();
}

// The ragdoll's bones are still children of the enemy here, so an active ragdoll lands in
// `transforms` too and gets the dead layer later. Without a ragdollParent the three ragdoll lists
// stay empty and ReleaseRagdoll has nothing to release.
void EnemyController::OnCreate() {
    transforms.clear();
    CollectActiveTransforms(HostTransform(), transforms);
    bodyParts.clear();
    std::vector<engine::Ref<engine::Transform>> ragdoll;
    if (ragdollParent) CollectActiveTransforms(*ragdollParent, ragdoll);
    for (const engine::Ref<engine::Transform>& bone : ragdoll)
        for (engine::RigidBody* part : bone->Host().GetAll<engine::RigidBody>()) bodyParts.emplace_back(part);
    // bonePoses runs parallel to bodyParts: entry i of one describes entry i of the other, so both
    // must be filled in the same order.
    bonePoses.clear();
    for (const engine::Ref<engine::RigidBody>& part : bodyParts) {
        const engine::Transform& t = part->HostTransform();
        bonePoses.push_back({t.LocalPosition(), t.LocalRotation(), {}, 0});
    }
    // The bones touch nothing while the enemy lives: they stay out of the
    // physics world until the ragdoll is released.
    ragdollPhysics.clear();
    // Only components found enabled are recorded. One that was authored as disabled is therefore
    // not switched on by the release at death.
    auto switchOff = [&](engine::Component& c) {
        if (!c.Enabled()) return;
        c.Enabled(false);
        ragdollPhysics.emplace_back(&c);
    };
    for (const engine::Ref<engine::Transform>& bone : ragdoll) {
        for (engine::Joint* j : bone->Host().GetAll<engine::Joint>()) switchOff(*j);
        for (engine::Collider* c : bone->Host().GetAll<engine::Collider>()) switchOff(*c);
        for (engine::RigidBody* b : bone->Host().GetAll<engine::RigidBody>()) switchOff(*b);
    }
}

void EnemyController::PhysicsStep() {
    if (state != EnemyState::Alive) return;
    // Moving comes first so that the world rotations noted next include the enemy's own turn
    // towards its target in this step.
    Move();
    NoteBoneTurns();
}

void EnemyController::NoteBoneTurns() {
    for (std::size_t i = 0; i < bodyParts.size() && i < bonePoses.size(); ++i) {
        const engine::RigidBody* part = bodyParts[i].Get();
        if (!part) continue;
        BonePose& pose = bonePoses[i];
        // The newer rotation slides into slot 0 and the current one takes slot 1. After a single
        // step slot 0 holds no noted rotation yet, which is why the count, capped at 2, must reach
        // 2 before a turn rate is worked out.
        pose.turns[0] = pose.turns[1];
        pose.turns[1] = part->HostTransform().Rotation();
        pose.steps = std::min(pose.steps + 1, 2);
    }
}

// The order matters here: spins are worked out and animated poses saved, the bones go to their
// rest pose, physics is switched on and synchronised, and only then do the animated poses return.
// Both poses are local, so it makes no difference whether a parent or a child bone is written
// first.
void EnemyController::ReleaseRagdoll() {
    const float step = static_cast<float>(engine::World::Current().GetClock().fixedDelta);
    std::vector<engine::Vector3> spins(bodyParts.size());
    std::vector<std::pair<engine::Vector3, engine::Quaternion>> posed(bodyParts.size());
    for (std::size_t i = 0; i < bodyParts.size() && i < bonePoses.size(); ++i) {
        engine::RigidBody* part = bodyParts[i].Get();
        if (!part) continue;
        const BonePose& pose = bonePoses[i];
        if (pose.steps == 2 && step > 0) {
            engine::Quaternion delta = (pose.turns[1] * engine::Quaternion::Inverse(pose.turns[0])).Normalized();
            // A quaternion and its negative are the same rotation, but a negative w reads as the
            // long way round: a turn of 10 degrees would come out as 350 and spin the bone wildly
            // backwards.
            if (delta.w < 0) delta = {-delta.x, -delta.y, -delta.z, -delta.w};
            float degrees = 0;
            engine::Vector3 axis;
            delta.ToAngleAxis(degrees, axis);
            // The two rotations are one fixed step apart, so a turn of 3.6 degrees over 0.02 s
            // gives 180 degrees, or about 3.14 radians, per second. A result that is not finite
            // leaves this bone's spin at zero.
            if (std::isfinite(degrees) && engine::IsFinite(axis)) spins[i] = axis * (degrees * engine::kDeg2Rad / step);
        }
        // Joints rest in the pose their bodies have when they first connect:
        // the rig's own, put back for that moment.
        engine::Transform& t = part->HostTransform();
        posed[i] = {t.LocalPosition(), t.LocalRotation()};
        t.SetLocalPose(pose.restPosition, pose.restRotation, t.LocalScale());
    }
    for (const engine::Ref<engine::RigidBody>& part : bodyParts)
        if (part) part->isKinematic = false;
    for (const engine::Ref<engine::Component>& c : ragdollPhysics)
        if (c) c->Enabled(true);
    // Passes the rest pose to the physics world while the transforms still hold it; the next loop
    // overwrites them with the animated pose.
    engine::PhysicsWorld::Current().SyncTransforms();
    for (std::size_t i = 0; i < bodyParts.size(); ++i) {
        engine::RigidBody* part = bodyParts[i].Get();
        if (!part) continue;
        part->HostTransform().SetLocalPose(posed[i].first, posed[i].second, part->HostTransform().LocalScale());
        part->Velocity({});
        part->AngularVelocity(spins[i]);
    }
}

// Without a target, its main body or an own rigid body it returns before writing anything, so
// position, velocity and heading stay as they were.
void EnemyController::Move() {
    PlayerController* target = player.Get();
    engine::RigidBody* own = Body();
    if (!target || !target->mainBody || !own) return;
    engine::Vector3 from = HostTransform().Position();
    // Shots run in the play plane, so an enemy off it could not be hit. The
    // template's body is locked in z, so shoves do not move it off; one put
    // elsewhere (or a body without the lock) is brought back here.
    if (from.z != PlayerController::kPlayPlaneZ) {
        from.z = PlayerController::kPlayPlaneZ;
        own->Position(from);
    }
    engine::Vector3 to = target->mainBody->HostTransform().Position();
    engine::Vector3 direction = PlanarDirection(from, to);
    // A speed set from code may be anything; the body only ever gets a
    // finite velocity.
    float speed = std::isfinite(moveSpeed) ? moveSpeed : 0;
    // The velocity is replaced on each step instead of added to, so a shove does not build up.
    // With direction (0.6, 0.8) and speed 2 the body gets (1.2, 1.6, 0).
    own->Velocity({direction.x * speed, direction.y * speed, 0});
    // Right on top of the target the direction is zero and gives no axis to turn to, so the last
    // heading is kept.
    if (direction.x != 0 || direction.y != 0) HostTransform().Up(direction);
}

// The player is looked up through the collider's parents, so a touch on any limb counts. While a
// hit is pending further touches are ignored, which keeps several limbs from starting several
// attacks at once.
void EnemyController::OnCollisionBegin(const engine::Collision& collision) {
    if (!collision.collider) return;
    auto* target = collision.collider->Host().GetInParents<PlayerController>();
    if (!target || target->state != PlayerState::Alive || hittingTween.IsActive()) return;
    OnAttack.Raise();
    GameAudio::Play(Cue::EnemyAttack, HostTransform().Position());
    // Both ends are held as Refs because either object may be destroyed during the delay.
    engine::Ref<EnemyController> self(this);
    engine::Ref<PlayerController> victim(target);
    hittingTween = engine::Tweens::Current().DelayedCall(
            attackDelay,
            [self, victim] {
                // An enemy killed meanwhile (gone, or going at the end of
                // this frame) hits no one.
                EnemyController* enemy = self.Get();
                PlayerController* p = victim.Get();
                if (!enemy || enemy->Host().DestroyPending() || !p) return;
                engine::Vector3 to =
                        p->mainBody ? p->mainBody->HostTransform().Position() : p->HostTransform().Position();
                // Damage and direction are read when the hit lands, not at the touch. Distance is
                // not checked again, so moving away during the delay does not avoid the hit.
                p->GetHit(enemy->damage, PlanarDirection(enemy->HostTransform().Position(), to));
            },
            true);
}

void EnemyController::Killed(engine::Vector2 direction, bool countKill) {
    (void)direction;
    const engine::Vector3 at = HostTransform().Position();
    GameAudio::Play(Cue::EnemyHit, at);
    GameAudio::Play(Cue::EnemyDeath, at);
    if (countKill) {
        // The game controller is told while the enemy is still marked Alive and its object is
        // whole; the changes of state, look and hierarchy follow.
        if (GameController* game = GameController::Instance()) game->EnemyKilled(this);
        engine::services::Haptics::Current().Play(engine::services::HapticKind::MediumImpact);
    }
    state = EnemyState::Dead;
    if (skin) skin->SetMaterial(deadMaterial.Get());
    for (const engine::Ref<engine::Transform>& t : transforms)
        if (t) t->Host().Layer(deadLayer);
    // The driver must stop before the release, or it would go on posing bones that physics now
    // moves.
    if (animationDriver) animationDriver->Enabled(false);

    engine::Ref<engine::SceneObject> ragdoll;
    if (engine::Transform* root = ragdollParent.Get()) {
        // Moving the ragdoll out from under the enemy keeps it from being destroyed along with the
        // enemy's object below.
        root->SetParent(HostTransform().Parent(), true);
        ragdoll = &root->Host();
    }
    ReleaseRagdoll();

    if (const engine::ParticleEffect* fx = deathFXTemplate.Get()) {
        if (engine::ParticleEffect* copy =
                    engine::Spawn(*fx, nullptr, HostTransform().Position(), engine::Quaternion::identity)) {
            engine::Ref<engine::SceneObject> effect(&copy->Host());
            engine::Tweens::Current().DelayedCall(fx->duration, [effect] {
                if (effect) engine::Destroy(effect.Get());
            });
        }
    }
    // The ragdoll no longer belongs to the enemy, so it needs its own removal. The callback holds
    // only the ragdoll's Ref, since the enemy is long gone by then, and an empty Ref does nothing.
    engine::Tweens::Current().DelayedCall(
            5,
            [ragdoll] {
                if (ragdoll) engine::Destroy(ragdoll.Get());
            },
            true);
    engine::Destroy(&Host());
}
