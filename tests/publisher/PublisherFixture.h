#pragma once
// A test world with its own content root (empty unless a test writes to
// it, plus the banner strip template the ads facade expects) and readers
// for the three event records.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/services/EventFile.h"
#include "tests/support/TestWorld.h"

namespace publisher_test {

class PublisherTest : public tolm::testing::TestWorld {
protected:
    PublisherTest() {
        UseContent(DataDir() / "content");
        Write("BannerBackground", R"({"kind": "template", "root": {"name": "BannerBackground",
            "components": [{"type": "Canvas"}],
            "children": [{"name": "Strip", "components": [
                {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [0, 50]},
                {"type": "Image"}]}]}})");
    }

    // A content file (path without ".json").
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::path file = DataDir() / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        engine::Resources::Clear();
    }

    std::vector<engine::services::EventFields> Events(const std::string& service) {
        return engine::services::ReadEventFile(DataDir() / service / "events.jsonl").events;
    }
    // Each event without its time and id, for whole-list comparisons.
    std::vector<engine::services::EventFields> Bare(const std::string& service) {
        std::vector<engine::services::EventFields> out = Events(service);
        for (auto& e : out) {
            e.erase("ts");
            e.erase("id");
            e.erase("seq");
        }
        return out;
    }
    std::string FileText(const std::string& service) {
        std::ifstream in(DataDir() / service / "events.jsonl");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A new World on the same data directory: the next launch of the game.
    void Relaunch() { RebuildWorld(); }
};

}  // namespace publisher_test
