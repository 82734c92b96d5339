/*
 * Checks which level record a sequence picks for an index, in its loop, loop-with-hub and
 * loop-and-step kinds. Each test writes JSON assets through the fixture helpers, loads the
 * sequence back through the resource loader, and compares record names from GetLevel. The helpers
 * reuse fixed asset names, so a test that builds a second sequence clears the loaded resources
 * first. Error cases also count captured log messages, and the step tests look into the sequence's
 * cache.
 */
#include "tools/levels/LevelSequence.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/tools/levels/LevelsFixture.h"
#include "tools/levels/LevelSequenceByLoopAndStep.h"

namespace levels_test {

using namespace PellkinTools::LevelManager;
using engine::LogCapture;
using engine::LogKind;

class LevelSequenceTest : public LevelsTest {
protected:
    // Record assets "levels/NAME" for each name, and the "@levels/NAME"
    // references to them as a JSON array.
    std::string Records(const std::vector<std::string>& names) {
        // Call this for its side effect too: the record files must exist before a sequence that
        // refers to them is loaded. Names go into the JSON unescaped, so they must hold no quotes
        // or backslashes.
        std::string refs = "[";
        for (const std::string& name : names) {
            // The name is both the asset name and m_id, which lets a test identify an answer by
            // name alone.
            WriteAsset(name, "NamedRecord", R"({"m_id": ")" + name + R"("})");
            // A size above 1 means something follows the opening bracket, so a comma is due. No
            // names give "[]".
            refs += (refs.size() > 1 ? ", " : "") + std::string("\"@levels/") + name + "\"";
        }
        return refs + "]";
    }
    static std::vector<std::string> Names(const std::string& prefix, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
        return names;
    }

    LevelSequence* Loop(int count, int resetIndex) {
        // Records runs while the arguments are built, so the level files are on disk before Load
        // follows the references.
        WriteAsset("Loop", "LevelSequenceByLoop",
                   R"({"m_levelsData": )" + Records(Names("L", count)) + R"(, "m_resetIndex": )" +
                           std::to_string(resetIndex) + "}");
        return Load<LevelSequence>("levels/Loop");
    }

    // A step-kind sequence: loops as (levelMin, [pool of each step]).
    LevelSequenceByLoopAndStep* Steps(const std::vector<std::pair<int, std::vector<std::vector<std::string>>>>& loops,
                                      int seed = 7) {
        std::string json =
                R"({"m_defaultlevel": "@levels/Default", "m_seed": )" + std::to_string(seed) + R"(, "m_loops": [)";
        // The returned array is dropped; only the Default file is needed, since m_defaultlevel
        // names it directly.
        Records({"Default"});
        for (std::size_t l = 0; l < loops.size(); ++l) {
            json += (l ? ", " : "") + std::string(R"({"m_levelMin": )") + std::to_string(loops[l].first) +
                    R"(, "m_steps": [)";
            for (std::size_t s = 0; s < loops[l].second.size(); ++s)
                json += (s ? ", " : "") + std::string(R"({"m_levels": )") + Records(loops[l].second[s]) + "}";
            json += "]}";
        }
        WriteAsset("Steps", "LevelSequenceByLoopAndStep", json + "]}");
        return Load<LevelSequenceByLoopAndStep>("levels/Steps");
    }
};

TEST_F(LevelSequenceTest, ByLoopPlaysTheListOnceThenLoopsOverItsTail) {
    struct Case {
        int count, reset;
        std::vector<std::pair<int, std::string>> expected;
    };
    // Past the end, the index wraps over the tail from reset to the last record. With 10 records
    // and reset 3 the tail has 7, so index 1000 gives 3 + (1000 - 10) % 7 = 6, or L6. Reset 3 of 4
    // leaves a tail of one, which repeats L3. The largest int checks that the arithmetic does not
    // overflow.
    const std::vector<Case> cases = {
            {10, 3, {{0, "L0"}, {9, "L9"}, {10, "L3"}, {16, "L9"}, {17, "L3"}, {1000, "L6"}}},
            {4, 0, {{4, "L0"}, {5, "L1"}, {6, "L2"}, {7, "L3"}, {8, "L0"}}},
            {4, 3, {{3, "L3"}, {4, "L3"}, {5, "L3"}, {99, "L3"}}},
            {1, 0, {{0, "L0"}, {1, "L0"}, {2147483647, "L0"}}},
    };
    for (const Case& c : cases) {
        engine::Resources::Clear();
        LevelSequence* sequence = Loop(c.count, c.reset);
        ASSERT_TRUE(sequence);
        for (auto [index, name] : c.expected)
            EXPECT_EQ(NameOf(sequence->GetLevel(index)), name)
                    << c.count << " records, reset " << c.reset << ", index " << index;
    }
}

TEST_F(LevelSequenceTest, HubAnswersEveryNegativeIndex) {
    Records({"Hub"});
    WriteAsset("Hubbed", "LevelSequenceByLoopAndHub",
               R"({"m_hubData": "@levels/Hub", "m_levelsData": )" + Records(Names("L", 3)) + R"(, "m_resetIndex": 1})");
    auto* sequence = Load<LevelSequenceByLoopAndHub>("levels/Hubbed");
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->NbLevels(), 3);
    // From index 3 on, the tail L1, L2 alternates: index 5 gives 1 + (5 - 3) % 2 = 1.
    for (auto [index, name] : std::vector<std::pair<int, std::string>>{
                 {-1, "Hub"}, {-1000, "Hub"}, {0, "L0"}, {2, "L2"}, {3, "L1"}, {4, "L2"}, {5, "L1"}})
        EXPECT_EQ(NameOf(sequence->GetLevel(index)), name) << index;
}

