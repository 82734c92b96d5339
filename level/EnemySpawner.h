#pragma once
// EnemySpawner: a hole in a chunk's wall behind a slamming shutter.
//
// Idle: the shutter's looping tween slams and slamFX plays at every step.
// When the player's body is in the trigger during play (checked on entry
// and every physics step while it stays), spawning starts for good: the
// shutter flies off as a free body (and shrinks to nothing over
// kShutterShrinkSeconds after kShutterShrinkDelay, then goes), smoke plays, onStartSpawning runs, and
// after firstSpawnDelay seconds of game time enemies come out, each gap
// spawnDelayMultiplier times the last, down to minSpawnDelay. Spawning runs
// only while the game is Playing and the component is enabled; every spawn
// raises OnSpawn. The start does not look at the enabled flag (trigger
// messages reach a disabled component): a spawner switched off by its chunk
// still knocks its shutter off and smokes when the player reaches it, and
// then never spawns.
//
// A spawner must have a parent (its chunk), which owns the enemies; one at
// the root of a scene is refused where its content is loaded and spawns
// nothing if built from code. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/PersistentCalls.h"
#include "engine/core/World.h"
#include "engine/render/ParticleEffect.h"
#include "tools/tweens/TweenAnimation.h"

class EnemyController;
class PlayerController;

class EnemySpawner : public engine::Component {
    TOLM_CLASS(EnemySpawner, engine::Component)
public:
    // Spawned; an EnemyController at the root of a template.
    engine::Ref<EnemyController> enemyTemplate;
    // The shutter's looping slam; its object is the shutter.
    engine::Ref<PellkinTools::TweenAnimations::TweenAnimation> slammingShutterAnim;
    engine::Ref<engine::ParticleEffect> slamFX;
    engine::Ref<engine::ParticleEffect> smokeFX;
    // Seconds of game time from the start of spawning to the first enemy.
    float firstSpawnDelay = 5;
    // Seconds between spawns; shrinks after every spawn.
    float spawnDelay = 2;
    // Floor of spawnDelay, in seconds.
    float minSpawnDelay = 0.2f;
    float spawnDelayMultiplier = 0.95f;
    // Invoked when spawning starts.
    engine::PersistentCalls onStartSpawning;

    // The knocked-off shutter: seconds of game time before it starts to
    // shrink, and how long it takes to shrink to nothing and be destroyed.
    static constexpr float kShutterShrinkDelay = 0.25f;
    static constexpr float kShutterShrinkSeconds = 0.6f;

    // Raised after every spawn.
    engine::Event<> OnSpawn;

    // Kills (uncounted, full effects) every live EnemyController under the
    // spawner's parent, the parent included. Linear in the parent's subtree.
    void KillSpawnedEnemies();

    // The player given to every spawned enemy: the game controller's player,
    // cached class-wide on first use and kept for the rest of the run.
    static PlayerController* Player();
    // Forgets the class-wide player (a new run in the same process).
    static void ResetPlayer();

    bool Spawning() const { return spawning; }
    // Game time (s) of the last spawn, or the computed start offset.
    float LastSpawnTime() const { return lastSpawnTime; }

    // Content: a spawner needs a parent (a template's root gets one when
    // instanced).
    void CheckAuthored(bool templateRoot, std::vector<engine::ContentProblem>& problems) const override;

protected:
    void OnCreate() override;
    void Update() override;
    void OnTriggerBegin(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    bool spawning = false;
    float lastSpawnTime = 0;
    // Class-wide, with the World it belongs to (a Ref means nothing in
    // another World).
    static inline engine::Ref<PlayerController> player;
    static inline const engine::World* playerWorld = nullptr;

    void SpawnEnemy();
    void CheckSpawnStart(engine::Collider& other);
    void StartSpawning();
};
