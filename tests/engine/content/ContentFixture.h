#pragma once
// ContentTest: a TestWorld whose content root is a fresh directory under the
// test's data directory, with an empty Resources cache, and helpers to write
// content files there and load them.

#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "tests/engine/content/ContentKinds.h"
#include "tests/support/TestWorld.h"

namespace content_test {

class ContentTest : public tolm::testing::TestWorld {
protected:
    ContentTest() { UseContent(ContentRoot()); }

    std::filesystem::path ContentRoot() const { return DataDir() / "content"; }

    // Writes CONTENT/path.json.
    void Write(const std::string& path, std::string_view json) {
        std::filesystem::path file = ContentRoot() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << json;
    }
    void Write(const std::map<std::string, std::string>& files) {
        for (const auto& [path, json] : files) Write(path, json);
    }

    // Loads a template through Resources (failing the test with its errors
    // when it does not load) and spawns it into the test scene.
    engine::SceneObject* SpawnTemplate(const std::string& path) {
        engine::ContentErrors errors;
        auto* tmpl = dynamic_cast<engine::SceneObject*>(engine::Resources::Load(path, errors));
        for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
        if (!tmpl) {
            ADD_FAILURE() << path << " did not load as a template";
            return nullptr;
        }
        return engine::Spawn(*tmpl);
    }

    static std::vector<std::string> Texts(const engine::ContentErrors& errors) {
        std::vector<std::string> out;
        for (const engine::ContentError& e : errors) out.push_back(e.Text());
        return out;
    }

    static engine::SceneObject& Child(engine::SceneObject& o, std::string_view path) {
        engine::Transform* t = o.GetTransform().Find(path);
        if (!t) throw std::runtime_error("no child " + std::string(path));
        return t->Host();
    }
};

}  // namespace content_test
