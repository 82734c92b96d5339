/*
 * Checks array-valued preference properties from the plain read of an absent key to their use as
 * fields of authored components. A property writes its array as one text entry of the shared
 * settings store and decodes that entry again on each read, so tests can write through one
 * property object and read through another on the same key. Where a malformed or hand-made entry
 * is needed, the text goes straight into the store, past the property. Log captures start after
 * the setup of a step, so their counts cover only the reads or writes under test.
 */
#include "tools/persistence/ArrayProperties.h"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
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
using engine::StoredSettings;

class ArrayPropertiesTest : public tolm::testing::TestWorld {
protected:
    // Asks for the shared store on every call instead of keeping a reference, because the reopen
    // test closes that store midway and must reach the new one afterwards.
    static StoredSettings& Store() { return StoredSettings::Shared(); }
};

namespace {

// Counts copies of the whole text, not bytes: 255 copies of a two-byte character make 510 bytes.
std::string RepeatText(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Gives a bracketed list such as "[1,2]", and "[]" for an empty array, so event records can be
// compared as plain strings.
template <class T>
std::string Join(const std::vector<T>& values) {
    std::string out;
    for (const T& v : values) {
        if (!out.empty()) out += ",";
        // The branch has to be chosen at compile time: std::to_string has no overload for
        // std::string, so an ordinary if would not compile for string arrays.
        if constexpr (std::is_same_v<T, std::string>)
            out += v;
        else
            out += std::to_string(v);
    }
    return "[" + out + "]";
}

// Every event of an array property, in order, as text.
template <class P>
struct ArrayEvents {
    using Array = typename P::Array;
    std::vector<std::string> calls;
    // Both handlers capture this recorder's address, so it must stay in place and outlive every
    // event the property raises. The tests declare it after the property and use it as a local.
    explicit ArrayEvents(P& p) {
        // The prefix tells the two events apart: "1:" carries the new array alone, "2:" the
        // previous and the new one. A single list for both also fixes their order, the
        // one-argument event first.
        p.OnValueUpdated.Add([this](const Array& v) { calls.push_back("1:" + Join(v)); });
        p.OnValueUpdated2.Add(
                [this](const Array& prev, const Array& v) { calls.push_back("2:" + Join(prev) + "->" + Join(v)); });
    }
};

}  // namespace

TEST_F(ArrayPropertiesTest, AbsentKeysReadDefaultSizeCopiesOfTheElementDefault) {
    pp::IntArray scores("scores", 7, 3);
    std::vector<std::int32_t> first = scores.Value();
    EXPECT_EQ(first, (std::vector<std::int32_t>{7, 7, 7}));
    first[0] = 1;  // each read is a new array
    EXPECT_EQ(static_cast<std::vector<std::int32_t>>(scores), (std::vector<std::int32_t>{7, 7, 7}));

    EXPECT_TRUE(pp::FloatArray("speeds", 1.5f, 0).Value().empty());
    // The last constructor argument is the default size and those before it are the components of
    // the default element, so 1, 2, 2 means two copies of (1, 2).
    EXPECT_EQ(pp::Vector2Array("aims", 1, 2, 2).Value(), (std::vector<engine::Vector2>(2, {1, 2})));
    EXPECT_EQ(pp::Vector3Array("spawns", 1, 2, 3, 1).Value(), (std::vector<engine::Vector3>{{1, 2, 3}}));
    EXPECT_EQ(pp::QuaternionArray("turns", 0, 0, 0.6f, 0.8f, 1).Value(),
              (std::vector<engine::Quaternion>{{0, 0, 0.6f, 0.8f}}));
    EXPECT_EQ(pp::ColorArray("tints", 1, 0.5f, 0.25f, 0, 2).Value(),
              (std::vector<engine::Color>(2, {1, 0.5f, 0.25f, 0})));
    EXPECT_EQ(pp::BoolArray("flags", true, 4).Value(), (std::vector<bool>(4, true)));
    EXPECT_EQ(pp::StringArray("names", "x", 2).Value(), (std::vector<std::string>{"x", "x"}));
    EXPECT_TRUE(Store().Entries().empty());  // reading writes nothing
}

// Everything is written through temporary properties and read through new ones after the store was
// closed, so nothing can come from an array kept in memory by a property.
TEST_F(ArrayPropertiesTest, ArraysRoundTripThroughTheDatabaseAcrossAReopen) {
    const std::vector<std::int32_t> ints{INT32_MIN, -1, 0, INT32_MAX};
    // Negative zero, the smallest subnormal and infinity are values that a detour through decimal
    // text could easily lose.
    const std::vector<float> floats{-0.0f, 1e-45f, std::numeric_limits<float>::infinity(), 3.25f};
    const std::vector<engine::Vector2> v2{{1, -2}, {0.5f, 1e30f}};
    const std::vector<engine::Vector3> v3{{1, 2, 3}, {-4, -5, -6}};
    const std::vector<engine::Quaternion> quats{{0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
    const std::vector<engine::Color> colors{{0.1f, 0.2f, 0.3f, 0.4f}};
    // Nine bools cross a byte boundary.
    const std::vector<bool> bools{true, false, true, true, false, false, true, false, true};
    // The bar also separates the lengths from the characters in a stored string array, so strings
    // containing bars show that only the first one splits the entry. The empty string and the
    // four-byte character test the recorded lengths.
    const std::vector<std::string> strings{"", "a|b", "|", "héllo \"x\"", "\xF0\x9F\x99\x82", "end"};
    pp::IntArray("ints", 0, 0).Value(ints);
    pp::FloatArray("floats", 0, 0).Value(floats);
    pp::Vector2Array("v2", 0, 0, 0).Value(v2);
    pp::Vector3Array("v3", 0, 0, 0, 0).Value(v3);
    pp::QuaternionArray("quats", 0, 0, 0, 1, 0).Value(quats);
    pp::ColorArray("colors", 0, 0, 0, 0, 0).Value(colors);
    pp::BoolArray("bools", false, 0).Value(bools);
    pp::StringArray("strings", "", 0).Value(strings);

    // Closing and reopening proves something only if the store is backed by its database.
    ASSERT_TRUE(Store().Persistent());
    StoredSettings::CloseShared();  // the next read reopens settings.db

    LogCapture log;
    // The defaults here differ from what was written, in value or in size, so a read that missed
    // its entry and fell back to them would fail the comparison.
    EXPECT_EQ(pp::IntArray("ints", 9, 1).Value(), ints);
    std::vector<float> readFloats = pp::FloatArray("floats", 9, 1).Value();
    // Stops the test on a wrong size, since the next check indexes the first element.
    ASSERT_EQ(readFloats.size(), floats.size());
    // Comparing with == treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(readFloats[0]));
    EXPECT_EQ(readFloats, floats);
    EXPECT_EQ(pp::Vector2Array("v2", 9, 9, 1).Value(), v2);
    EXPECT_EQ(pp::Vector3Array("v3", 9, 9, 9, 1).Value(), v3);
    EXPECT_EQ(pp::QuaternionArray("quats", 9, 9, 9, 9, 1).Value(), quats);
    EXPECT_EQ(pp::ColorArray("colors", 9, 9, 9, 9, 1).Value(), colors);
    EXPECT_EQ(pp::BoolArray("bools", false, 1).Value(), bools);
    EXPECT_EQ(pp::StringArray("strings", "x", 1).Value(), strings);
    EXPECT_TRUE(log.Entries().empty());
}

// Pins the exact text of each layout. A changed encoder could still pass a round trip, yet entries
// stored earlier in the old layout would no longer read back the same.
TEST_F(ArrayPropertiesTest, StoredTextFollowsEachLayout) {
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<std::size_t()> readBackSize;
        std::string key;
        std::string text;
        std::size_t size;
    };
    pp::IntArray ints("ints", 5, 2);
    pp::FloatArray floats("floats", 5, 2);
    pp::Vector2Array v2("v2", 5, 5, 2);
    pp::BoolArray bools("bools", true, 2);
    pp::StringArray strings("strings", "d", 2);
    // The returned lambda refers to the property and reads it only when called, which is after the
    // case has written. The properties therefore have to outlive the table of cases.
    auto size = [](auto& p) { return [&p] { return p.Value().size(); }; };
    const std::vector<Case> cases = {
            {"ints (1, -1)",
             [&] {
                 ints.Value({1, -1});
             },
             size(ints), "ints", "AQEAAAD/////", 2},
            {"Vector2 (1, -2): code 4",
             [&] {
                 v2.Value({{1, -2}});
             },
             size(v2), "v2", "BAAAgD8AAADA", 1},
            {"no floats: the code byte alone", [&] { floats.Value({}); }, size(floats), "floats", "AA==", 0},
            {"no bools: code and a zero count", [&] { bools.Value({}); }, size(bools), "bools", "AgAAAAA=", 0},
            {"bools (true, false, true)",
             [&] {
                 bools.Value({true, false, true});
             },
             size(bools), "bools", "AgMAAAAF", 3},
            {"strings (ab, c)",
             [&] {
                 strings.Value({"ab", "c"});
             },
             size(strings), "strings", "AwIB|abc", 2},
            {"no strings", [&] { strings.Value({}); }, size(strings), "strings", "Aw==|", 0},
    };
    LogCapture log;
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(Store().GetString(c.key), c.text) << c.what;
        EXPECT_EQ(c.readBackSize(), c.size) << c.what;  // an empty array reads as empty, not as the default
    }
    EXPECT_TRUE(log.Entries().empty());
}

// Two kinds of message are told apart: an entry that is a sound array of another element type is
// "not a ... array", while one whose structure cannot be read is "Corrupt". Either way the read
// gives an empty array.
TEST_F(ArrayPropertiesTest, UnreadableEntriesReadEmptyWithOneErrorNamingTheKey) {
    struct Case {
        const char* what;
        std::function<void()> store;
        std::function<std::size_t()> read;
        std::string message;
    };
    // Every default is two elements long, so a read that fell back to the
    // default would show.
    pp::IntArray ints("k", 1, 2);
    // All six properties share the key "k": each case replaces the entry and then reads it through
    // the one property whose kind it wants to test.
    pp::FloatArray floats("k", 1, 2);
    pp::Vector3Array v3("k", 1, 1, 1, 2);
    pp::ColorArray colors("k", 1, 1, 1, 1, 2);
    pp::BoolArray bools("k", true, 2);
    pp::StringArray strings("k", "d", 2);
    // The text is captured by value because the parameter is gone by the time the case runs.
    auto text = [](std::string t) { return [t] { Store().SetString("k", t); }; };
    auto size = [](auto& p) { return [&p] { return p.Value().size(); }; };
    const std::vector<float> threeFloats{1, 2, 3};
    // Built with the real encoder so that the entry itself is valid. Three floats take 12 bytes,
    // exactly the size of one Vector3, so only the type code can reveal the mismatch.
    const std::string floatArray = pp::EncodeNumericArray(pp::TypedArrayCode::Float, threeFloats);
    const std::string corrupt = "Corrupt preference file for k";
    const std::vector<Case> cases = {
            {"Vector3 over a Float array", text(floatArray), size(v3), "k is not a Vector3 array"},
            {"ints over 6 bytes", text("AAAAgD8A"), size(ints), corrupt},
            {"ints over the empty text", text(""), size(ints), corrupt},
            {"floats over text that is not Base64", text("not base64!"), size(floats), corrupt},
            {"floats over an Int32 array", text("AQEAAAD/////"), size(floats), "k is not a Float array"},
            {"colours over an int entry", [&] { Store().SetInt("k", 3); }, size(colors), corrupt},
            {"bools over 3 bytes", text("AgMA"), size(bools), corrupt},
            {"bools over an Int32 array", text("AQEAAAD/////"), size(bools), "k is not a boolean array"},
            {"bools declaring 2^31 - 1 elements", text("Av///38="), size(bools), corrupt},
            {"bools declaring -1 elements", text("Av////8A"), size(bools), corrupt},
            {"strings without a bar", text("AwIBabc"), size(strings), corrupt},
            {"strings with 3 characters before the bar", text("AwE|x"), size(strings), corrupt},
            {"strings over Int32 lengths", text("AQE=|x"), size(strings), "k is not a string array"},
            {"strings whose text ends early", text("AwID|abc"), size(strings), corrupt},
            {"strings over a float entry", [&] { Store().SetFloat("k", 1); }, size(strings), corrupt},
    };
    for (const Case& c : cases) {
        c.store();
        // A new capture for each case, opened after the entry is stored, makes the counts of one
        // and two below hold for every case.
        LogCapture log;
        EXPECT_EQ(c.read(), 0u) << c.what;
        ASSERT_EQ(log.Entries().size(), 1u) << c.what;
        EXPECT_EQ(log.Entries()[0].kind, engine::LogKind::Error) << c.what;
        EXPECT_EQ(log.Entries()[0].text, c.message) << c.what;
        c.read();  // reported again on every read
        EXPECT_EQ(log.Entries().size(), 2u) << c.what;
    }
}

// The entries are planted by hand because their count and their bits disagree: ten bools need two
// bytes of bits but get one. Such a small shortage is filled with false, unlike the huge declared
// count in the test above, which reads as corrupt.
TEST_F(ArrayPropertiesTest, BoolCountDecidesTheLengthWhateverBitsAreStored) {
    pp::BoolArray flags("flags", false, 0);
    // n = 10 over one byte of ones: eight stored trues, two missing falses.
    Store().SetString("flags", "AgoAAAD/");
    EXPECT_EQ(flags.Value(), (std::vector<bool>{true, true, true, true, true, true, true, true, false, false}));
    // n = 3 over the same byte: the five bits past n are ignored.
    Store().SetString("flags", "AgMAAAD/");
    EXPECT_EQ(flags.Value(), (std::vector<bool>{true, true, true}));
}

// The limit counts neither bytes nor characters. 255 two-byte characters take 510 bytes but 255
// units and are stored; 127 pairs plus one letter make 2 * 127 + 1 = 255 units and fit, while 128
// pairs make 256 and are refused.
TEST_F(ArrayPropertiesTest, StringLengthsAreLimitedIn16BitUnitsAndARefusedWriteKeepsTheEntry) {
    pp::StringArray names("names", "", 0);
    const std::string smile = "\xF0\x9F\x99\x82";  // beyond U+FFFF: two units
    const std::string tooLong = "Strings cannot be longer than 255 characters when setting names";
    struct Case {
        const char* what;
        std::string value;
        std::string error;  // empty: stored
    };
    const std::vector<Case> cases = {
            {"255 ASCII", std::string(255, 'a'), ""},
            {"255 two-byte characters", RepeatText("é", 255), ""},
            {"127 pairs and one more unit", RepeatText(smile, 127) + "a", ""},
            {"256 ASCII", std::string(256, 'a'), tooLong},
            {"128 pairs", RepeatText(smile, 128), tooLong},
            {"a cut UTF-8 sequence", "ok\xC3", "Strings must be valid UTF-8 when setting names"},
    };
    for (const Case& c : cases) {
        // Resets the entry before each case, so a refused write has a known array to leave behind.
        names.Value({"before"});
        LogCapture log;
        // The doubtful string comes second, after a valid one, so a write that stored elements up
        // to the first bad one would show as a changed entry.
        names.Value({"first", c.value});
        if (c.error.empty()) {
            EXPECT_TRUE(log.Entries().empty()) << c.what;
            EXPECT_EQ(names.Value(), (std::vector<std::string>{"first", c.value})) << c.what;
        } else {
            ASSERT_EQ(log.Entries().size(), 1u) << c.what;
            EXPECT_EQ(log.Entries()[0].text, c.error) << c.what;
            EXPECT_EQ(names.Value(), std::vector<std::string>{"before"}) << c.what;
        }
    }

    // The refused write still raises both events, reporting the unchanged
    // entry on each side.
    ArrayEvents<pp::StringArray> events(names);
    LogCapture log;
    names.Value({std::string(300, 'z')});
    EXPECT_EQ(events.calls, (std::vector<std::string>{"1:[before]", "2:[before]->[before]"}));
}

// Follows previousValue through three writes: it takes the array that was readable just before
// each write, whether or not that write raises events.
TEST_F(ArrayPropertiesTest, SetRecordsThePreviousArrayEvenWhenSilent) {
    pp::IntArray scores("scores", 7, 2);
    ArrayEvents<pp::IntArray> events(scores);

    scores.Value({1, 2});  // never written: the previous array is the default one
    EXPECT_EQ(events.calls, (std::vector<std::string>{"1:[1,2]", "2:[7,7]->[1,2]"}));

    events.calls.clear();
    scores.Set({1, 2}, true);  // the same array still raises both
    EXPECT_EQ(events.calls, (std::vector<std::string>{"1:[1,2]", "2:[1,2]->[1,2]"}));

    events.calls.clear();
    scores.Set({3}, false);  // silent, yet previousValue moves on
    EXPECT_TRUE(events.calls.empty());
    EXPECT_EQ(scores.previousValue, (std::vector<std::int32_t>{1, 2}));

    // Raises both events without writing: the new array is the stored one, [3], and the previous
    // one is what the silent Set recorded, [1,2].
    scores.TriggerEvents();
    EXPECT_EQ(events.calls, (std::vector<std::string>{"1:[3]", "2:[1,2]->[3]"}));
}

TEST_F(ArrayPropertiesTest, PropertiesOnOneKeyAgreeButOnlyTheWriterRaises) {
    pp::BoolArray a("flags", false, 0);
    // Its default is three trues, so reading {true, false} can only come from the entry written
    // through the other property.
    pp::BoolArray b("flags", true, 3);
    int aHeard = 0, bHeard = 0;
    a.OnValueUpdated.Add([&](const std::vector<bool>&) { ++aHeard; });
    b.OnValueUpdated.Add([&](const std::vector<bool>&) { ++bHeard; });
    a.Value({true, false});
    EXPECT_EQ(b.Value(), (std::vector<bool>{true, false}));
    EXPECT_EQ(aHeard, 1);
    EXPECT_EQ(bHeard, 0);
}

// Whatever a Set stores reads back, for every kind: an array longer than the
// bound on counts an entry merely declares (kMaxDeclaredCount) included.
TEST_F(ArrayPropertiesTest, EveryKindReadsBackAnArrayPastTheDeclaredCountBound) {
    // Three past the bound, so a reader that applied the limit for declared counts to real data
    // would refuse or shorten the array.
    const std::size_t n = static_cast<std::size_t>(pp::kMaxDeclaredCount) + 3;
    auto roundTrip = [&](auto property, auto element) {
        using Array = typename decltype(property)::Array;
        // Parentheses select the constructor taking a count and an element; braces would ask for a
        // list of values instead.
        Array values(n, element);
        // The last element differs from the rest, so the comparison also covers the position of
        // the tail and not just a run of equal values.
        values[n - 1] = {};
        property.Set(values, false);
        LogCapture log;
        EXPECT_TRUE(property.Value() == values) << property.key;
        EXPECT_TRUE(log.Entries().empty()) << property.key;
    };
    roundTrip(pp::IntArray("ints", 0, 0), 7);
    roundTrip(pp::FloatArray("floats", 0, 0), 0.5f);
    roundTrip(pp::Vector2Array("v2", 0, 0, 0), engine::Vector2(1, 2));
    roundTrip(pp::Vector3Array("v3", 0, 0, 0, 0), engine::Vector3(1, 2, 3));
    roundTrip(pp::QuaternionArray("quats", 0, 0, 0, 1, 0), engine::Quaternion(0, 0, 0.6f, 0.8f));
    roundTrip(pp::ColorArray("colors", 0, 0, 0, 0, 0), engine::Color(1, 0.5f, 0, 1));
    roundTrip(pp::BoolArray("bools", false, 0), true);
    roundTrip(pp::StringArray("strings", "", 0), std::string("é"));
}

// A bool array whose count its 4 bytes cannot hold would never read back:
// it is refused whole and the entry keeps what it held. (256 MB of bits.)
TEST_F(ArrayPropertiesTest, ABoolArrayPastWhatItsCountHoldsIsRefused) {
    pp::BoolArray flags("flags", false, 0);
    flags.Value({true, false});
    // The cast comes before the addition, since INT32_MAX + 1 in int would overflow. The result is
    // 2147483648 elements, one more than a signed 32-bit count can hold.
    std::vector<bool> huge(static_cast<std::size_t>(INT32_MAX) + 1);
    LogCapture log;
    flags.Set(std::move(huge), false);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text, "Bool arrays cannot hold more than 2147483647 elements when setting flags");
    // The small array written first is still there, so the refusal happened before the entry was
    // touched.
    EXPECT_EQ(flags.Value(), (std::vector<bool>{true, false}));
}

