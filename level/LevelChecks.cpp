// What `tolm --check-content` reports of the game's levels beyond what
// loading checks: a level that loads but cannot be played. Loading leaves
// these alone (tests build levels without spawners and count kills from
// code); the content check names each at its file and JSON path.
//
//   a level without playerSpawn          nowhere to place the player
//   a chunk without exitDoor, or whose   the door never opens, so the
//   door needs more kills than the       level cannot be won
//   chunk's spawners can ever release
//   a sequence entry that names no       the level manager would load
//   playable level                       nothing for that index

#include <algorithm>
#include <string>

#include "engine/content/CheckContent.h"
#include "engine/content/Json.h"
#include "level/Door.h"
#include "level/EnemyController.h"
#include "level/EnemySpawner.h"
#include "level/LevelChunk.h"
#include "level/TolmLevel.h"
#include "tools/levels/LevelData.h"
#include "tools/levels/LevelSequence.h"

namespace {

using PellkinTools::LevelManager::LevelData;
using PellkinTools::LevelManager::LevelSequence;
using PellkinTools::LevelManager::TemplateLevelData;

std::string Kills(int n) { return std::to_string(n) + (n == 1 ? " kill" : " kills"); }

// A spawner the chunk finds when it is created and that has something to
// release: on an object active up to the chunk, enabled, with an enemy.
bool Releases(const EnemySpawner& spawner, const engine::SceneObject& chunk) {
    if (!spawner.Enabled() || !spawner.enemyTemplate) return false;
    for (const engine::SceneObject* o = &spawner.Host(); o && o != &chunk; o = o->Parent())
        if (!o->ActiveSelf()) return false;
    return true;
}

// Why the level manager could not play `record`, or "" when it can. (A
// template record's reference only takes a template with a level at its
// root, and the game's only one is TolmLevel.)
std::string Unplayable(const LevelData& record) {
    const auto* fromTemplate = dynamic_cast<const TemplateLevelData*>(&record);
    if (fromTemplate && !fromTemplate->LevelTemplate())
        return "level record '" + std::string(record.Name()) + "' names no level template (m_levelRef)";
    return "";
}

// Every reference to a level record in the value at `at` (of `type`), with
// its JSON pointer below the asset's fields: lists, records and lists of
// records included. An empty list entry names no level; an empty single
// reference is an optional one (a hub or default record) and passes.
void CheckRecords(const engine::TypeDesc& type, const void* at, const std::string& path, bool inList,
                  std::vector<engine::ContentProblem>& problems) {
    using engine::TypeKind;
    if (type.kind == TypeKind::ObjectRef) {
        if (!type.refTarget()->IsA(LevelData::StaticType())) return;
        const auto* record = static_cast<const LevelData*>(type.refGet(at));
        if (!record) {
            if (inList) problems.push_back({path, "names no level record"});
            return;
        }
        if (std::string why = Unplayable(*record); !why.empty()) problems.push_back({path, why});
    } else if (type.kind == TypeKind::List) {
        void* list = const_cast<void*>(at);
        for (std::size_t i = 0; i < type.listSize(at); ++i)
            CheckRecords(*type.element(), type.listAt(list, i), engine::JsonPointer(path, i), true, problems);
    } else if (type.kind == TypeKind::Record) {
        for (const engine::FieldInfo& f : type.record()->fields)
            if (f.IsSerialized())
                CheckRecords(*f.type, f.InRecord(const_cast<void*>(at)), engine::JsonPointer(path, f.name), false,
                             problems);
    }
}

}  // namespace

TOLM_CONTENT_CHECK(TolmLevel, level, problems) {
    if (!level.playerSpawn)
        problems.push_back({"playerSpawn", "no playerSpawn: the level has nowhere to place the player"});
}

TOLM_CONTENT_CHECK(LevelChunk, chunk, problems) {
    const Door* door = chunk.exitDoor.Get();
    if (!door) {
        problems.push_back({"exitDoor", "no exitDoor: the chunk has no door to open, so the level cannot be won"});
        return;
    }
    int spawners = 0;
    for (const EnemySpawner* spawner : chunk.Host().GetAllInChildren<EnemySpawner>(true))
        if (Releases(*spawner, chunk.Host())) ++spawners;
    // A door authored at 0 or less opens on the first kill charged to it.
    const int needed = std::max(1, door->neededKillCount);
    if (spawners == 0) {
        problems.push_back({"", "its door needs " + Kills(needed) +
                                        ", but no active spawner of the chunk has an enemy to release"});
        return;
    }
    // The chunk switches its spawners off once they have spawned the door's
    // count plus spawnExcess, checked after each spawn (so at least one).
    const int released = std::max(1, door->neededKillCount + chunk.spawnExcess);
    if (needed > released)
        problems.push_back({"spawnExcess", "its door needs " + Kills(needed) + ", but its spawners stop after " +
                                                   std::to_string(released) + " (the door's " +
                                                   std::to_string(door->neededKillCount) + " + spawnExcess " +
                                                   std::to_string(chunk.spawnExcess) + ")"});
}

TOLM_CONTENT_CHECK(LevelSequence, sequence, problems) {
    for (const engine::FieldInfo* f : sequence.GetType().Fields())
        if (f->IsSerialized())
            CheckRecords(*f->type, f->In(sequence), engine::JsonPointer("", f->name), false, problems);
}
