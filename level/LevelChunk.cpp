#include "level/LevelChunk.h"

#include "engine/core/World.h"
#include "level/Door.h"
#include "level/EnemySpawner.h"

TOLM_REFLECT(LevelChunk, "LevelChunk") {
    t.Field<&LevelChunk::exitDoor>("exitDoor");
    t.Field<&LevelChunk::spawnExcess>("spawnExcess");
}

namespace {

// Active once the chunk is: the object and every ancestor up to the chunk's
// own object are active themselves. (During the chunk's creation its
// descendants may not be marked active in the hierarchy yet.)
bool ActiveUnder(const engine::SceneObject& root, const engine::SceneObject& o) {
    for (const engine::SceneObject* at = &o; at; at = at->Parent()) {
        if (!at->ActiveSelf()) return false;
        if (at == &root) return true;
    }
    return false;
}

}  // namespace

void LevelChunk::OnCreate() {
    Door* door = exitDoor.Get();
    doorCost = door ? door->neededKillCount : 0;
    enemySpawners.clear();
    for (EnemySpawner* spawner : Host().GetAllInChildren<EnemySpawner>(true)) {
        if (!ActiveUnder(Host(), spawner->Host())) continue;
        enemySpawners.emplace_back(spawner);
        spawner->OnSpawn.Add(this, &LevelChunk::EnemySpawner_OnSpawn);
    }
    if (door) {
        door->OnOpen.Add(this, &LevelChunk::DisableSpawners);
        door->OnClose.Add(this, &LevelChunk::KillSpawnedEnemies);
    }
}

void LevelChunk::OnDestroy() {
    if (Door* door = exitDoor.Get()) {
        door->OnOpen.Remove(this, &LevelChunk::DisableSpawners);
        door->OnClose.Remove(this, &LevelChunk::KillSpawnedEnemies);
    }
}

void LevelChunk::EnemySpawner_OnSpawn() {
    --doorCost;
    if (doorCost <= -spawnExcess) DisableSpawners();
}

void LevelChunk::DisableSpawners() {
    for (const engine::Ref<EnemySpawner>& spawner : enemySpawners)
        if (spawner) spawner->Enabled(false);
}

void LevelChunk::KillSpawnedEnemies() {
    for (const engine::Ref<EnemySpawner>& spawner : enemySpawners)
        if (spawner) spawner->KillSpawnedEnemies();
}