TEST_F(LevelSequenceTest, MisauthoredLoopsAnswerNoneWithAnError) {
    LogCapture log;
    // Reset 3 with three records leaves an empty tail, so there is nothing to wrap over.
    LevelSequence* sequence = Loop(3, 3);
    EXPECT_EQ(NameOf(sequence->GetLevel(2)), "L2");  // inside the list the reset index plays no part
    EXPECT_EQ(sequence->GetLevel(3), nullptr);
    EXPECT_TRUE(log.Contains("m_resetIndex 3 is outside 0..2"));
    EXPECT_EQ(sequence->GetLevel(-1), nullptr);
    EXPECT_TRUE(log.Contains("no level record for index -1"));

    engine::Resources::Clear();
    EXPECT_EQ(Loop(0, 0)->GetLevel(0), nullptr);
    EXPECT_TRUE(log.Contains("no level records"));
    // The capture spans both sequences: one error each for index 3, index -1 and the empty list.
    EXPECT_EQ(log.CountOf(LogKind::Error), 3);
}

TEST_F(LevelSequenceTest, StepKindCyclesStepsAndStartsEveryPassWithThePoolsFirst) {
    auto* sequence = Steps({{0, {{"A0", "A1", "A2"}, {"B0", "B1", "B2"}}}});
    ASSERT_TRUE(sequence);
    // Only index 0 is pinned to a name. The later checks look at the first letter, which
    // identifies the step's pool and leaves the order within it open.
    EXPECT_EQ(NameOf(sequence->GetLevel(0)), "A0");
    EXPECT_EQ(NameOf(sequence->GetLevel(1))[0], 'B');
    EXPECT_EQ(NameOf(sequence->GetLevel(2))[0], 'A');
    EXPECT_EQ(NameOf(sequence->GetLevel(3))[0], 'B');
}

TEST_F(LevelSequenceTest, EachPassThroughAPoolIsAPermutationThatChangesWithThePass) {
    std::vector<std::string> pool = Names("P", 5);
    auto* sequence = Steps({{0, {pool}}});
    std::set<std::vector<std::string>> orders;
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<std::string> order;
        for (int i = 0; i < 5; ++i) order.push_back(NameOf(sequence->GetLevel(pass * 5 + i)));
        EXPECT_EQ(order[0], "P0") << "pass " << pass;
        // Five draws that cover five distinct names can hold no repeat, so comparing sets proves a
        // permutation.
        EXPECT_EQ(std::set<std::string>(order.begin(), order.end()), std::set<std::string>(pool.begin(), pool.end()))
                << "pass " << pass;
        orders.insert(order);
    }
    // Individual passes may share an order; it is enough that the eight are not all alike.
    EXPECT_GT(orders.size(), 1u);
}

