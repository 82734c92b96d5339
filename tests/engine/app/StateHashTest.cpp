/*
 * Checks which parts of a scene the state hash covers, how a hash is turned into text and back,
 * and how a replay session judges a run against a recording. Build makes the same small scene each
 * time, and Options names the component class and the stored setting to be hashed. The tests
 * rebuild the world, build the scene, run frames and then compare hashes or verdicts, so a
 * difference comes from the change under test and not from an earlier case.
 */
#include "engine/app/StateHash.h"

#include <functional>
#include <gtest/gtest.h>

#include "engine/app/Replay.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/storage/StoredSettings.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

struct Loot {
    int coins = 0;
    TOLM_RECORD(Loot)
};

class Counter : public Component {
    TOLM_CLASS(Counter, Component)
public:
    int count = 0;
    std::vector<Loot> loot;
    Ref<SceneObject> target;
    float scratch = 0;  // not serialized: never hashed
};

// Its value is reflected just like the fields of Counter, but the class is left out of Options. A
// change to it shows that being reflected is not enough to be hashed.
class Unlisted : public Component {
    TOLM_CLASS(Unlisted, Component)
public:
    int value = 0;
};

}  // namespace

TOLM_REFLECT_RECORD(Loot, "test.statehash.Loot") { r.Field<&Loot::coins>("coins"); }
TOLM_REFLECT(Counter, "test.statehash.Counter") {
    t.Field<&Counter::count>("count");
    t.Field<&Counter::loot>("loot");
    t.Field<&Counter::target>("target");
    t.Field<&Counter::scratch>("scratch", 0);
}
TOLM_REFLECT(Unlisted, "test.statehash.Unlisted") { t.Field<&Unlisted::value>("value"); }

class StateHashTest : public tolm::testing::TestWorld {
public:  // the cases below change the scene through a reference to the fixture
    // The first list holds the component classes whose fields are hashed, the second the keys of
    // the stored settings.
    StateHashOptions Options() const { return {{&Counter::StaticType()}, {"level"}}; }

    // A small scene: a parent with a counter, a child with a body and an
    // unlisted component.
    void Build() {
        SceneObject& top = Make("Top");
        top.GetTransform().Position({1, 2, 3});
        m_counter = top.Add<Counter>();
        SceneObject& child = Make("Child", &top);
        m_body = child.Add<RigidBody>();
        m_unlisted = child.Add<Unlisted>();
        m_child = &child;
        m_top = &top;
    }

    // These point into the scene made by the latest Build, so Build has to follow each
    // RebuildWorld before a test uses them.
    SceneObject* m_top = nullptr;
    SceneObject* m_child = nullptr;
    Counter* m_counter = nullptr;
    RigidBody* m_body = nullptr;
    Unlisted* m_unlisted = nullptr;
};

// The second scene is made of new objects, so the hash must not depend on addresses or on anything
// else that differs between two builds.
TEST_F(StateHashTest, TheSameStateBuiltTwiceHashesTheSame) {
    Build();
    Frames(3);
    const std::uint64_t first = StateHash(World(), Options());
    EXPECT_EQ(first, StateHash(World(), Options()));
    RebuildWorld();
    Build();
    Frames(3);
    EXPECT_EQ(first, StateHash(World(), Options()));
}

TEST_F(StateHashTest, WhatMattersChangesTheHashAndWhatDoesNotLeavesIt) {
    struct Case {
        const char* what;
        std::function<void(StateHashTest&)> change;
        bool changes;
    };
    const Case cases[] = {
            {"a position by one bit",
             [](StateHashTest& t) {
                 Vector3 p = t.m_top->GetTransform().Position();
                 // The smallest step a float can take: from 1 to about 1.00000012. A hash that
                 // rounded positions or compared them with a tolerance would miss it.
                 p.x = std::nextafter(p.x, 2.0f);
                 t.m_top->GetTransform().Position(p);
             },
             true},
            {"a rotation",
             [](StateHashTest& t) {
                 t.m_child->GetTransform().EulerAngles({0, 0, 10});
             },
             true},
            {"a scale",
             [](StateHashTest& t) {
                 t.m_child->GetTransform().LocalScale({2, 1, 1});
             },
             true},
            {"an active flag", [](StateHashTest& t) { t.m_child->SetActive(false); }, true},
            {"a velocity",
             [](StateHashTest& t) {
                 t.m_body->Velocity({0, 1, 0});
             },
             true},
            {"a listed field", [](StateHashTest& t) { t.m_counter->count = 1; }, true},
            {"a record in a list", [](StateHashTest& t) { t.m_counter->loot[0].coins = 5; }, true},
            {"a reference", [](StateHashTest& t) { t.m_counter->target = t.m_child; }, true},
            {"a hashed stored setting", [](StateHashTest&) { StoredSettings::Shared().SetInt("level", 2); }, true},
            {"an unserialized field", [](StateHashTest& t) { t.m_counter->scratch = 1; }, false},
            {"an unlisted component", [](StateHashTest& t) { t.m_unlisted->value = 1; }, false},
            {"another stored setting", [](StateHashTest&) { StoredSettings::Shared().SetInt("volume", 3); }, false},
    };
    for (const Case& c : cases) {
        RebuildWorld();
        // The settings are shared by the whole process and outlive the world. With "level" already
        // at 2, the case that sets it to 2 would change nothing and fail.
        StoredSettings::Shared().DeleteAll();
        Build();
        // The record case writes to loot[0], so the list needs an element before the first hash is
        // taken.
        m_counter->loot.resize(1);
        m_body->isKinematic = true;  // stays where it is put
        Frames(1);
        const std::uint64_t before = StateHash(World(), Options());
        // No frame runs between the change and the second hash, so nothing else in the scene can
        // account for a difference.
        c.change(*this);
        EXPECT_EQ(StateHash(World(), Options()) != before, c.changes) << c.what;
    }
}

