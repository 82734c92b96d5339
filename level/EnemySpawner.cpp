/*
 * Waits for the player to reach a trigger, then blows off a shutter and releases enemies at
 * shrinking intervals. The trigger callbacks lead through CheckSpawnStart to StartSpawning, which
 * sets the flag and the start time that Update polls before calling SpawnEnemy. lastSpawnTime and
 * spawnDelay together form the timer: StartSpawning sets the first up for the initial wait, and
 * each successful spawn renews both.
 */
#include "level/EnemySpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldCheck.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/Tweens.h"
#include "game/GameAudio.h"
#include "game/GameController.h"
#include "level/EnemyController.h"
#include "player/PlayerController.h"

TOLM_REFLECT(EnemySpawner, "EnemySpawner") {
    t.Field<&EnemySpawner::enemyTemplate>("enemyTemplate");
    t.Field<&EnemySpawner::slammingShutterAnim>("slammingShutterAnim");
    t.Field<&EnemySpawner::slamFX>("slamFX");
    t.Field<&EnemySpawner::smokeFX>("smokeFX");
    t.Field<&EnemySpawner::firstSpawnDelay>("firstSpawnDelay").Tag(engine::MustBeNonNegative());
    t.Field<&EnemySpawner::spawnDelay>("spawnDelay").Tag(engine::MustBeNonNegative());
    t.Field<&EnemySpawner::minSpawnDelay>("minSpawnDelay").Tag(engine::MustBeNonNegative());
    t.Field<&EnemySpawner::spawnDelayMultiplier>("spawnDelayMultiplier").Tag(engine::MustBePositive());
    t.Field<&EnemySpawner::onStartSpawning>("onStartSpawning");
    t.Method("StartSpawning", &EnemySpawner::StartSpawning);
    t.Method("KillSpawnedEnemies", &EnemySpawner::KillSpawnedEnemies);
}

namespace {

// Having no game controller counts as not playing.
bool Playing() {
    GameController* game = GameController::Instance();
    return game && game->gameState == GameState::Playing;
}

}  // namespace

// A change of World drops the cached player before it is used. A lookup that finds no controller
// or no player leaves the cache empty, so the next call tries again.
PlayerController* EnemySpawner::Player() {
    const engine::World* world = engine::World::CurrentOrNull();
    if (playerWorld != world) {
        player = nullptr;
        playerWorld = world;
    }
    if (!player)
        if (GameController* game = GameController::Instance()) player = game->player;
    return player.Get();
}

void EnemySpawner::ResetPlayer() {
    player = nullptr;
    playerWorld = nullptr;
}

void EnemySpawner::CheckAuthored(bool templateRoot, std::vector<engine::ContentProblem>& problems) const {
    if (!templateRoot && !Host().Parent())
        problems.push_back({"", "an EnemySpawner needs a parent object (its chunk), which owns what it spawns; "
                                "this one is at the root"});
}

void EnemySpawner::OnCreate() {
    lastSpawnTime = engine::Time::GameTime();
    if (!Host().Parent())
        engine::Log::Error("EnemySpawner '" + std::string(Host().Name()) +
                           "' has no parent object (its chunk); it will spawn nothing");
    if (PellkinTools::TweenAnimations::TweenAnimation* shutter = slammingShutterAnim.Get()) {
        engine::Ref<engine::ParticleEffect> fx = slamFX;
        engine::Ref<EnemySpawner> self(this);
        // The callback checks the effect and the spawner separately, so either can be gone without
        // silencing the other.
        shutter->Play(true, true).OnStepComplete([fx, self] {
            if (fx) fx->Play();
            if (self) GameAudio::Play(Cue::ShutterSlam, self->HostTransform().Position());
        });
    }
}

void EnemySpawner::Update() {
    // Time spent outside Playing still counts towards the gap, but it brings no burst afterwards:
    // SpawnEnemy restarts the timer at the current time, so missed spawns are not made up.
    if (spawning && Playing() && engine::Time::GameTime() - lastSpawnTime > spawnDelay) SpawnEnemy();
}

void EnemySpawner::OnTriggerBegin(engine::Collider& other) { CheckSpawnStart(other); }

void EnemySpawner::OnTriggerStay(engine::Collider& other) { CheckSpawnStart(other); }

