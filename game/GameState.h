#pragma once
// GameState: where one play-through of a level stands. Stored as a 32-bit
// integer; the values are part of the content format.

#include <cstdint>

#include "engine/core/Reflection.h"

enum class GameState : std::int32_t {
    None = 0,     // a level is being (re)loaded
    Home = 1,     // level loaded, player frozen at the spawn, waiting for the first press
    Playing = 2,  // play in progress; spawners work only now
    Victory = 3,  // the last chunk's exit door closed behind the player
    Defeat = 4,   // the player died
};
TOLM_ENUM(GameState)
