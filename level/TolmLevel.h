#pragma once
// TolmLevel: the root component of a playable level, a vertical stack of
// chunks from the bottom (met first) to the top.
//
// Content must give at least one chunk: a level with none, or with an empty
// entry, is refused where it is loaded (the error names the file and the
// JSON path of `chunks`).

#include <vector>

#include "engine/core/Transform.h"
#include "tools/levels/Level.h"

class LevelChunk;

class TolmLevel : public PellkinTools::LevelManager::TemplateLevel {
    TOLM_CLASS(TolmLevel, PellkinTools::LevelManager::TemplateLevel)
public:
    // Where the player is placed when the level is loaded.
    engine::Ref<engine::Transform> playerSpawn;
    // Bottom to top; filled at authoring time by ParseChunks.
    std::vector<engine::Ref<LevelChunk>> chunks;

    // The top chunk, whose exit door wins the level; nullptr for a level
    // without chunks (refused as content, possible only from code).
    LevelChunk* LastChunk() const;
    // Authoring: chunks = every LevelChunk under the level object, depth
    // first, parents before children, siblings in order (inactive included).
    void ParseChunks();

    // Content: at least one chunk, and no empty entry.
    void CheckAuthored(bool templateRoot, std::vector<engine::ContentProblem>& problems) const override;
};
