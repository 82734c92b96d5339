// What a player sees on the first frame of the first launch: the game run as
// shipped (the tolm executable, drawing offscreen through Mesa), its
// screenshot read back and checked where the HUD and the player must be.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "engine/render/Bitmap.h"

namespace {

struct Region {
    const char* what;
    int left, top, right, bottom;  // pixels from the top-left corner, inclusive
    std::function<bool(int r, int g, int b)> matches;
    int atLeast;  // pixels that must match
};

bool Near(int v, int target, int tolerance) { return v >= target - tolerance && v <= target + tolerance; }

TEST(FirstFrameShotTest, ShowsTheHudBarTheLevelLabelAndThePlayer) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tolm-first-frame-shot";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path shot = dir / "first.png";
    const std::string command = std::string("\"") + TOLM_EXECUTABLE + "\" --offscreen --frames 1 --content \"" +
                                TOLM_SOURCE_DIR "/content\" --data-dir \"" + (dir / "data").string() +
                                "\" --screenshot \"" + shot.string() + "\" > \"" + (dir / "log.txt").string() +
                                "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    auto image = engine::ReadPng(shot, &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 540);
    ASSERT_EQ(image->height, 960);

    const Region regions[] = {
            // "Level 1" in white at the top centre.
            {"level label", 170, 20, 370, 80, [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; }, 150},
            // The progress bar's dark track (#1B1E33) under it.
            {"progress bar", 110, 96, 430, 120,
             [](int r, int g, int b) { return Near(r, 27, 10) && Near(g, 30, 10) && Near(b, 51, 10); }, 2000},
            // Its door marker, gold, at 0.9 of the bar.
            {"door marker", 380, 90, 420, 126, [](int r, int g, int b) { return r > 200 && g > 150 && b < 110; }, 30},
            // The player's orange torso, below the middle of the screen.
            {"player", 200, 480, 340, 720, [](int r, int g, int b) { return r > 170 && g > 60 && g < 170 && b < 110; },
             300},
    };
    for (const Region& region : regions) {
        int count = 0;
        for (int y = region.top; y <= region.bottom; ++y)
            for (int x = region.left; x <= region.right; ++x) {
                const int row = image->height - 1 - y;  // the bitmap's rows are bottom-up
                const std::uint8_t* p = &image->pixels[(static_cast<std::size_t>(row) * image->width + x) * 4];
                if (region.matches(p[0], p[1], p[2])) ++count;
            }
        EXPECT_GE(count, region.atLeast) << region.what << " (screenshot kept at " << shot << ")";
    }
}

}  // namespace
