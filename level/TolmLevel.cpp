/*
 * Holds a level's ordered chunks, fills that list from the object tree and checks it as authored
 * content.
 */
#include "level/TolmLevel.h"

#include <string>

#include "engine/core/World.h"
#include "level/LevelChunk.h"

TOLM_REFLECT(TolmLevel, "TolmLevel") {
    t.Field<&TolmLevel::playerSpawn>("playerSpawn");
    t.Field<&TolmLevel::chunks>("chunks");
    t.Method("ParseChunks", &TolmLevel::ParseChunks);
}

LevelChunk* TolmLevel::LastChunk() const { return chunks.empty() ? nullptr : chunks.back().Get(); }

void TolmLevel::ParseChunks() {
    // Clearing first lets a repeated run rebuild the list instead of appending duplicates.
    chunks.clear();
    for (LevelChunk* chunk : Host().GetAllInChildren<LevelChunk>(true)) chunks.emplace_back(chunk);
}

void TolmLevel::CheckAuthored(bool, std::vector<engine::ContentProblem>& problems) const {
    if (chunks.empty()) {
        problems.push_back({"chunks", "a level needs at least one chunk (none given)"});
        return;
    }
    // The loop does not stop at the first empty entry, so one check reports them all by zero-based
    // index.
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (!chunks[i]) problems.push_back({"chunks", "entry " + std::to_string(i) + " names no LevelChunk"});
}
