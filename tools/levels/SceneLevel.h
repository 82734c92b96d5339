#pragma once
// SceneLevel: marks the level component of a level kept in a scene of its
// own (SceneLevelData.h loads such scenes). Put a concrete subclass on one of
// the level scene's root objects or anywhere below one; the first active one
// in the scene's root order is the level.

#include "tools/levels/Level.h"

namespace PellkinTools::LevelManager {

class SceneLevel : public Level {
    TOLM_CLASS(SceneLevel, Level)
public:
    // Abstract: a game derives its own scene level component from it.
    ~SceneLevel() override = 0;
};

}  // namespace PellkinTools::LevelManager
