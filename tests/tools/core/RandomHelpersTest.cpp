// ListX and RandomX: picks, shuffles and draws, and the errors on empty
// lists. Draws come from the engine's generator, seeded per test.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "tools/core/ListX.h"
#include "tools/core/QuaternionX.h"
#include "tools/core/RandomX.h"

namespace random_helpers_test {

using namespace PellkinTools::Core::Extensions;
using engine::Vector2;
using engine::Vector3;

// Tests list and random helpers in two ways: exact rules such as permutations, bounds and error
// texts are asserted directly, while distributions are sampled many times and compared with a
// tolerance. Calls that take a seed must repeat their result, and the others draw from the
// engine's shared generator. The last test leaves randomness aside and compares rotations.
class RandomHelpersTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts from the same generator
    // state, whatever ran before it. The sampled checks therefore give the same result on each
    // run.
    RandomHelpersTest() { engine::Random::Seed(20240611); }

    // Takes copies because it sorts them. Comparing sorted lists also counts duplicates: {1, 1, 2}
    // and {1, 2, 2} differ here, though as sets they would be equal.
    static bool IsPermutation(std::vector<int> a, std::vector<int> b) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    }
};

TEST_F(RandomHelpersTest, ShuffleRandomItemVisitsEveryElementOncePerRoundOfSeeds) {
    const std::vector<int> list{10, 20, 30, 40, 50};
    const int n = static_cast<int>(list.size());
    // A round is n seeds starting at a multiple of n: round 7 covers 35 to 39, round -1 covers -5
    // to -1. The negative rounds need division that rounds down, since truncation would put -4 to
    // -1 in round 0 and split the round.
    for (int round : {0, 1, 7, -1, -2}) {
        std::vector<int> seen;
        for (int i = 0; i < n; ++i) seen.push_back(ListX::ShuffleRandomItem(list, round * n + i));
        EXPECT_TRUE(IsPermutation(seen, list)) << "round " << round;
    }
    // Seeds 0, 1 and 2 of a three-element list: three different elements.
    const std::vector<int> three{1, 2, 3};
    std::set<int> picked{ListX::ShuffleRandomItem(three, 0), ListX::ShuffleRandomItem(three, 1),
                         ListX::ShuffleRandomItem(three, 2)};
    EXPECT_EQ(picked.size(), 3u);
    EXPECT_EQ(ListX::ShuffleRandomItem(list, 123), ListX::ShuffleRandomItem(list, 123));
}