TEST_F(ArrayPropertiesTest, AnOutOfRangeDefaultSizeReadsEmptyWithAnError) {
    // One size below the range, the first one above it, and the largest an int32 holds. The key is
    // absent, so each read has to use the default size.
    for (std::int32_t size : {-1, pp::kMaxDeclaredCount + 1, INT32_MAX}) {
        pp::StringArray names("names", "x", size);
        LogCapture log;
        EXPECT_TRUE(names.Value().empty()) << size;
        ASSERT_EQ(log.Entries().size(), 1u) << size;
        EXPECT_NE(log.Entries()[0].text.find("names"), std::string::npos) << log.Entries()[0].text;
    }
}

// --- as fields of authored components ---

class Scoreboard : public engine::Component {
    TOLM_CLASS(Scoreboard, engine::Component)
public:
    pp::IntArray scores{"scores", 0, 3};
    pp::StringArray names{"names", "?", 1};
    int heard = 0;

    // Only counts calls, which lets the copy test tell which of two components heard a write.
    void Scores_OnValueUpdated(std::vector<std::int32_t>) { ++heard; }

protected:
    // Each component subscribes its own handler to its own property when it is created, so no
    // subscription has to be carried over by copying.
    void OnCreate() override { scores.OnValueUpdated.Add(this, &Scoreboard::Scores_OnValueUpdated); }
};