TEST(HashTextTest, RoundTripsAndRefusesWhatIsNotSixteenHexDigits) {
    for (std::uint64_t v : {0ull, 1ull, 0x0123456789abcdefull, ~0ull}) {
        // Starts at a value that is not in the list, so a parse that reports success without
        // writing its result is caught, even for 0.
        std::uint64_t back = 7;
        ASSERT_TRUE(ParseHashText(HashText(v), back)) << HashText(v);
        EXPECT_EQ(back, v);
    }
    for (const char* bad : {"", "123", "0123456789abcdeg", "0123456789abcdef0"}) {
        // Refused text must leave the output as it was. The bad texts are empty, too short,
        // sixteen characters with a "g" at the end, and seventeen digits.
        std::uint64_t out = 7;
        EXPECT_FALSE(ParseHashText(bad, out)) << bad;
        EXPECT_EQ(out, 7u);
    }
}

// A session replaying its own recording in a fresh world: the verdict for a
// faithful replay, a changed world and a run that stopped early.
TEST_F(StateHashTest, AReplaySessionNamesTheFirstFrameThatDrifts) {
    // The session is created before the first frame so that it sees the whole run. Without a
    // recording to compare with, it only collects hashes: 130 frames give two, the second at frame
    // 120.
    auto record = [this](int frames) {
        RebuildWorld();
        Build();
        m_body->isKinematic = true;
        ReplaySession session(World(), Options(), {}, std::nullopt, 0, 0);
        Frames(frames);
        return session.Recording(frames, {});
    };
    const RecordedRun recorded = record(130);
    ASSERT_EQ(recorded.stateHashes.size(), 2u);
    EXPECT_EQ(recorded.stateHashes[1].frame, 120);

    struct Case {
        const char* what;
        // Empty for the runs that change nothing, which the loop tests before calling it.
        std::function<void(StateHashTest&)> change;
        int frames;
        bool limited;
        const char* verdict;
        bool matched;
    };
    const Case cases[] = {
            {"the same run", nullptr, 130, true, "Replay matched: 2 state hashes over 130 frames", true},
            {"a change after frame 70", [](StateHashTest& t) { t.m_counter->count = 9; }, 130, true,
             "Replay drifted at frame 120: state hash ", false},
            {"cut short by a limit", nullptr, 100, true, "Replay matched: 1 state hash over 100 frames", true},
            {"ended by itself", nullptr, 100, false,
             "Replay drifted: the run ended after 100 frames, the recording ran 130", false},
    };
    for (const Case& c : cases) {
        RebuildWorld();
        Build();
        m_body->isKinematic = true;
        ReplaySession session(World(), Options(), {}, recorded, 0, 0);
        for (int i = 0; i < c.frames; ++i) {
            // At i == 70 seventy frames are done, so the hash at frame 60 has already matched and
            // the one at 120 is the first that can differ.
            if (c.change && i == 70) c.change(*this);
            Frames(1);
        }
        // A run of 100 frames reaches only the hash at frame 60. If a limit stopped it, that one
        // match is enough; if it ended by itself, the missing 30 frames count as drift.
        auto [verdict, matched] = session.Verdict(c.frames, c.limited);
        // rfind from position 0 tests for a prefix, which leaves the hash values at the end of a
        // drift message open.
        EXPECT_EQ(verdict.rfind(c.verdict, 0), 0u) << c.what << ": " << verdict;
        EXPECT_EQ(matched, c.matched) << c.what;
    }
}
