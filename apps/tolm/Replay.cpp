#include "apps/tolm/Replay.h"

#include "engine/core/Reflection.h"

namespace {
// The most health, either way, a replay restores: far beyond the player's,
// and far from overflowing as hits take it down.
constexpr std::int32_t kMaxStoredHealth = 1 << 20;
}  // namespace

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
    options.replaySettings = {{"level", 1, kMaxStoredLevel}, {"health", -kMaxStoredHealth, kMaxStoredHealth}};
}
