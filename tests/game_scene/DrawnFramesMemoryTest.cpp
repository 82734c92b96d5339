// The shipped game drawn offscreen (SDL's offscreen driver, Mesa's software
// renderer) for a thousand frames: what the process holds must level off
// once the first few hundred frames have filled the caches. A driver handed
// frames faster than it draws them holds every one it has not drawn yet;
// unless the backend waits for it, that shows here as growth of about
// 0.6 MB a frame. Under AddressSanitizer the game itself is slower than the
// driver, so there the test mostly checks that nothing else grows.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/core/ProcessStats.h"
#include "engine/storage/Files.h"
#include "game/GameBoot.h"

namespace {

constexpr int kFirstJudgedFrame = 300;
constexpr int kFrames = 1000;
// What the game may still gain over the judged 700 frames. Measured: about
// 1 MB (9 under AddressSanitizer, whose quarantine keeps freed blocks
// resident until it is full); frames piling up in the driver, over 400.
constexpr std::int64_t kGrowthAllowed = 16 << 20;

TEST(DrawnFramesMemoryTest, ResidentMemoryLevelsOffOverAThousandGameFrames) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tolm-drawn-frames-memory";
    std::filesystem::remove_all(dir);
    engine::Files::PersistentDataDirectory(dir);

    // The software renderer with one rasterising thread (it reads this when
    // the first context is made) draws slower than the game hands it frames,
    // as a slow machine does, whatever else the machine is busy with.
    setenv("LP_NUM_THREADS", "1", 1);
    engine::AppOptions options;
    options.headless = false;
    options.offscreen = true;
    options.width = 135;  // a quarter of the window's size: the same draws, a quicker test
    options.height = 240;
    options.contentRoot = TOLM_SOURCE_DIR "/content";
    engine::Application app(options);
    app.FirstScene([](engine::World& world) { GameBoot::FirstScene(world); });
    ASSERT_TRUE(app.Start()) << app.StartError();

    std::ostringstream samples;
    std::int64_t judgedFrom = -1;
    for (int frame = 1; frame <= kFrames; ++frame) {
        app.Step();
        if (frame % 100 == 0) {
            const std::int64_t resident = engine::ProcessStats::ResidentBytes();
            samples << " " << frame << ": " << (resident >> 20) << " MB";
            if (frame == kFirstJudgedFrame) judgedFrom = resident;
        }
    }
    const std::int64_t growth = engine::ProcessStats::ResidentBytes() - judgedFrom;
    ASSERT_GT(judgedFrom, 0) << "resident memory cannot be read";
    EXPECT_LE(growth, kGrowthAllowed) << "grew " << (growth >> 20) << " MB from frame " << kFirstJudgedFrame << " to "
                                      << kFrames << "; resident memory by frame:" << samples.str();
    app.Shutdown();
}

}  // namespace
