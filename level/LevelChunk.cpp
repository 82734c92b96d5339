/*
 * Rations a chunk's enemies by listening to its spawners and its exit door. Spawns draw down a
 * counter, and either its limit or the door's opening disables the spawners; the door's closing
 * passes a kill order to them.
 */
#include "level/LevelChunk.h"

#include "engine/core/World.h"
#include "level/Door.h"
#include "level/EnemySpawner.h"

TOLM_REFLECT(LevelChunk, "LevelChunk") {
    t.Field<&LevelChunk::exitDoor>("exitDoor");
    t.Field<&LevelChunk::spawnExcess>("spawnExcess");
}

void LevelChunk::OnCreate() {
    Door* door = exitDoor.Get();
    // Copied once, because kills lower the door's own count during play and must not eat into the
    // spawn budget.
    doorCost = door ? door->neededKillCount : 0;
    enemySpawners.clear();
    for (EnemySpawner* spawner : Host().GetAllInChildren<EnemySpawner>()) {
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
    // With a kill need of 3 and an excess of 2, the fifth spawn brings doorCost to -2 and meets
    // the limit.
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