// These names are the keys under which content reaches the two properties, and they appear in the
// paths of content errors.
TOLM_REFLECT(Scoreboard, "persistence_test.Scoreboard") {
    t.Field<&Scoreboard::scores>("scores");
    t.Field<&Scoreboard::names>("names");
}

// A default size no read would honour is the author's error, where it is
// written.
TEST_F(ArrayPropertiesTest, AnOutOfRangeDefaultSizeInContentIsAnError) {
    // Just outside either end of the accepted range of 0 to 1048576.
    for (const char* size : {"-1", "1048577"}) {
        auto parsed = engine::ContentLoader::Parse(
                std::string(R"({"kind": "template", "root": {"name": "Board", "components": [)") +
                        R"({"type": "Scoreboard", "scores": {"defaultSize": )" + size + "}}]}}",
                "templates/Board.json");
        auto built = engine::ContentLoader::Build(parsed);
        // The error fails the whole template instead of falling back to a usable size, and its
        // path leads through component 0 down to the offending field.
        EXPECT_FALSE(built.root) << size;
        ASSERT_EQ(built.errors.size(), 1u) << size;
        EXPECT_EQ(built.errors[0].Text(), std::string("templates/Board.json: /root/components/0/scores/defaultSize: "
                                                      "expected a number from 0 to 1048576, got ") +
                                                  size);
    }
}

