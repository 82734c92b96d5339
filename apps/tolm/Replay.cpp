#include "apps/tolm/Replay.h"

#include "engine/core/Reflection.h"

void GameReplayHashing(engine::AppOptions& options) {
    // By name so that this file needs none of the game's headers; all of them
    // are linked into tolm, so all are registered.
    static constexpr const char* kKinds[] = {"GameController", "PlayerController", "EnemyController", "EnemySpawner",
                                             "Door",           "LevelChunk",       "TolmLevel",       "CameraSystem"};
    options.stateHash.componentKinds.clear();
    for (const char* name : kKinds)
        if (const engine::TypeInfo* type = engine::TypeInfo::Find(name))
            options.stateHash.componentKinds.push_back(type);
    options.stateHash.storedKeys = {"level", "health"};
    options.replaySettings = {"level", "health"};
}
