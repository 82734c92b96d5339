// Haptics: every request is recorded, in order, with its real time; a run
// without a window records without rumbling anything.

#include "engine/services/Haptics.h"

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace services_test {

using namespace engine::services;

class HapticsTest : public tolm::testing::TestWorld {};

TEST_F(HapticsTest, EveryRequestIsRecordedInOrderWithItsRealTime) {
    Haptics& haptics = Haptics::Current();
    haptics.Play(HapticKind::LightImpact);
    Seconds(0.5);
    haptics.Play(HapticKind::Success);
    haptics.Play(HapticKind::LightImpact);

    const auto& requests = haptics.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, HapticKind::LightImpact);
    EXPECT_EQ(requests[1].kind, HapticKind::Success);
    EXPECT_EQ(requests[2].kind, HapticKind::LightImpact);
    EXPECT_NEAR(requests[1].realTime - requests[0].realTime, 0.5, 1.0 / 60);
    for (const auto& r : requests) EXPECT_EQ(r.rumbled, 0);  // no window, no controller looked for
}

// The player's "vibration" switch: off, nothing is played, recorded or counted.
TEST_F(HapticsTest, SwitchedOffItPlaysAndCountsNothing) {
    Haptics& haptics = Haptics::Current();
    haptics.Play(HapticKind::LightImpact);
    haptics.Enabled(false);
    haptics.Play(HapticKind::LightImpact);
    haptics.Play(HapticKind::Success);
    haptics.Enabled(true);
    haptics.Play(HapticKind::LightImpact);
    EXPECT_EQ(haptics.Requests().size(), 2u);
    EXPECT_EQ(haptics.Played(HapticKind::LightImpact), 2u);
    EXPECT_EQ(haptics.Played(HapticKind::Success), 0u);
}

// Hours of shooting keep a bounded record whose end is the latest requests.
TEST_F(HapticsTest, ALongRunKeepsTheLatestRequestsAndABoundedRecord) {
    Haptics& haptics = Haptics::Current();
    const std::size_t total = 10 * Haptics::kKeptRequests + 3;
    for (std::size_t i = 0; i < total; ++i) haptics.Play(HapticKind::LightImpact);
    haptics.Play(HapticKind::Success);
    const auto& requests = haptics.Requests();
    EXPECT_GE(requests.size(), Haptics::kKeptRequests);
    EXPECT_LT(requests.size(), 2 * Haptics::kKeptRequests);
    EXPECT_EQ(requests.back().kind, HapticKind::Success);
    EXPECT_EQ(requests[requests.size() - 2].kind, HapticKind::LightImpact);
}

TEST(HapticPatterns, EachKindHasItsOwnValidRumble) {
    const HapticKind kinds[] = {HapticKind::Success, HapticKind::Failure, HapticKind::LightImpact,
                                HapticKind::MediumImpact};
    for (HapticKind kind : kinds) {
        HapticPattern p = PatternOf(kind);
        EXPECT_GT(p.milliseconds, 0u) << ToString(kind);
        EXPECT_GT(p.low + p.high, 0) << ToString(kind);
        EXPECT_LE(std::max(p.low, p.high), 1) << ToString(kind);
    }
    // Stronger kinds are longer than the light tap the shots use.
    EXPECT_LT(PatternOf(HapticKind::LightImpact).milliseconds, PatternOf(HapticKind::MediumImpact).milliseconds);
    EXPECT_LT(PatternOf(HapticKind::MediumImpact).milliseconds, PatternOf(HapticKind::Failure).milliseconds);
}

}  // namespace services_test