TEST_F(RandomHelpersTest, SeededShuffleIsARepeatablePermutation) {
    std::vector<int> a(20), b;
    for (int i = 0; i < 20; ++i) a[static_cast<std::size_t>(i)] = i;
    const std::vector<int> original = a;
    // Copied before either shuffle, so both lists start in the same order and only the seed
    // decides the outcome.
    b = a;
    ListX::Shuffle(a, 42);
    ListX::Shuffle(b, 42);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(IsPermutation(a, original));
    EXPECT_NE(a, original);
    ListX::Shuffle(b);  // unseeded: still a permutation
    EXPECT_TRUE(IsPermutation(b, original));
    std::vector<int> one{7};
    ListX::Shuffle(one, 1);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST_F(RandomHelpersTest, RandomPicksStayInRangeAndFailOnEmptyLists) {
    const std::vector<int> list{1, 2, 3, 4};
    std::set<int> indices;
    // The exact set proves that no index falls outside 0 to 3 and that each one turns up. With 200
    // even draws, missing a given index has a chance of about 1 in 10^25.
    for (int i = 0; i < 200; ++i) indices.insert(ListX::RandomIndex(list));
    EXPECT_EQ(indices, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(ListX::RandomItem(list, 9), ListX::RandomItem(list, 9));
    EXPECT_EQ(ListX::RandomIndex(list, 9), ListX::RandomIndex(list, 9));

    const std::vector<int> empty;
    // Unlike RandomItem, this does not throw. The 0 is no valid index into an empty list, so
    // callers must check for emptiness before using it.
    EXPECT_EQ(ListX::RandomIndex(empty), 0);
    // Checks both type and text. A call that returns normally reaches ADD_FAILURE, and an
    // exception of another type leaves the lambda and fails the test.
    auto expectEmptyError = [](auto call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Can't get a random item from an empty list !");
        }
    };
    expectEmptyError([&] { ListX::RandomItem(empty); });
    expectEmptyError([&] { ListX::RandomItem(empty, 3); });
    expectEmptyError([&] { ListX::ShuffleRandomItem(empty, 3); });
    expectEmptyError([] { RandomX::PickRandomFromWeightedProbabilityArray(std::vector<float>{}); });
    EXPECT_THROW(ListX::FirstItem(empty), std::out_of_range);
    EXPECT_THROW(ListX::LastItem(empty), std::out_of_range);
    EXPECT_EQ(ListX::FirstItem(list), 1);
    EXPECT_EQ(ListX::LastItem(list), 4);
}

TEST_F(RandomHelpersTest, AddAndRemoveIfContains) {
    std::vector<int> list{1, 2};
    EXPECT_FALSE(ListX::AddIfNotContains(list, 2));
    // Each value is checked against the list as it stands: 2 is present, the first 3 is appended,
    // and the second 3 then finds it.
    ListX::AddIfNotContains(list, std::vector<int>{2, 3, 3});
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    ListX::AddIfNotContains(list, list);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));

    std::vector<int> twice{1, 2, 2, 3};
    ListX::RemoveIfContains(twice, std::vector<int>{2, 4});
    EXPECT_EQ(twice, (std::vector<int>{1, 2, 3}));  // the first equal one only
    EXPECT_FALSE(ListX::RemoveIfContains(twice, 9));
    // The list is also the source of the values to remove. Reading it live by index would skip
    // some: once 1 is gone from {1, 2, 3}, index 1 holds 3, and 2 would stay.
    ListX::RemoveIfContains(twice, twice);
    EXPECT_TRUE(twice.empty());
}

TEST_F(RandomHelpersTest, GetRandomNumbers) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The range 5 to 8 excludes 8, so only three distinct values exist for four slots. The
        // size stays as asked and the slot left over is 0, which can be told apart here only
        // because 0 is out of range.
        std::vector<int> numbers = RandomX::GetRandomNumbers(5, 8, 4, true);
        ASSERT_EQ(numbers.size(), 4u);
        EXPECT_TRUE(IsPermutation({numbers[0], numbers[1], numbers[2]}, {5, 6, 7}));
        EXPECT_EQ(numbers[3], 0);
    }
    // With repeats allowed, 50 draws from three values are no problem.
    for (int v : RandomX::GetRandomNumbers(5, 8, 50, false)) {
        EXPECT_GE(v, 5);
        EXPECT_LT(v, 8);
    }
    EXPECT_TRUE(RandomX::GetRandomNumbers(0, 10, 0, true).empty());
    EXPECT_TRUE(RandomX::GetRandomNumbers(0, 10, -2, false).empty());
}

TEST_F(RandomHelpersTest, WeightedPicksFollowTheWeights) {
    int counts[3] = {};
    // The weights total 4, so the shares are 1/4 and 3/4. Over 8000 draws the standard deviation
    // is about 0.005, which makes the tolerance of 0.03 some six times that.
    for (int i = 0; i < 8000; ++i) ++counts[RandomX::PickRandomFromWeightedProbabilityArray({1, 3, 0})];
    EXPECT_NEAR(counts[0] / 8000.0, 0.25, 0.03);
    EXPECT_NEAR(counts[1] / 8000.0, 0.75, 0.03);
    EXPECT_EQ(counts[2], 0);  // reaching the total never needs the zero weight after it

    using Pick = RandomX::WeightedValue<std::string>;
    const std::vector<Pick> picks{{"common", 9}, {"rare", 1}};
    EXPECT_EQ(Pick::GetWeights(picks), (std::vector<float>{9, 1}));
    int rare = 0;
    for (int i = 0; i < 4000; ++i) rare += RandomX::PickRandomFromWeightedProbabilityArray(picks) == "rare";
    EXPECT_NEAR(rare / 4000.0, 0.1, 0.03);
    EXPECT_THROW(RandomX::PickRandomFromWeightedProbabilityArray(std::vector<Pick>{}), std::out_of_range);
}

