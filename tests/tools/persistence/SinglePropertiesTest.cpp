/*
 * Checks typed properties that keep their values in a shared settings store. The tests write
 * through a property and inspect the raw entry, or plant a raw entry and read it back through the
 * property, so both directions of the stored form are pinned. Event tests attach recording
 * handlers and compare the order and arguments of the calls. The last tests place properties
 * inside a component, load it from JSON content and spawn copies of it. Keys recur between tests,
 * so a test depends on finding the shared store empty.
 */
#include "tools/persistence/SingleProperties.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"
#include "tests/support/TestWorld.h"
#include "tools/persistence/TypedArray.h"

namespace persistence_test {

namespace pp = PellkinTools::PrefsProperty;
using engine::LogCapture;
using engine::LogKind;
using engine::StoredSettings;

class SinglePropertiesTest : public tolm::testing::TestWorld {
protected:
    static StoredSettings& Store() { return StoredSettings::Shared(); }
};

// Records every event of a property, in order, as text.
template <class P, class T>
struct EventLog {
    // The handlers capture this, so the log must stay at one address and be alive whenever the
    // property raises an event.
    std::vector<std::string> calls;
    explicit EventLog(P& p) {
        p.OnValueUpdated.Add([this](T v) { calls.push_back("1:" + std::to_string(v)); });
        p.OnValueUpdated2.Add(
                [this](T prev, T v) { calls.push_back("2:" + std::to_string(prev) + "->" + std::to_string(v)); });
    }
};

TEST_F(SinglePropertiesTest, AbsentKeysReadTheirDefaultAndWriteNothing) {
    pp::Int level("level", 1);
    pp::Float speed("speed", 2.5f);
    pp::String name("name", "Ann");
    pp::Bool sound("sound", true);
    // Bit 40 lies outside the low 32 bits, so a default cut to an int would read as 0 here.
    pp::Long coins("coins", 1LL << 40);
    pp::Vector2 aim("aim", 3, 4);
    pp::Quaternion turn("turn", 0, 0, 0.6f, 0.8f);
    pp::Color tint("tint", 1, 0.5f, 0.25f, 0.75f);
    EXPECT_EQ(level.Value(), 1);
    EXPECT_EQ(static_cast<int>(level), 1);
    EXPECT_EQ(speed.Value(), 2.5f);
    EXPECT_EQ(name.Value(), "Ann");
    EXPECT_TRUE(sound.Value());
    EXPECT_EQ(coins.Value(), 1LL << 40);
    EXPECT_EQ(aim.Value(), engine::Vector2(3, 4));
    // The constructor default, not the identity fallback.
    EXPECT_EQ(turn.Value(), engine::Quaternion(0, 0, 0.6f, 0.8f));
    EXPECT_EQ(tint.Value(), engine::Color(1, 0.5f, 0.25f, 0.75f));
    // Reading must not save the default. If it did, a later change of the default in code would no
    // longer reach a store that had once been read.
    EXPECT_TRUE(Store().Entries().empty());
}

TEST_F(SinglePropertiesTest, ValuesRoundTripThroughTheirStoredForm) {
    pp::Int level("level", 1);
    pp::Float speed("speed", 0);
    pp::String name("name", "");
    pp::Bool sound("sound", true);
    pp::Vector3 spawn("spawn", 0, 0, 0);
    pp::Color tint("tint", 0, 0, 0, 0);
    level.Value(INT32_MIN);
    // The comparisons below are exact. -0.1 has no exact binary form, so a stored form that rounds
    // the float would fail.
    speed.Value(-0.1f);
    name.Value("é|\"x\"");
    sound.Value(false);
    spawn.Value({1.5f, -2, 1e-30f});
    tint.Value({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(level.Value(), INT32_MIN);
    EXPECT_EQ(Store().GetInt("level"), INT32_MIN);
    EXPECT_EQ(speed.Value(), -0.1f);
    EXPECT_EQ(name.Value(), "é|\"x\"");
    EXPECT_FALSE(sound.Value());
    // The fallback 7 differs from the expected 0, so a missing entry cannot pass for a stored
    // false.
    EXPECT_EQ(Store().GetInt("sound", 7), 0);
    EXPECT_EQ(spawn.Value(), engine::Vector3(1.5f, -2, 1e-30f));
    EXPECT_EQ(tint.Value(), engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(SinglePropertiesTest, VectorsAreStoredAsFloatTypedArrays) {
    pp::Vector2 aim("aim", 0, 0);
    aim.Value({1.0f, -2.0f});
    // Nine bytes make twelve characters without padding: one code byte, then four bytes for 1 and
    // four for -2.
    EXPECT_EQ(Store().GetString("aim"), "AAAAgD8AAADA");
    pp::Quaternion turn("turn", 0, 0, 0, 1);
    turn.Value({0.5f, 0.5f, 0.5f, 0.5f});
    std::vector<float> fields{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(Store().GetString("turn"), pp::EncodeNumericArray(pp::TypedArrayCode::Float, fields));
}

TEST_F(SinglePropertiesTest, UnreadableTypedEntriesGiveTheFallbackNotTheDefault) {
    // Plants an entry, then reads it once under a log capture. The capture starts after store() so
    // that it counts messages of the read alone. An empty message means the read must be silent.
    // The ASSERT leaves this lambda, not the test, so later cases still run.
    auto check = [&](const char* what, auto&& store, auto& property, auto fallback, const std::string& message) {
        store();
        LogCapture log;
        EXPECT_EQ(property.Value(), fallback) << what;
        ASSERT_EQ(log.Entries().size(), message.empty() ? 0u : 1u) << what;
        if (!message.empty()) {
            EXPECT_EQ(log.Entries()[0].text, message) << what;
        }
    };
    // The four properties share one key, so a single planted entry serves any of them. Their
    // defaults differ from the fallbacks, which is what lets a case tell the two apart.
    pp::Vector2 v2("v", 5, 6);
    pp::Vector3 v3("v", 5, 6, 7);
    pp::Quaternion q("v", 0.6f, 0, 0, 0.8f);
    pp::Color c("v", 1, 1, 1, 1);
    // Four ints take 16 bytes after the code, a whole number of float fields. The length check
    // therefore passes and the code mismatch gets reported.
    std::vector<std::int32_t> ints{1, 2, 3, 4};
    std::vector<float> two{1, 2};
    auto intArray = [&] { Store().SetString("v", pp::EncodeNumericArray(pp::TypedArrayCode::Int32, ints)); };
    // One code byte leaves five, which is not a multiple of four.
    auto sixBytes = [&] { Store().SetString("v", "AAAAgD8A"); };
    auto notBase64 = [&] { Store().SetString("v", "not base64!"); };
    auto twoFloats = [&] { Store().SetString("v", pp::EncodeNumericArray(pp::TypedArrayCode::Float, two)); };
    // The key is present, so the constructor default does not apply, although the entry holds no
    // text to decode.
    auto anInt = [&] { Store().SetInt("v", 3); };
    const std::string wrongCode = "v is not a Float array", corrupt = "Corrupt preference file for v";

    check("Vector2 over an Int32 array", intArray, v2, engine::Vector2(0, 0), wrongCode);
    check("Vector2 over 6 bytes", sixBytes, v2, engine::Vector2(0, 0), corrupt);
    check("Vector2 over text that is not Base64", notBase64, v2, engine::Vector2(0, 0), corrupt);
    check("Vector2 over an int entry", anInt, v2, engine::Vector2(0, 0), corrupt);
    // Two floats are a well-formed array, hence no message, but too few for three fields. The
    // result is the whole fallback 0, 0, 0 and not a partly filled 1, 2, 0.
    check("Vector3 over two floats", twoFloats, v3, engine::Vector3(0, 0, 0), "");
    check("Quaternion over two floats", twoFloats, q, engine::Quaternion(0, 0, 0, 1), "");
    check("Quaternion over 6 bytes", sixBytes, q, engine::Quaternion(0, 0, 0, 1), corrupt);
    check("Color over two floats", twoFloats, c, engine::Color(0, 0, 0, 0), "");
    // More elements than needed: the first ones.
    check(
            "Vector2 over four floats",
            [&] {
                // Writing through the Color property plants a four-float array under the shared
                // key.
                c.Value({9, 8, 7, 6});
            },
            v2, engine::Vector2(9, 8), "");
}

TEST_F(SinglePropertiesTest, BoolIsTrueOnlyForExactlyOne) {
    pp::Bool flag("flag", true);
    // With a default of true, the false results for 2 and -1 show that neither a nonzero test nor
    // the default decides.
    for (auto [stored, expected] : std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {2, false}, {-1, false}}) {
        Store().SetInt("flag", stored);
        EXPECT_EQ(flag.Value(), expected) << stored;
    }
    pp::Bool unset("unset", false);
    EXPECT_FALSE(unset.Value());
}

TEST_F(SinglePropertiesTest, LongIsSplitIntoTwoIndependentHalves) {
    pp::Long coins("coins", 0);
    coins.Value(-2);
    // -2 is 0xFFFFFFFFFFFFFFFE in 64 bits. The low half 0xFFFFFFFE reads as the int -2 and the
    // high half 0xFFFFFFFF as -1.
    EXPECT_EQ(Store().GetInt("coins_lowBits"), -2);
    EXPECT_EQ(Store().GetInt("coins_highBits"), -1);
    EXPECT_FALSE(Store().HasKey("coins"));
    EXPECT_EQ(coins.Value(), -2);

    // 0x80000000 has a low half that is stored as a negative int. It must be widened without its
    // sign, or the read would give 0xFFFFFFFF80000000. -0x100000000 is the reverse case, with a
    // low half of 0 and a high half of -1.
    for (std::int64_t v :
         {INT64_MIN, INT64_MAX, std::int64_t{0x7FFFFFFF}, std::int64_t{0x80000000}, std::int64_t{-0x100000000LL}}) {
        coins.Value(v);
        EXPECT_EQ(coins.Value(), v) << v;
    }

    // With only the low half stored, the high half comes from the default.
    pp::Long gems("gems", (std::int64_t{3} << 32) | 0xFFFFFFF0u);
    Store().SetInt("gems_lowBits", 7);
    EXPECT_EQ(gems.Value(), (std::int64_t{3} << 32) | 7);
    Store().DeleteKey("gems_lowBits");
    // Now the low half falls back to 0xFFFFFFF0 from the default while the stored high half is all
    // ones, which together make -16.
    Store().SetInt("gems_highBits", -1);
    EXPECT_EQ(gems.Value(), std::int64_t(0xFFFFFFFFFFFFFFF0ull));
}

TEST_F(SinglePropertiesTest, AnEntryOfAnotherKindReadsAsTheDefaultSilently) {
    Store().SetFloat("level", 4.0f);
    pp::Int level("level", 1);
    pp::String name("level", "none");
    LogCapture log;
    // Unlike the vector types, these give the constructor default when the entry is of another
    // kind, and log nothing.
    EXPECT_EQ(level.Value(), 1);
    EXPECT_EQ(name.Value(), "none");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SinglePropertiesTest, EventfulSetRaisesBothEventsInOrderWithThePreviousValue) {
    pp::Int level("level", 1);
    EventLog<pp::Int, int> events(level);

    level.Value(5);  // never written: the previous value is the default
    EXPECT_EQ(events.calls, (std::vector<std::string>{"1:5", "2:1->5"}));
    EXPECT_EQ(level.previousValue, 1);

    events.calls.clear();
    level.Set(5, true);  // the same value still raises both
    EXPECT_EQ(events.calls, (std::vector<std::string>{"1:5", "2:5->5"}));

    events.calls.clear();
    level.Set(9, false);  // silent: no events, previousValue kept
    EXPECT_TRUE(events.calls.empty());
    // The 5 comes from Set(5, true) above, which replaced a 5 with a 5. The silent write did not
    // touch it, so the event below reports 5->9.
    EXPECT_EQ(level.previousValue, 5);
    EXPECT_EQ(level.Value(), 9);

    // On its own, it reports the previous value of the last eventful write.
    level.TriggerEvents();
    EXPECT_EQ(events.calls, (std::vector<std::string>{"1:9", "2:5->9"}));
}

TEST_F(SinglePropertiesTest, EventsReportTheStoredValueReadBack) {
    // A handler of the first event writes the key; the second event sees the
    // store at its own moment, not the value passed to Set.
    pp::Int level("level", 1);
    // A second property on the same key lets the handler write without going through the one that
    // is raising. It writes silently, so no further events start inside the handler.
    pp::Int other("level", 1);
    std::vector<std::string> calls;
    level.OnValueUpdated.Add([&](int v) {
        calls.push_back("1:" + std::to_string(v));
        other.Set(v + 10, false);
    });
    level.OnValueUpdated2.Add(
            [&](int p, int v) { calls.push_back("2:" + std::to_string(p) + "->" + std::to_string(v)); });
    level.Value(2);
    // The previous value 1 was taken before the write. The first event read 2 and its handler
    // stored 12, which the second event then read.
    EXPECT_EQ(calls, (std::vector<std::string>{"1:2", "2:1->12"}));
}

TEST_F(SinglePropertiesTest, PropertiesOnOneKeyAgreeButOnlyTheWriterRaises) {
    pp::Int a("level", 1);
    pp::Int b("level", 1);
    EventLog<pp::Int, int> aEvents(a);
    EventLog<pp::Int, int> bEvents(b);
    a.Value(3);
    EXPECT_EQ(b.Value(), 3);
    b.Value(4);
    EXPECT_EQ(a.Value(), 4);
    EXPECT_EQ(aEvents.calls, (std::vector<std::string>{"1:3", "2:1->3"}));
    // b had written nothing before, yet reports 3 as its previous value, since that value is read
    // from the store at the time of the write.
    EXPECT_EQ(bEvents.calls, (std::vector<std::string>{"1:4", "2:3->4"}));
}

TEST_F(SinglePropertiesTest, PreviousValueStartsAtTheTypesZero) {
    // Four zeros, neither the identity that unreadable entries give nor the constructor default.
    EXPECT_EQ(pp::Quaternion("q", 0, 0, 0, 1).previousValue, engine::Quaternion(0, 0, 0, 0));
    EXPECT_EQ(pp::Color("c", 1, 1, 1, 1).previousValue, engine::Color(0, 0, 0, 0));
    EXPECT_EQ(pp::Int("i", 4).previousValue, 0);
}

// --- as fields of authored components ---

class Progress : public engine::Component {
    TOLM_CLASS(Progress, engine::Component)
public:
    pp::Int level{"level", 1};
    pp::Vector2 aim{"aim", 0.5f, 0.25f};
    int heard = 0;

    void Level_OnValueUpdated(int) { ++heard; }

protected:
    // Subscribes the instance being created. A spawned copy makes its own subscription here, so it
    // must not also carry over those of its source.
    void OnCreate() override { level.OnValueUpdated.Add(this, &Progress::Level_OnValueUpdated); }
};

TOLM_REFLECT(Progress, "persistence_test.Progress") {
    // These names are the field names used in content, independent of the storage keys passed to
    // the constructors.
    t.Field<&Progress::level>("level");
    t.Field<&Progress::aim>("aim");
}

TEST_F(SinglePropertiesTest, ContentOverridesKeyAndDefaultAndKeepsTheRest) {
    auto parsed = engine::ContentLoader::Parse(R"({"kind": "template", "root": {"name": "Game", "components": [
        {"type": "Progress", "level": {"key": "stage", "defaultValue": 7}, "aim": {"defaultValue": [1, 2]}}]}})",
                                               "templates/Game.json");
    auto built = engine::ContentLoader::Build(parsed);
    for (const auto& e : built.errors) ADD_FAILURE() << e.Text();
    // Stops the test before the root is dereferenced if the build failed.
    ASSERT_TRUE(built.root);
    Progress* authored = built.root->Get<Progress>();
    EXPECT_EQ(authored->level.key, "stage");
    EXPECT_EQ(authored->level.defaultValue, 7);
    EXPECT_EQ(authored->aim.key, "aim");  // left out: the constructor's
    EXPECT_EQ(authored->aim.defaultValue, engine::Vector2(1, 2));

    // The spawned copy must carry the key and default set by content: it reads 7 with nothing
    // stored, and its write lands under "stage".
    Progress* game = engine::Spawn(*authored);
    EXPECT_EQ(game->level.Value(), 7);
    game->level.Value(8);
    EXPECT_EQ(Store().GetInt("stage"), 8);
    EXPECT_EQ(game->heard, 1);
}

TEST_F(SinglePropertiesTest, ACopiedComponentDoesNotInheritSubscribers) {
    engine::SceneObject& object = Make("Game");
    Progress* first = object.Add<Progress>();
    Progress* copy = engine::Spawn(*first);
    // If the copy had kept the source's subscriber, this write would also raise first->heard, or
    // count twice on the copy.
    copy->level.Value(2);
    EXPECT_EQ(copy->heard, 1);
    EXPECT_EQ(first->heard, 0);
    first->level.Value(3);
    EXPECT_EQ(first->heard, 1);
    EXPECT_EQ(copy->heard, 1);
}

}  // namespace persistence_test