// Stored progress is a level index: these orders must never change, or
// players would find themselves on other levels after an update. They were
// checked against a separate implementation of the generator and shuffle.
TEST_F(LevelSequenceTest, ShuffledOrdersArePinned) {
    auto* sequence = Steps({{0, {Names("P", 5)}}}, 7);
    std::string order;
    // Dropping the "P" leaves one digit per level, which holds only for pools of up to ten names.
    // The string reads in passes of five: 01423, 02431, 03124, 03124.
    for (int i = 0; i < 20; ++i) order += NameOf(sequence->GetLevel(i)).substr(1);
    EXPECT_EQ(order, "01423024310312403124");

    engine::Resources::Clear();
    // A negative seed must work too; here the passes are four long: 0132, 0321, 0213.
    sequence = Steps({{0, {Names("P", 4)}}}, -3);
    order.clear();
    for (int i = 0; i < 12; ++i) order += NameOf(sequence->GetLevel(i)).substr(1);
    EXPECT_EQ(order, "013203210213");
}

TEST_F(LevelSequenceTest, StepAnswersAreCachedPerIndex) {
    auto* sequence = Steps({{0, {{"A0", "A1", "A2"}, {"B0", "B1", "B2"}}}});
    // With two steps, index 4 is the third draw from pool A. A pass starts with A0 and repeats
    // nothing, so this is A1 or A2 and must differ from index 0.
    LevelData* first = sequence->GetLevel(4);
    EXPECT_EQ(sequence->CachedLevel(), first);
    sequence->GetLevel(0);
    EXPECT_NE(sequence->CachedLevel(), first);
    EXPECT_EQ(sequence->GetLevel(4), first);
    EXPECT_EQ(sequence->CachedLevel(), first);  // the second time through the cache
    // Three calls but two distinct indices, so the repeated 4 added no entry.
    EXPECT_EQ(sequence->CachedLevels().size(), 2u);
}

TEST_F(LevelSequenceTest, IndexBelowEveryLoopIsRaisedIntoTheFirstLoop) {
    // Steps count from the loop's m_levelMin, not from zero: index 12 is (12 - 10) % 3 = 2, the
    // third step, C0.
    auto* sequence = Steps({{10, {{"A0"}, {"B0"}, {"C0"}}}, {20, {{"Z0"}}}});
    // 3 + 3·3 = 12 is the first index of the same step phase at or above 10.
    EXPECT_EQ(NameOf(sequence->GetLevel(3)), NameOf(sequence->GetLevel(12)));
    EXPECT_EQ(NameOf(sequence->GetLevel(3)), "C0");
    EXPECT_EQ(NameOf(sequence->GetLevel(-1)), "B0");  // −1 + 4·3 = 11
    EXPECT_EQ(NameOf(sequence->GetLevel(25)), "Z0");
    const auto& cache = sequence->CachedLevels();
    // The cache is keyed by the raised index, so 3 and 12 share one entry.
    EXPECT_FALSE(cache.contains(3));
    EXPECT_FALSE(cache.contains(-1));
    EXPECT_TRUE(cache.contains(11));
    EXPECT_TRUE(cache.contains(12));
}

TEST_F(LevelSequenceTest, LastMatchingLoopInListOrderWins) {
    // The minimums are out of order on purpose. Index 25 reaches both 20 and 10, and the later
    // entry wins although its minimum is lower.
    auto* sequence = Steps({{0, {{"A0"}}}, {20, {{"B0"}}}, {10, {{"C0"}}}});
    EXPECT_EQ(NameOf(sequence->GetLevel(5)), "A0");
    EXPECT_EQ(NameOf(sequence->GetLevel(15)), "C0");
    EXPECT_EQ(NameOf(sequence->GetLevel(25)), "C0");
}

TEST_F(LevelSequenceTest, WithoutLoopsTheDefaultAnswersUncached) {
    auto* sequence = Steps({});
    EXPECT_EQ(NameOf(sequence->GetLevel(0)), "Default");
    EXPECT_EQ(NameOf(sequence->GetLevel(-4)), "Default");
    EXPECT_TRUE(sequence->CachedLevels().empty());
    EXPECT_EQ(sequence->CachedLevel(), nullptr);
}

TEST_F(LevelSequenceTest, EmptyStepsAndPoolsAnswerNoneWithAnError) {
    LogCapture log;
    // The first loop has no steps at all; the second has one step whose pool is empty. Each has
    // its own error message.
    auto* sequence = Steps({{5, {}}, {10, {{}}}});
    EXPECT_EQ(sequence->GetLevel(7), nullptr);
    EXPECT_TRUE(log.Contains("has no steps"));
    EXPECT_EQ(sequence->GetLevel(12), nullptr);
    EXPECT_TRUE(log.Contains("pool is empty"));
    EXPECT_EQ(sequence->GetLevel(1), nullptr);  // raised into a loop without steps
    EXPECT_EQ(log.CountOf(LogKind::Error), 3);
}

}  // namespace levels_test
