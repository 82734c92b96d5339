#pragma once
// LevelChunk: one storey of a level, its spawners and the exit door above.
//
// Spawn budget: every spawn of any of the chunk's spawners lowers doorCost,
// which starts at the door's authored kill count; at −spawnExcess the
// spawners are switched off (with the defaults: after 20 spawns in all).
// They are also switched off when the door opens, and when the door closes
// behind the player they kill what they spawned, uncounted.
//
// Callbacks: OnCreate finds the active spawners under the chunk and
// subscribes to them and to the door; OnDestroy unsubscribes from the door
// (the spawners die with the chunk). Main thread only.

#include <vector>

#include "engine/core/Component.h"

class Door;
class EnemySpawner;

class LevelChunk : public engine::Component {
    TOLM_CLASS(LevelChunk, engine::Component)
public:
    // The door that closes this chunk.
    engine::Ref<Door> exitDoor;
    // Spawns allowed beyond the door's kill need.
    int spawnExcess = 10;

    // What is left of the spawn budget (may be negative).
    int DoorCost() const { return doorCost; }
    // The spawners found under the chunk when it was created.
    const std::vector<engine::Ref<EnemySpawner>>& EnemySpawners() const { return enemySpawners; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    int doorCost = 0;
    std::vector<engine::Ref<EnemySpawner>> enemySpawners;

    void EnemySpawner_OnSpawn();
    void DisableSpawners();
    void KillSpawnedEnemies();
};
