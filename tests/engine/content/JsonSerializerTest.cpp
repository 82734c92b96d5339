// The save serializer: compact JSON in declaration order, partial
// overwrites that change nothing when any member is bad, members a later
// build dropped skipped, and values that read back exactly.

#include "engine/content/JsonSerializer.h"

#include <cmath>

#include "tests/engine/content/ContentFixture.h"

namespace content_test {
namespace {

using namespace engine;
using JsonSerializerTest = ContentTest;

// Members are written in the order Kinds declares them, not the order set here. Those left alone,
// such as turn and targets, are still written with their defaults, and notSaved, though set to 99,
// is left out.
TEST_F(JsonSerializerTest, CompactMembersInDeclarationOrder) {
    Kinds& k = *Make("K").Add<Kinds>();
    k.flag = true;
    k.count = -3;
    // 2 to the power 40 is 1099511627776, past the range of a 32-bit integer.
    k.big = 1L << 40;
    k.speed = 1.5f;
    k.precise = 0.25;
    k.label = "a\"b";
    // Whole floats keep a decimal point in the text, 1.0, while the integers in numbers and drops
    // do not.
    k.v2 = {1, 2};
    k.v3 = {1, 2, 3};
    k.v4 = {1, 2, 3, 4};
    k.tint = {1, 0.5f, 0.25f, 1};
    k.area = {0, 0, 2, 1};
    k.mode = Mode::Flee;
    k.stats.drops = {4};
    k.numbers = {1, 2};
    k.route = {Waypoint{{1, 0, 0}, 2, nullptr}};
    k.notSaved = 99;

    std::string error;
    EXPECT_EQ(JsonSerializer::ToJson(k, &error),
              R"({"flag":true,"count":-3,"big":1099511627776,"speed":1.5,"precise":0.25,"label":"a\"b",)"
              R"("v2":[1.0,2.0],"v3":[1.0,2.0,3.0],"v4":[1.0,2.0,3.0,4.0],"turn":[0.0,0.0,0.0,1.0],)"
              R"("tint":[1.0,0.5,0.25,1.0],"area":[0.0,0.0,2.0,1.0],"mode":"Flee",)"
              R"("stats":{"hp":10,"armour":0.5,"drops":[4]},"numbers":[1,2],)"
              R"("route":[{"at":[1.0,0.0,0.0],"wait":2.0,"lookAt":null}],"targets":[]})");
    EXPECT_EQ(error, "");
}

TEST_F(JsonSerializerTest, EveryValueReadsBackExactly) {
    Kinds& k = *Make("K").Add<Kinds>();
    k.count = 2147483647;
    // This is -(2^53 + 1), which a double cannot hold: passing through one would give
    // -9007199254740992.
    k.big = -9007199254740993L;
    // Widened to a double, 0.1f is 0.10000000149011612; the text must say 0.1 and still read back
    // as the same float.
    k.speed = 0.1f;
    k.precise = 1.0 / 3.0;
    k.label = "line\nbreak \xe2\x9c\x93";
    k.v3 = {1e-7f, -3.4e38f, 7.25f};
    k.turn = Quaternion::Euler(3, 6, 9);
    ASSERT_NE(k.turn.Normalized(), k.turn);  // a unit quaternion that normalising would change
    k.tint = {0.1f, 0.2f, 0.3f, 0.4f};
    k.mode = Mode::Chase;
    k.stats = {1, 0.3f, {5, 6}};
    k.route = {Waypoint{{1, 2, 3}, 0.7f, nullptr}, Waypoint{}};
    auto text = JsonSerializer::ToJson(k);
    ASSERT_TRUE(text);
    // Floats as their shortest decimal, not as the double they widen to.
    EXPECT_NE(text->find(R"("speed":0.1,)"), std::string::npos) << *text;
    EXPECT_NE(text->find(R"("tint":[0.1,0.2,0.3,0.4])"), std::string::npos) << *text;
    EXPECT_NE(text->find(R"("armour":0.3,)"), std::string::npos) << *text;
    EXPECT_NE(text->find(R"("precise":0.3333333333333333,)"), std::string::npos) << *text;

    Kinds& back = *Make("Back").Add<Kinds>();
    ContentErrors errors;
    // The streamed message is evaluated only when the assertion fails, so a success does not index
    // the empty error list.
    ASSERT_TRUE(JsonSerializer::Overwrite(back, *text, "save.json", errors)) << Texts(errors)[0];
    // Writing the copy again compares every saved member at once; the value checks below do not
    // depend on the writer.
    EXPECT_EQ(JsonSerializer::ToJson(back), text);
    EXPECT_EQ(back.speed, 0.1f);
    EXPECT_EQ(back.v3, k.v3);
    EXPECT_EQ(back.tint, k.tint);
    EXPECT_EQ(back.stats.armour, 0.3f);
    EXPECT_EQ(back.turn, k.turn);  // exactly, not re-normalised into another float
    EXPECT_EQ(back.big, k.big);
    EXPECT_EQ(back.label, k.label);
}

TEST_F(JsonSerializerTest, RecordsRoundTrip) {
    Stats s{42, 0.75f, {1, 2, 3}};
    auto text = JsonSerializer::RecordToJson(s);
    EXPECT_EQ(text, R"({"hp":42,"armour":0.75,"drops":[1,2,3]})");
    Stats back;
    ContentErrors errors;
    ASSERT_TRUE(JsonSerializer::OverwriteRecord(back, *text, "save.json", errors));
    EXPECT_EQ(back.hp, 42);
    EXPECT_EQ(back.armour, 0.75f);
    EXPECT_EQ(back.drops, (std::vector<int>{1, 2, 3}));

    // A record overwrite is partial too.
    ASSERT_TRUE(JsonSerializer::OverwriteRecord(back, R"({"hp": 1})", "save.json", errors));
    EXPECT_EQ(back.hp, 1);
    // drops is missing from the JSON, so the three entries read before stay.
    EXPECT_EQ(back.drops.size(), 3u);
}

TEST_F(JsonSerializerTest, OverwriteReplacesPresentMembersAndKeepsTheRest) {
    Door& door = *Make("D").Add<Door>();
    // Set away from the default of 5, so a reset to the default would not pass for a kept value.
    door.neededKillCount = 8;
    ContentErrors errors;
    ASSERT_TRUE(JsonSerializer::Overwrite(door, R"({"openSpeed": 2})", "save.json", errors));
    EXPECT_EQ(door.openSpeed, 2.0f);
    EXPECT_EQ(door.neededKillCount, 8);
    EXPECT_TRUE(errors.empty());
}

TEST_F(JsonSerializerTest, BadOverwriteLeavesTheObjectUntouched) {
    struct Case {
        const char* json;
        std::vector<std::string> errors;
    };
    // Where openSpeed is present, its 3 is valid and comes before the fault, so it would stick if
    // members were applied as they are read. In the second case the unknown speed is not an error;
    // only the wrong type is. 1e10 is a whole number but exceeds an int's 2147483647. The cut-off
    // text is 15 characters long, so its end is reported at column 16.
    const Case cases[] = {
            {R"({"openSpeed": 3, "neededKillCount": "x"})",
             {R"(save.json: /neededKillCount: expected an integer, got "x")"}},
            {R"({"openSpeed": 3, "speed": 1, "neededKillCount": true})",
             {"save.json: /neededKillCount: expected an integer, got true"}},
            {R"({"openSpeed": 3, "neededKillCount": 1e10})",
             {"save.json: /neededKillCount: expected an integer within range, got 10000000000.0"}},
            {R"({"openSpeed": 3)",
             {"save.json: /: not valid JSON at line 1, column 16: syntax error while parsing object - unexpected "
              "end of input; expected '}'"}},
            {"[]", {"save.json: /: expected an object, got an array"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // 1 and 5 are the defaults of a new Door; each case makes its own, so nothing carries
        // over.
        Door& door = *Make("D").Add<Door>();
        ContentErrors errors;
        EXPECT_FALSE(JsonSerializer::Overwrite(door, c.json, "save.json", errors));
        EXPECT_EQ(door.openSpeed, 1.0f);
        EXPECT_EQ(door.neededKillCount, 5);
        EXPECT_EQ(Texts(errors), c.errors);
    }

    // A record too, and references never come from save data.
    Waypoint w{{1, 1, 1}, 3, nullptr};
    ContentErrors errors;
    // wait is valid and comes first, yet it stays 3 because lookAt is refused.
    EXPECT_FALSE(JsonSerializer::OverwriteRecord(w, R"({"wait": 9, "lookAt": "#Player"})", "save.json", errors));
    EXPECT_EQ(w.wait, 3.0f);
    EXPECT_EQ(Texts(errors), std::vector<std::string>{"save.json: /lookAt: references to objects cannot appear here"});
}

// What a later build of a class no longer has, at any depth, is skipped and
// reported; the rest of the save reads, and the next write leaves it out.
TEST_F(JsonSerializerTest, MembersNoFieldHasAreSkippedAndTheRestReads) {
    Kinds& k = *Make("K").Add<Kinds>();
    k.label = "kept";
    // Not the default of 0.5, so its survival shows that a nested record is also overwritten in
    // part.
    k.stats.armour = 0.25f;
    ContentErrors errors, skipped;
    ASSERT_TRUE(JsonSerializer::Overwrite(k,
                                          R"({"count": 3, "lives": 2, "stats": {"hp": 4, "mana": 9},)"
                                          R"( "route": [{"wait": 1}, {"wait": 2, "run": true}], "notSaved": 5})",
                                          "save.json", errors, &skipped))
            << Texts(errors)[0];
    EXPECT_TRUE(errors.empty());
    // Skipped members are listed in the order the JSON has them, with list positions in the path.
    // notSaved is a real member of Kinds but not a saved one, so it is treated like an unknown
    // name and keeps its 0.
    EXPECT_EQ(Texts(skipped), (std::vector<std::string>{
                                      "save.json: /lives: unknown field 'lives' of Kinds",
                                      "save.json: /stats/mana: unknown field 'mana' of test.content.Stats",
                                      "save.json: /route/1/run: unknown field 'run' of test.content.Waypoint",
                                      "save.json: /notSaved: unknown field 'notSaved' of Kinds",
                              }));
    EXPECT_EQ(k.count, 3);
    EXPECT_EQ(k.stats.hp, 4);
    EXPECT_EQ(k.stats.armour, 0.25f);
    // Asserted because the next line indexes the list.
    ASSERT_EQ(k.route.size(), 2u);
    EXPECT_EQ(k.route[1].wait, 2.0f);
    EXPECT_EQ(k.label, "kept");
    EXPECT_EQ(k.notSaved, 0);
    std::string saved = JsonSerializer::ToJson(k).value_or("");
    for (const char* gone : {"lives", "mana", "run", "notSaved"}) EXPECT_EQ(saved.find(gone), std::string::npos);

    // Records too; and a skipped member excuses nothing else.
    Stats stats;
    // Emptied so that the comparison below sees only what this call skips.
    skipped.clear();
    ASSERT_TRUE(JsonSerializer::OverwriteRecord(stats, R"({"hp": 2, "mana": 1})", "save.json", errors, &skipped));
    EXPECT_EQ(stats.hp, 2);
    EXPECT_EQ(Texts(skipped), std::vector<std::string>{"save.json: /mana: unknown field 'mana' of test.content.Stats"});
    // The bad armour refuses the whole overwrite, so hp keeps its 2 and does not take the valid 7.
    // No skipped list is passed, which is allowed.
    EXPECT_FALSE(JsonSerializer::OverwriteRecord(stats, R"({"hp": 7, "mana": 1, "armour": "x"})", "save.json", errors));
    EXPECT_EQ(stats.hp, 2);
}

// JSON has no NaN or infinity: saves spell them as strings, which save data
// (and only save data) reads back.
TEST_F(JsonSerializerTest, NonFiniteNumbersAreSavedAndReadBack) {
    // spoil puts one non-finite value into a fresh object, member is the text it must give, and
    // readBack tests the copy. A predicate is needed since NaN compares unequal to itself.
    struct Case {
        const char* what;
        std::function<void(Kinds&)> spoil;
        std::string member;
        std::function<bool(const Kinds&)> readBack;
    };
    const Case cases[] = {
            {"NaN float", [](Kinds& k) { k.speed = std::nanf(""); }, R"("speed":"NaN")",
             [](const Kinds& k) { return std::isnan(k.speed); }},
            {"infinite double", [](Kinds& k) { k.precise = -INFINITY; }, R"("precise":"-Infinity")",
             [](const Kinds& k) { return k.precise == -INFINITY; }},
            {"infinity in a vector", [](Kinds& k) { k.v3.y = INFINITY; }, R"("v3":[0.0,"Infinity",0.0])",
             [](const Kinds& k) { return k.v3.y == INFINITY && k.v3.x == 0; }},
            {"infinity in a rotation",
             [](Kinds& k) {
                 k.turn = {0, INFINITY, 0, 1};
             },
             R"("turn":[0.0,"Infinity",0.0,1.0])", [](const Kinds& k) { return k.turn.y == INFINITY; }},
            {"NaN in a list of records",
             [](Kinds& k) {
                 // A good record comes first, so the NaN has to survive at position 1 of the list.
                 k.route = {Waypoint{}, Waypoint{{}, NAN, nullptr}};
             },
             R"("wait":"NaN")", [](const Kinds& k) { return k.route.size() == 2 && std::isnan(k.route[1].wait); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kinds& k = *Make("K").Add<Kinds>();
        // An ordinary value beside the odd one, to show that the rest of the save still reads.
        k.count = 8;
        c.spoil(k);
        std::string error;
        std::optional<std::string> text = JsonSerializer::ToJson(k, &error);
        ASSERT_TRUE(text) << error;
        EXPECT_NE(text->find(c.member), std::string::npos) << *text;

        Kinds& back = *Make("Back").Add<Kinds>();
        ContentErrors errors;
        ASSERT_TRUE(JsonSerializer::Overwrite(back, *text, "save.json", errors)) << Texts(errors)[0];
        EXPECT_TRUE(c.readBack(back));
        EXPECT_EQ(back.count, 8);
        // Compares text, because NaN is spelled the same both times although the values themselves
        // would not be equal.
        EXPECT_EQ(JsonSerializer::ToJson(back), text);
    }
}

// Each case must give no text at all, and an error that names the member. A saved enum is spelled
// by name, so the value 2, which has none, cannot be written.
TEST_F(JsonSerializerTest, RefusesWhatWouldNotReadBack) {
    SceneObject& other = Make("Other");
    struct Case {
        const char* what;
        std::function<void(Kinds&)> spoil;
        std::string error;
    };
    const Case cases[] = {
            {"live reference",
             [&](Kinds& k) {
                 // The null at position 0 can be written, so the error points at position 1.
                 k.targets = {nullptr, &other};
             },
             "targets: [1]: a reference to a live object cannot be written"},
            {"enum value with no name", [](Kinds& k) { k.mode = static_cast<Mode>(2); },
             "mode: 2 is not a value of test.content.Mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kinds& k = *Make("K").Add<Kinds>();
        c.spoil(k);
        std::string error;
        EXPECT_EQ(JsonSerializer::ToJson(k, &error), std::nullopt);
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace content_test
