// ProcessStats reads what the kernel says the process holds: a descriptor
// opened shows at once and goes when closed; memory written shows as
// resident.

#include "engine/core/ProcessStats.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace core_test {

using engine::ProcessStats;

TEST(ProcessStatsTest, AnOpenedFileCountsUntilItIsClosed) {
    const int before = ProcessStats::OpenFileDescriptors();
    ASSERT_GT(before, 0);  // standard input, output and error at least
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ProcessStats::OpenFileDescriptors(), before + 1);
    std::fclose(file);
    EXPECT_EQ(ProcessStats::OpenFileDescriptors(), before);
}

TEST(ProcessStatsTest, MemoryWrittenBecomesResident) {
    constexpr std::size_t kBytes = 64u << 20;
    const std::int64_t before = ProcessStats::ResidentBytes();
    ASSERT_GT(before, 0);
    auto block = std::make_unique<char[]>(kBytes);
    std::memset(block.get(), 1, kBytes);
    EXPECT_GE(ProcessStats::ResidentBytes() - before, static_cast<std::int64_t>(kBytes) * 9 / 10);
    EXPECT_EQ(block[kBytes - 1], 1);
}

}  // namespace core_test
