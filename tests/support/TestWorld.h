#pragma once
// TestWorld: a GoogleTest fixture with an isolated World on the virtual clock
// (every frame 1/60 s, the real clock too), a scene to put objects in, and a
// temporary data directory removed afterwards, which is also the persistent
// data directory (stored settings, save files). Frames are stepped by hand.
// Each World has its own content root and cache, and the libraries' other
// process-wide state is put back when a World ends, so a test starts clean.

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

#include "engine/core/World.h"

namespace tolm::testing {

class TestWorld : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    TestWorld();
    ~TestWorld() override;

    engine::World& World() { return *m_world; }
    engine::Scene& TestScene() { return *m_scene; }
    const std::filesystem::path& DataDir() const { return m_dataDir; }

    // Runs n frames of 1/60 s.
    void Frames(int n = 1);
    // Runs frames until at least `seconds` of unscaled time have passed.
    void Seconds(double seconds);

    // A new object in the test scene (or under parent).
    engine::SceneObject& Make(std::string_view name, engine::SceneObject* parent = nullptr) {
        return m_world->CreateObject(name, parent);
    }

    // Tears the world down now (destruction callbacks run) and makes a new
    // one, on the same content root.
    void RebuildWorld();
    // Points this world's content root, and that of every world RebuildWorld
    // makes, at `root`.
    void UseContent(const std::filesystem::path& root);

private:
    std::unique_ptr<engine::World> m_world;
    engine::Scene* m_scene = nullptr;
    std::filesystem::path m_dataDir;
    std::filesystem::path m_contentRoot;  // empty: each world's default
};

}  // namespace tolm::testing
