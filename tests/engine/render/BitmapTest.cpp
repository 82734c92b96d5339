#include "engine/render/Bitmap.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

#include "tests/support/TestWorld.h"

namespace render_test {
namespace {

using namespace engine;

class BitmapTest : public tolm::testing::TestWorld {};

// Noise, so that the PNG cannot compress to a few bytes.
Bitmap Noise(int size, std::uint32_t seed) {
    Bitmap image;
    image.width = image.height = size;
    image.pixels.resize(static_cast<std::size_t>(size * size * 4));
    for (std::uint8_t& b : image.pixels) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return image;
}

std::size_t FilesIn(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// A write that runs out of room (here: the process's file size limit, which
// holds for root too, standing in for a full disk) is a failure, and the
// image already at the path stays whole.
TEST_F(BitmapTest, AWriteThatRunsOutOfRoomFailsAndKeepsTheOldImage) {
    std::filesystem::path file = DataDir() / "shot.png";
    Bitmap old = Noise(4, 1);
    ASSERT_TRUE(WritePng(file, old, false));
    std::uintmax_t oldSize = std::filesystem::file_size(file);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool written = WritePng(file, Noise(64, 2), false, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(file), oldSize);
    std::optional<Bitmap> back = ReadPng(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, old.pixels);
    EXPECT_EQ(FilesIn(DataDir()), 1u) << "a temporary was left behind";
}

// Paths that cannot hold a file fail with the path named, for root too.
TEST_F(BitmapTest, AWriteWhereNoFileCanBeFailsNamingThePath) {
    std::ofstream(DataDir() / "file.txt") << "a file, not a directory";
    for (const std::filesystem::path& file :
         {DataDir() / "file.txt" / "shot.png", DataDir() / "missing" / "shot.png", DataDir()}) {
        std::string error;
        EXPECT_FALSE(WritePng(file, Noise(4, 3), true, &error)) << file;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace render_test