TEST_F(ArrayPropertiesTest, ContentOverridesKeyAndDefaultsAndACopyKeepsNoSubscribers) {
    auto parsed = engine::ContentLoader::Parse(R"({"kind": "template", "root": {"name": "Board", "components": [
        {"type": "Scoreboard", "scores": {"key": "best", "defaultValue": 4, "defaultSize": 2},
         "names": {"defaultSize": 0}}]}})",
                                               "templates/Board.json");
    auto built = engine::ContentLoader::Build(parsed);
    // Lists each content error before the assertion below ends the test, so a failed build
    // explains itself.
    for (const auto& e : built.errors) ADD_FAILURE() << e.Text();
    ASSERT_TRUE(built.root);
    Scoreboard* authored = built.root->Get<Scoreboard>();
    EXPECT_EQ(authored->scores.key, "best");
    EXPECT_EQ(authored->scores.Value(), (std::vector<std::int32_t>{4, 4}));
    // Overrides apply field by field: the content gives only a default size for names, so its key
    // and default element stay those of the member initialiser.
    EXPECT_EQ(authored->names.key, "names");  // left out: the constructor's
    EXPECT_EQ(authored->names.defaultValue, "?");
    EXPECT_TRUE(authored->names.Value().empty());

    Scoreboard* board = engine::Spawn(*authored);
    // Copied from the live component rather than the authored one, so the source may already have
    // a subscriber that the copy must not take along.
    Scoreboard* copy = engine::Spawn(*board);
    board->scores.Value({10, 20});
    EXPECT_EQ(Store().GetString("best"), "AQoAAAAUAAAA");
    // Both components use the key "best", so the copy reads the new array from the store although
    // its own property raised no event.
    EXPECT_EQ(copy->scores.Value(), (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(board->heard, 1);
    EXPECT_EQ(copy->heard, 0);
}

}  // namespace persistence_test