TEST_F(RandomHelpersTest, RandomVectorsUseTheNegatedMinimumAsLowerBound) {
    bool sawNegative = false;
    for (int i = 0; i < 300; ++i) {
        // The first argument is a distance below zero: (2, 5) spans -2 to 5. In the vector forms
        // this holds per component, so z with 3 and 0 spans -3 to 0.
        Vector3 v = RandomX::RandomVector3(2, 5);
        for (float c : {v.x, v.y, v.z}) {
            EXPECT_GE(c, -2);
            EXPECT_LE(c, 5);
            sawNegative |= c < 0;
        }
        Vector2 w = RandomX::RandomVector2({1, 2}, {3, 4});
        EXPECT_TRUE(w.x >= -1 && w.x <= 3 && w.y >= -2 && w.y <= 4);
        Vector3 u = RandomX::RandomVector3(Vector3{1, 0, 3}, Vector3{1, 2, 0});
        EXPECT_TRUE(u.x >= -1 && u.x <= 1 && u.y >= 0 && u.y <= 2 && u.z >= -3 && u.z <= 0);
    }
    // Draws from 2 to 5 or from 0 to 5 would pass the bounds above, and this check rules them out.
    EXPECT_TRUE(sawNegative);
}

TEST_F(RandomHelpersTest, TiltedDirectionsAndRays) {
    const Vector3 dir{0, 0, 1};
    // The cross product is (-1.12, 1.1, 0), about 1.57 long, so a tilt of 30 degrees adds about
    // 0.785. The expected length holds only while this vector matches the one the helper uses.
    const float side = Vector3::Cross(dir, {1.1f, 1.12f, 1.8f}).Magnitude();
    for (int i = 0; i < 50; ++i) {
        // The tilt is perpendicular to dir, of |side| · sin(angle).
        Vector3 exact = RandomX::RandomVector3(dir, 30, false) - dir;
        EXPECT_NEAR(Vector3::Dot(exact, dir), 0, 1e-5);
        EXPECT_NEAR(exact.Magnitude(), side * 0.5f, 1e-4);
        // With true the angle is drawn up to 30 degrees, so only an upper limit can be checked.
        Vector3 upTo = RandomX::RandomVector3(dir, 30, true) - dir;
        EXPECT_LE(upTo.Magnitude(), side * 0.5f + 1e-4);
    }

    struct Ray {
        Vector3 origin, direction;
    };
    // An angle range of 0 to 0 leaves the direction untilted, so normalisation shows alone: (0, 2,
    // 0) becomes (0, 1, 0). In the next call, the negative last argument reverses the direction.
    Ray straight = RandomX::RandomRay<Ray>({1, 2, 3}, {0, 2, 0}, {0, 0}, 5);
    EXPECT_EQ(straight.origin, (Vector3{1, 2, 3}));
    EXPECT_EQ(straight.direction, (Vector3{0, 1, 0}));
    EXPECT_EQ(RandomX::RandomRay<Ray>({}, {0, 1, 0}, {0, 0}, -2).direction, (Vector3{0, -1, 0}));
    Ray tilted = RandomX::RandomRay<Ray>({}, {0, 1, 0}, {10, 40}, 3);
    EXPECT_NEAR(tilted.direction.Magnitude(), 1, 1e-5);
    EXPECT_GT(tilted.direction.y, 0);  // tilted sideways, never turned back
}

TEST_F(RandomHelpersTest, QuaternionsEqualWithinTolerance) {
    using engine::Quaternion;
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion negated{-q.x, -q.y, -q.z, -q.w};  // the same rotation
    EXPECT_TRUE(QuaternionX::IsEqualTo(q, negated, 0));
    // One degree apart, so the tolerances 0.5 and 1.5 lie on either side of the real difference.
    const Quaternion turned = Quaternion::AngleAxis(1, Vector3::up) * q;
    EXPECT_FALSE(QuaternionX::IsEqualTo(q, turned, 0.5f));
    EXPECT_TRUE(QuaternionX::IsEqualTo(q, turned, 1.5f));
    EXPECT_TRUE(QuaternionX::IsEqualTo(q, turned, -1.5f));  // the tolerance's sign does not matter
}

}  // namespace random_helpers_test