void EnemySpawner::CheckSpawnStart(engine::Collider& other) {
    // Running this on stay as well as on entry covers a player who was already inside the trigger
    // when play began.
    if (spawning || !Playing() || !other.Host().GetInParents<PlayerController>()) return;
    StartSpawning();
}

void EnemySpawner::StartSpawning() {
    spawning = true;
    // Shifts the timer so that the ordinary gap test yields the first delay. Starting at 10 s with
    // spawnDelay 2 and firstSpawnDelay 5 stores 13, and the test passes just after 15 s, 5 s after
    // the start.
    lastSpawnTime = engine::Time::GameTime() - spawnDelay + firstSpawnDelay;
    if (PellkinTools::TweenAnimations::TweenAnimation* shutter = slammingShutterAnim.Get()) {
        // The looping tween has to let go of the shutter before the rigid body can carry it off.
        shutter->Stop(true);
        engine::SceneObject& shutterObject = shutter->Host();
        engine::RigidBody* body = shutterObject.Get<engine::RigidBody>();
        if (!body) body = shutterObject.Add<engine::RigidBody>();
        if (body) {
            // A kinematic body is not moved by forces or gravity, so this must be cleared for the
            // shutter to fly and fall freely.
            body->isKinematic = false;
            body->Velocity({0, 2, -2});
            engine::Vector3 spin = engine::Random::Shared().InsideUnitSphere();
            float length = std::sqrt(spin.x * spin.x + spin.y * spin.y + spin.z * spin.z);
            // The centre of the sphere has no direction: any other will do.
            spin = length > 1e-6f ? engine::Vector3{spin.x / length, spin.y / length, spin.z / length}
                                  : engine::Random::Shared().OnUnitSphere();
            // The axis has unit length, so the shutter tumbles at 10 radians per second whatever
            // direction was drawn.
            body->AngularVelocity({spin.x * 10, spin.y * 10, spin.z * 10});
        }
        // It flies towards the camera: shrink it away rather than let it
        // cover the floor, and let it go once gone (to a hundredth, not to
        // nothing: its collider keeps a shape).
        engine::Ref<engine::SceneObject> gone = &shutterObject;
        engine::Transform& shape = shutterObject.GetTransform();
        engine::Tweens::Current()
                .LocalScale(shape, shape.LocalScale() * 0.01f, kShutterShrinkSeconds)
                .Delay(kShutterShrinkDelay)
                .Easing(engine::Ease::InQuad)
                .OnComplete([gone] {
                    if (gone) engine::Destroy(gone.Get());
                });
    }
    if (smokeFX) smokeFX->Play();
    GameAudio::Play(Cue::ShutterBlowOff, HostTransform().Position());
    onStartSpawning.Invoke();
}

// Each early return leaves lastSpawnTime and spawnDelay untouched, so Update tries again on its
// next call.
void EnemySpawner::SpawnEnemy() {
    engine::SceneObject* parent = Host().Parent();
    const EnemyController* tmpl = enemyTemplate.Get();
    if (!parent || !tmpl) return;
    engine::Vector3 at = HostTransform().Position();
    EnemyController* enemy = engine::Spawn(*tmpl, parent, engine::Vector3{at.x, at.y, PlayerController::kPlayPlaneZ},
                                           engine::Quaternion::identity);
    if (!enemy) return;
    // Without a target the enemy's Move does nothing, so it is given one before its first physics
    // step.
    enemy->Init(Player());
    lastSpawnTime = engine::Time::GameTime();
    // With the defaults the gap goes 2, 1.9, 1.805 and so on down to 0.2. The condition protects a
    // gap authored below the floor: 0.1 stays 0.1, where the max alone would raise it to 0.2.
    if (spawnDelay > minSpawnDelay) spawnDelay = std::max(spawnDelay * spawnDelayMultiplier, minSpawnDelay);
    OnSpawn.Raise();
}

void EnemySpawner::KillSpawnedEnemies() {
    engine::SceneObject* parent = Host().Parent();
    if (!parent) return;
    // Enemies from another spawner under the same parent die as well. The empty direction has no
    // effect, as Killed ignores it, and false leaves out the kill count and the haptic.
    for (EnemyController* enemy : parent->GetAllInChildren<EnemyController>(false)) enemy->Killed({}, false);
}
