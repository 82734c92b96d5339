// Content the level components refuse where it is loaded, with the file and
// the JSON path: a level without chunks, a spawner without a parent, and
// out-of-range numbers.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "tests/level/LevelFixture.h"

namespace level_test {
namespace {

// Runs small JSON documents through ContentLoader's Parse and then Build, and compares the errors
// in the returned Built with a table row. An empty expected path marks a document that must load:
// its errors are reported as failures and the result goes to Discard. Otherwise exactly one error
// must match the file, the path and part of the message. The first test covers rules decided
// within a single document. The second writes a template to disk and points Resources at it,
// because its scenes refer to that template by name.
struct ContentCase {
    const char* what;
    const char* file;
    const char* json;
    // The one error expected ("" when the file is fine).
    const char* path;
    // Searched for as a substring, so the rest of the message may be reworded freely. Rows with an
    // empty path leave it empty, since the loop moves on before reading it.
    const char* messagePart;
};

// No content folder is set up here, as none of the rows refers to another file. The file name in a
// row is just the label handed to Parse, which must come back in the error.
TEST_F(LevelTest, LevelContentIsCheckedWhereItIsLoaded) {
    const ContentCase cases[] = {
            {"a level without chunks", "levels/Empty.json",
             R"({"kind": "template", "root": {"name": "Level", "components": [{"type": "TolmLevel"}]}})",
             "/root/components/0/chunks", "at least one chunk"},
            {"a level with an empty entry", "levels/Hole.json",
             R"({"kind": "template", "root": {"name": "Level",
                 "components": [{"type": "TolmLevel", "chunks": ["#Chunk", null]}],
                 "children": [{"name": "Chunk", "components": [{"type": "LevelChunk"}]}]}})",
             "/root/components/0/chunks", "entry 1"},
            {"a level with a chunk", "levels/One.json",
             R"({"kind": "template", "root": {"name": "Level",
                 "components": [{"type": "TolmLevel", "chunks": ["#Chunk"]}],
                 "children": [{"name": "Chunk", "components": [{"type": "LevelChunk"}]}]}})",
             "", ""},
            {"a spawner at a scene's root", "scenes/Loose.json",
             R"({"kind": "scene", "name": "Loose", "roots": [
                 {"name": "Other"}, {"name": "Spawner", "components": [{"type": "EnemySpawner"}]}]})",
             "/roots/1/components/0", "needs a parent"},
            {"a spawner in a chunk", "scenes/Placed.json",
             R"({"kind": "scene", "name": "Placed", "roots": [{"name": "Chunk",
                 "children": [{"name": "Spawner", "components": [{"type": "EnemySpawner"}]}]}]})",
             "", ""},
            {"a spawner template, placed when instanced", "templates/Spawner.json",
             R"({"kind": "template", "root": {"name": "Spawner", "components": [{"type": "EnemySpawner"}]}})", "", ""},
            {"an enemy that flies away", "templates/Enemy.json",
             R"({"kind": "template", "root": {"name": "Enemy",
                 "components": [{"type": "EnemyController", "moveSpeed": -1}]}})",
             "/root/components/0/moveSpeed", ">= 0"},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ContentLoader::Built built = engine::ContentLoader::Build(engine::ContentLoader::Parse(c.json, c.file));
        // An empty C string has its terminator at index 0, so this tests for "" without building a
        // std::string.
        if (c.path[0] == 0) {
            for (const auto& e : built.errors) ADD_FAILURE() << e.Text();
            // A document that loads leaves built objects behind, so they are discarded before the
            // next row. The refused rows need no such call, as they are checked below to have
            // neither a root nor roots.
            engine::ContentLoader::Discard(built);
            continue;
        }
        // Must stop the test on a mismatch, because errors[0] is read next. Asking for exactly one
        // also catches a single mistake being reported twice.
        ASSERT_EQ(built.errors.size(), 1u);
        const engine::ContentError& e = built.errors[0];
        EXPECT_EQ(e.file, c.file);
        EXPECT_EQ(e.path, c.path);
        EXPECT_NE(e.message.find(c.messagePart), std::string::npos) << e.Text();
        EXPECT_EQ(built.root, nullptr);  // a refused file builds nothing
        EXPECT_TRUE(built.roots.empty());
    }
}

// A spawner kept as a template of its own gets its place where it is
// instanced: inside a chunk it is fine, at a scene's root it is refused at
// the instance, naming the component.
TEST_F(LevelTest, ASpawnerTemplateIsCheckedWhereItIsPlaced) {
    const std::filesystem::path root = DataDir() / "content";
    std::filesystem::create_directories(root / "templates");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any scene that instances it is built.
    std::ofstream(root / "templates/Spawner.json")
            << R"({"kind": "template", "root": {"name": "Spawner", "components": [{"type": "EnemySpawner"}]}})";
    // Has to come before the Build calls below, which look up "@templates/Spawner" under this
    // folder.
    engine::Resources::Root(root);
    struct Case {
        const char* json;
        const char* path;  // "" when the scene is fine
    };
    // In the second scene the spawner is the root at index 1, so the error is expected at
    // "/roots/1". The path stops at the instance, since the component itself is not written in the
    // scene's JSON.
    const Case cases[] = {
            {R"({"kind": "scene", "name": "S", "roots": [{"name": "Chunk", "children": [{"instance": "@templates/Spawner"}]}]})",
             ""},
            {R"({"kind": "scene", "name": "S", "roots": [{"name": "A"}, {"instance": "@templates/Spawner"}]})",
             "/roots/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::ContentLoader::Built built =
                engine::ContentLoader::Build(engine::ContentLoader::Parse(c.json, "scenes/S.json"));
        if (c.path[0] == 0) {
            for (const auto& e : built.errors) ADD_FAILURE() << e.Text();
            engine::ContentLoader::Discard(built);
            continue;
        }
        ASSERT_EQ(built.errors.size(), 1u);
        EXPECT_EQ(built.errors[0].file, "scenes/S.json");
        EXPECT_EQ(built.errors[0].path, c.path);
        // The path cannot point at the component here, so the message has to name both it and the
        // object that carries it.
        EXPECT_NE(built.errors[0].message.find("component EnemySpawner of 'Spawner'"), std::string::npos)
                << built.errors[0].Text();
    }
}

}  // namespace
}  // namespace level_test
