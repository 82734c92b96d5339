// What the content check reports of levels that load but cannot be played:
// no playerSpawn, a door its chunk's spawners can never open, a sequence
// entry that leads to no level. Loading the same files still succeeds, so
// levels built for tests (no spawners, kills counted from code) stay legal.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/content/CheckContent.h"
#include "engine/content/Resources.h"
#include "tests/level/LevelFixture.h"

namespace level_test {
namespace {

namespace fs = std::filesystem;

// A chunk object: a door needing `kills` and a spawner of the plain enemy,
// with `spawner` written into its object (",\"active\": false", say) and
// `chunk` into the LevelChunk.
std::string Chunk(int kills, const std::string& spawner = "", const std::string& chunk = "") {
    return R"({"name": "Chunk", "components": [{"type": "LevelChunk", "exitDoor": "#Chunk/Door")" + chunk +
           R"(}], "children": [{"name": "Door", "components": [{"type": "Door", "neededKillCount": )" +
           std::to_string(kills) + R"(}]}, {"name": "Spawner")" + spawner +
           R"(, "components": [{"type": "EnemySpawner", "enemyTemplate": "@templates/Enemy"}]}]})";
}

std::string Level(const std::string& chunk, const std::string& spawn = R"("playerSpawn": "#Spawn", )") {
    return R"({"kind": "template", "root": {"name": "Level", "components": [{"type": "TolmLevel", )" + spawn +
           R"("chunks": ["#Chunk"]}], "children": [{"name": "Spawn"}, )" + chunk + "]}}";
}

std::string Record(const std::string& name, const std::string& level) {
    return R"({"kind": "asset", "type": "TemplateLevelData", "name": ")" + name + R"(", "fields": {"m_id": ")" + name +
           R"(")" + (level.empty() ? "" : R"(, "m_levelRef": "@)" + level + R"(")") + "}}";
}

class LevelChecksTest : public LevelTest {
protected:
    fs::path Root() const { return DataDir() / "checked"; }
    void Write(const std::string& path, const std::string& json) {
        const fs::path file = Root() / (path + ".json");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << json;
    }
};

TEST_F(LevelChecksTest, LevelsThatCannotBePlayedAreProblemsOfTheirPlace) {
    Write("templates/Enemy", R"({"kind": "template", "root": {"name": "Enemy",
        "components": [{"type": "EnemyController"}]}})");
    // Playable: a spawner releases up to 4 + 10 enemies for a door of 4.
    Write("levels/Good", Level(Chunk(4)));
    Write("levels/NoSpawn", Level(Chunk(4), ""));
    Write("levels/AllOff", Level(Chunk(4, R"(, "active": false)")));
    Write("levels/NoDoor", Level(R"({"name": "Chunk", "components": [{"type": "LevelChunk"}]})"));
    Write("levels/Budget", Level(Chunk(12, "", R"(, "spawnExcess": -4)")));
    Write("levels/data/Good", Record("Good", "levels/Good"));
    Write("levels/data/Empty", Record("Empty", ""));
    Write("levels/Sequence", R"({"kind": "asset", "type": "LevelSequenceByLoop", "name": "Sequence", "fields": {
        "m_levelsData": ["@levels/data/Good", null, "@levels/data/Empty"]}})");
    // Records inside records: the step kind's loops and steps (its default
    // record, a single reference, may be left out).
    Write("levels/Steps", R"({"kind": "asset", "type": "LevelSequenceByLoopAndStep", "name": "Steps", "fields": {
        "m_loops": [{"m_steps": [{"m_levels": ["@levels/data/Good", null]}]}]}})");

    const std::string root = Root().generic_string() + "/";
    engine::ContentCheck check = engine::CheckContent(Root());
    std::vector<std::string> lines;
    for (const engine::ContentError& e : check.problems) lines.push_back(e.Text());
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                      root + "levels/AllOff.json: /root/children/1/components/0: its door needs 4 kills, but no "
                             "active spawner of the chunk has an enemy to release",
                      root + "levels/Budget.json: /root/children/1/components/0/spawnExcess: its door needs 12 "
                             "kills, but its spawners stop after 8 (the door's 12 + spawnExcess -4)",
                      root + "levels/NoDoor.json: /root/children/1/components/0/exitDoor: no exitDoor: the chunk "
                             "has no door to open, so the level cannot be won",
                      root + "levels/NoSpawn.json: /root/components/0/playerSpawn: no playerSpawn: the level has "
                             "nowhere to place the player",
                      root + "levels/Sequence.json: /fields/m_levelsData/1: names no level record",
                      root + "levels/Sequence.json: /fields/m_levelsData/2: level record 'Empty' names no level "
                             "template (m_levelRef)",
                      root + "levels/Steps.json: /fields/m_loops/0/m_steps/0/m_levels/1: names no level record",
              }));

    // Loading takes every one of them.
    engine::Resources::Root(Root());
    for (const char* path :
         {"levels/NoSpawn", "levels/AllOff", "levels/NoDoor", "levels/Budget", "levels/Sequence", "levels/Steps"}) {
        SCOPED_TRACE(path);
        engine::ContentErrors errors;
        EXPECT_NE(engine::Resources::Load(path, errors), nullptr);
        for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
    }
}

}  // namespace
}  // namespace level_test
