// Spawners: starting on the player's contact during play, the shrinking
// gaps and their floor, the chunk's spawn budget, and the chunk's door
// switching its spawners off and killing what they spawned.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "engine/core/Time.h"
#include "engine/services/Haptics.h"
#include "tests/level/LevelFixture.h"
#include "tools/tweens/TransformTweens.h"

namespace level_test {
namespace {

// What a spawner did, in game time.
struct SpawnLog {
    float start = -1;
    std::vector<float> spawns;
    std::vector<float> delaysAfter;  // spawnDelay right after each spawn

    void Watch(EnemySpawner& spawner) {
        (void)spawner.onStartSpawning.Listeners().Add([this] { start = engine::Time::GameTime(); });
        (void)spawner.OnSpawn.Add([this, &spawner] {
            spawns.push_back(engine::Time::GameTime());
            delaysAfter.push_back(spawner.spawnDelay);
        });
    }
};

class SpawnerTest : public LevelTest {
protected:
    // The player inside a spawner under a chunk object, the game Playing.
    void SetUp() override {
        player = &Player({0, 0, 0.5f});
        game = &Game(player);
        chunk = &Make("Chunk");
        tmpl = &EnemyTemplate();
        tmpl->moveSpeed = 0.001f;  // the spawned stay where they came out
        tmpl->damage = 0;
    }
    EnemySpawner& SpawnerAtPlayer(float firstSpawnDelay, float spawnDelay, float minSpawnDelay = 0.2f) {
        return Spawner(chunk, {0, 0, 0.5f}, [&](EnemySpawner& s) {
            s.enemyTemplate = tmpl;
            s.firstSpawnDelay = firstSpawnDelay;
            s.spawnDelay = spawnDelay;
            s.minSpawnDelay = minSpawnDelay;
        });
    }
    PlayerController* player = nullptr;
    GameController* game = nullptr;
    engine::SceneObject* chunk = nullptr;
    EnemyController* tmpl = nullptr;
};

TEST_F(SpawnerTest, ThePlayerInTheTriggerStartsSpawningOnlyDuringPlay) {
    game->gameState = GameState::Home;
    EnemySpawner& spawner = SpawnerAtPlayer(1, 2);
    SpawnLog log;
    log.Watch(spawner);
    Seconds(1);
    EXPECT_FALSE(spawner.Spawning());
    // Still inside when play starts: the next physics step starts it.
    game->gameState = GameState::Playing;
    Frames(2);
    EXPECT_TRUE(spawner.Spawning());
    EXPECT_GE(log.start, 0);
    // Spawning pauses outside play and resumes with it.
    game->gameState = GameState::Victory;
    Seconds(2);
    EXPECT_TRUE(log.spawns.empty());
    game->gameState = GameState::Playing;
    Frames(2);
    EXPECT_EQ(log.spawns.size(), 1u);
}

TEST_F(SpawnerTest, TheFirstEnemyComesStrictlyAfterTheFirstDelayWhateverTheInterval) {
    for (float spawnDelay : {2.0f, 0.1f, 8.0f}) {
        SCOPED_TRACE(spawnDelay);
        EnemySpawner& spawner = SpawnerAtPlayer(1, spawnDelay);
        SpawnLog log;
        log.Watch(spawner);
        Seconds(1.2);
        ASSERT_GE(log.start, 0);
        ASSERT_FALSE(log.spawns.empty());
        float wait = log.spawns[0] - log.start;
        EXPECT_GT(wait, 1.0f);
        EXPECT_LE(wait, 1.0f + 1.5f / 60);
        Destroy(&spawner.Host());
        Frames(1);
    }
}

TEST_F(SpawnerTest, GapsShrinkByTheMultiplierDownToTheFloorAfterTheFortyFifthSpawn) {
    // The defaults: 5 s first, then 1.9, 1.805, 1.7147, 1.629 ... seconds.
    EnemySpawner& spawner = SpawnerAtPlayer(5, 2, 0.2f);
    SpawnLog log;
    log.Watch(spawner);
    while (log.delaysAfter.size() < 47 && engine::Time::GameTime() < 60) Frames(1);
    ASSERT_EQ(log.delaysAfter.size(), 47u);
    const float gaps[] = {1.9f, 1.805f, 1.7147f, 1.629f};
    for (int i = 0; i < 4; ++i) {
        float gap = log.spawns[i + 1] - log.spawns[i];
        EXPECT_GT(gap, gaps[i] - 1e-3f) << i;
        EXPECT_LE(gap, gaps[i] + 1.5f / 60) << i;
    }
    EXPECT_GT(log.delaysAfter[43], 0.2f);  // after the 44th spawn: 0.2094
    EXPECT_FLOAT_EQ(log.delaysAfter[44], 0.2f);
    EXPECT_FLOAT_EQ(log.delaysAfter[46], 0.2f);
}

TEST_F(SpawnerTest, AnIntervalAlreadyAtOrBelowTheFloorStaysAsItIs) {
    for (float delay : {0.2f, 0.1f}) {
        SCOPED_TRACE(delay);
        EnemySpawner& spawner = SpawnerAtPlayer(0.1f, delay, 0.2f);
        SpawnLog log;
        log.Watch(spawner);
        Seconds(1);
        ASSERT_GE(log.spawns.size(), 2u);
        for (float d : log.delaysAfter) EXPECT_EQ(d, delay);
        Destroy(&spawner.Host());
        Frames(1);
    }
}

TEST_F(SpawnerTest, StartingKnocksTheShutterOffWithSmokeAndRunsTheAuthoredCalls) {
    engine::SceneObject& shutter = Make("Shutter", chunk);
    auto* slam = shutter.Add<PellkinTools::TweenAnimations::LocalMoveYTween>();
    slam->endY = 1;
    slam->duration = 0.1f;
    slam->loops = -1;
    engine::SceneObject& smoke = Make("Smoke", chunk);
    auto* smokeFX = smoke.Add<engine::ParticleEffect>();
    smokeFX->playOnStart = false;
    engine::SceneObject& slamObject = Make("Slam", chunk);
    auto* slamFX = slamObject.Add<engine::ParticleEffect>();
    slamFX->playOnStart = false;
    slamFX->burst = 1;
    slamFX->rate = 0;
    game->gameState = GameState::Home;
    EnemySpawner& spawner = Spawner(chunk, {0, 0, 0.5f}, [&](EnemySpawner& s) {
        s.enemyTemplate = tmpl;
        s.slammingShutterAnim = slam;
        s.slamFX = slamFX;
        s.smokeFX = smokeFX;
    });
    // Slamming: the effect plays at the end of every step.
    Seconds(0.35);
    EXPECT_TRUE(slamFX->Playing());
    EXPECT_FALSE(shutter.Get<engine::RigidBody>());
    int calls = 0;
    (void)spawner.onStartSpawning.Listeners().Add([&] { ++calls; });

    game->gameState = GameState::Playing;
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(smokeFX->Playing());
    EXPECT_FALSE(slam->activeTween.IsActive());
    auto* body = shutter.Get<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic);
    engine::Vector3 w = body->AngularVelocity();
    // Spun at 10 about a random axis, as far as the body's own limit allows.
    EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), std::min(10.0f, body->maxAngularVelocity), 0.5f);
    EXPECT_LT(body->Velocity().z, -1);
    EXPECT_GT(body->Velocity().y, 0);

    // Flying at the camera, it shrinks away and is destroyed.
    engine::Ref<engine::SceneObject> flying = &shutter;
    const float authored = shutter.GetTransform().LocalScale().x;
    Seconds(EnemySpawner::kShutterShrinkDelay + EnemySpawner::kShutterShrinkSeconds * 0.5);
    ASSERT_TRUE(flying);
    const float half = shutter.GetTransform().LocalScale().x;
    EXPECT_LT(half, authored);
    EXPECT_GT(half, 0);
    Seconds(EnemySpawner::kShutterShrinkSeconds * 0.5 + 0.1);
    EXPECT_FALSE(flying);
}

