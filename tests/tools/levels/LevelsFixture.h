#pragma once
// LevelsTest: a TestWorld with a fresh content root, helpers to write and
// load content files, and a stand-in level record for sequence tests.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/content/Resources.h"
#include "tests/support/TestWorld.h"
#include "tools/levels/LevelData.h"

namespace levels_test {

// A record that only answers which one it is; it never loads anything.
class NamedRecord : public PellkinTools::LevelManager::LevelData {
    TOLM_CLASS(NamedRecord, PellkinTools::LevelManager::LevelData)
public:
    void Load(std::function<void(float)>, std::function<void()>) override {}
    void Unload(std::function<void()>) override {}
};

class LevelsTest : public tolm::testing::TestWorld {
protected:
    LevelsTest() { UseContent(DataDir() / "content"); }

    // Writes CONTENT/path.json.
    void Write(const std::string& path, std::string_view json) {
        std::filesystem::path file = DataDir() / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << json;
    }

    // Writes a data asset file "levels/NAME" of the given type and fields.
    void WriteAsset(const std::string& name, std::string_view type, std::string_view fields) {
        Write("levels/" + name, R"({"kind": "asset", "type": ")" + std::string(type) + R"(", "name": ")" + name +
                                        R"(", "fields": )" + std::string(fields) + "}");
    }

    // Loads a content file, failing the test when it does not load as a T.
    template <class T>
    T* Load(const std::string& path) {
        engine::ContentErrors errors;
        engine::Object* loaded = engine::Resources::Load(path, errors);
        for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
        T* typed = dynamic_cast<T*>(loaded);
        if (!typed) ADD_FAILURE() << path << " did not load as the expected kind";
        return typed;
    }

    // The name of a record, or "none".
    static std::string NameOf(const PellkinTools::LevelManager::LevelData* record) {
        return record ? std::string(record->Name()) : "none";
    }
};

}  // namespace levels_test
