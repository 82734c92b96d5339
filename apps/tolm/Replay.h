#pragma once
// What the game's replays check (engine/app/Replay.h has the file format and
// the checking): the world's objects and bodies, plus the serialized fields
// of the game's own components (the game controller's state and kill count,
// the player's, the enemies', doors', spawners' and level pieces'), and the
// stored level and health, which a replay restores before it plays.

#include <cstdint>

#include "engine/app/Application.h"

// The highest level number the command line stores (--level) and a replay
// restores: 2^20, a million wins past the first level.
inline constexpr std::int32_t kMaxStoredLevel = 1 << 20;

// Fills options.stateHash and options.replaySettings. Classes are found by
// name in the reflection registry; one that is missing is left out.
void GameReplayHashing(engine::AppOptions& options);