TEST_F(SpawnerTest, ASwitchedOffSpawnerStillKnocksItsShutterOffWhenThePlayerComesButNeverSpawns) {
    engine::SceneObject& shutter = Make("Shutter", chunk);
    auto* slam = shutter.Add<PellkinTools::TweenAnimations::LocalMoveYTween>();
    slam->endY = 1;
    slam->duration = 0.1f;
    slam->loops = -1;
    auto* smokeFX = Make("Smoke", chunk).Add<engine::ParticleEffect>();
    smokeFX->playOnStart = false;
    EnemySpawner& spawner = Spawner(chunk, {0, 6, 0.5f}, [&](EnemySpawner& s) {
        s.enemyTemplate = tmpl;
        s.slammingShutterAnim = slam;
        s.smokeFX = smokeFX;
        s.firstSpawnDelay = 0.5f;
        s.spawnDelay = 0.1f;
    });
    int calls = 0;
    (void)spawner.onStartSpawning.Listeners().Add([&] { ++calls; });
    // Switched off (as its chunk does when the door opens) before the
    // player gets there.
    spawner.Enabled(false);
    Seconds(0.5);
    EXPECT_FALSE(spawner.Spawning());

    MovePlayer(*player, {0, 6, 0.5f});
    Frames(3);
    EXPECT_TRUE(spawner.Spawning());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(smokeFX->Playing());
    EXPECT_FALSE(slam->activeTween.IsActive());
    auto* body = shutter.Get<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_GT(body->Velocity().y, 0);

    // Staying inside starts nothing again, and nothing comes out.
    Seconds(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(chunk->GetAllInChildren<EnemyController>().empty());
}

TEST_F(SpawnerTest, AChunkStopsAllItsSpawnersAfterTwentySpawnsInTotal) {
    Door* door = MakeDoor(10, {0, 20, 0.5f}, chunk).door;
    EnemySpawner& a = SpawnerAtPlayer(0.1f, 0.05f, 0.05f);
    EnemySpawner& b = SpawnerAtPlayer(0.2f, 0.07f, 0.05f);
    chunk->SetActive(false);
    auto* levelChunk = chunk->Add<LevelChunk>();
    levelChunk->exitDoor = door;
    chunk->SetActive(true);
    ASSERT_EQ(levelChunk->EnemySpawners().size(), 2u);
    SpawnLog logA, logB;
    logA.Watch(a);
    logB.Watch(b);
    Seconds(3);
    EXPECT_EQ(logA.spawns.size() + logB.spawns.size(), 20u);
    EXPECT_GT(logA.spawns.size(), 0u);
    EXPECT_GT(logB.spawns.size(), 0u);
    EXPECT_FALSE(a.Enabled());
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(levelChunk->DoorCost(), -10);
    EXPECT_EQ(chunk->GetAllInChildren<EnemyController>().size(), 20u);
}

TEST_F(SpawnerTest, TheChunksDoorSwitchesItsSpawnersOffAndKillsWhatTheySpawnedUncounted) {
    Door* door = MakeDoor(1, {0, 20, 0.5f}, chunk).door;
    EnemySpawner& early = SpawnerAtPlayer(0.1f, 0.1f);
    EnemySpawner& late = SpawnerAtPlayer(3, 0.1f);
    chunk->SetActive(false);
    auto* levelChunk = chunk->Add<LevelChunk>();
    levelChunk->exitDoor = door;
    chunk->SetActive(true);
    SpawnLog logEarly, logLate;
    logEarly.Watch(early);
    logLate.Watch(late);
    Seconds(1);
    ASSERT_GT(logEarly.spawns.size(), 3u);

    // The door opens while the late spawner's first delay still runs.
    door->EnemyKilled();
    std::size_t spawned = logEarly.spawns.size();
    Seconds(4);
    EXPECT_EQ(logEarly.spawns.size(), spawned);
    EXPECT_TRUE(logLate.spawns.empty());
    ASSERT_EQ(chunk->GetAllInChildren<EnemyController>().size(), spawned);

    // The player passes the door: the chunk's enemies die, uncounted.
    MovePlayer(*player, {0, 20, 0.5f});
    Frames(2);
    EXPECT_EQ(game->killCount, 0);
    EXPECT_TRUE(engine::services::Haptics::Current().Requests().empty());
    Frames(1);
    EXPECT_TRUE(chunk->GetAllInChildren<EnemyController>().empty());
    // A spawner whose parent holds no enemies does nothing.
    early.KillSpawnedEnemies();
}

}  // namespace
}  // namespace level_test
