/*
 * Runs each test in its own World over a fresh temporary directory, which is set before the World
 * is made. RebuildWorld replaces the World but keeps the directory and any root given to
 * UseContent. Time moves only as Frames and Seconds step it, since the real clock returns the
 * unscaled time.
 */
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <string>

#include "engine/content/Resources.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"

namespace tolm::testing {

TestWorld::TestWorld() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolm-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("TestWorld: cannot create a temporary data directory");
    m_dataDir = made;
    engine::Files::PersistentDataDirectory(m_dataDir);
    RebuildWorld();
}

TestWorld::~TestWorld() {
    // The World ends while the settings store and directory still exist, and the store closes
    // before its files go.
    m_world.reset();
    engine::StoredSettings::CloseShared();
    std::error_code ignored;
    std::filesystem::remove_all(m_dataDir, ignored);
}

void TestWorld::RebuildWorld() {
    m_world.reset();
    m_world = std::make_unique<engine::World>();
    m_world->MakeCurrent();
    engine::Clock& clock = m_world->GetClock();
    clock.realTime = [&clock] { return clock.unscaledTime; };
    m_scene = &m_world->CreateScene("Test", 0);
    if (!m_contentRoot.empty()) engine::Resources::Root(m_contentRoot);
}

void TestWorld::UseContent(const std::filesystem::path& root) {
    m_contentRoot = root;
    m_world->MakeCurrent();
    engine::Resources::Root(root);
}

void TestWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) m_world->Frame(kFrame);
}

void TestWorld::Seconds(double seconds) {
    // The 1e-9 absorbs rounding, so Seconds(0.05) stays at three frames even if their sum falls
    // just short.
    double end = m_world->GetClock().unscaledTime + seconds - 1e-9;
    while (m_world->GetClock().unscaledTime < end) m_world->Frame(kFrame);
}

}  // namespace tolm::testing
