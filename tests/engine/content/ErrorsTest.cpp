// Malformed content: each file gives its precise message (file, JSON
// pointer, what was expected) and leaves nothing behind.

#include "engine/content/Json.h"
#include "tests/engine/content/ContentFixture.h"

namespace content_test {
namespace {

using namespace engine;

// One malformed file, or a small group of them, with the messages that loading it must give. The
// errors are compared by count and order as well as by text, so a case also fails when the loader
// reports something extra.
struct BadFile {
    // Also the source of the test's name, which keeps just its letters and digits. Two
    // descriptions that differ only in spaces or punctuation would give the same name, which
    // GoogleTest refuses.
    const char* what;
    std::map<std::string, std::string> files;  // besides the good ones below
    std::string load;                          // the file loaded
    // Every error, in order; "{path}" stands for the display name of
    // CONTENT/path.json. A line ending in "..." is compared up to there.
    std::vector<std::string> errors;
};

// GoogleTest finds this overload by argument type and prints the description for a failing case
// instead of the bytes of the struct.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.what; }

// A template whose first child has a component; `component` is its JSON.
std::string Level(const std::string& component, const std::string& root = "") {
    // `root` is spliced in as raw JSON before "children", so a caller that passes members must end
    // them with a comma, as in "layer": 32 followed by a comma. The component always lands at
    // kGatePath. Its object is already the sixth level of JSON nesting (file, root, children,
    // child, components, component), so kMaxJsonDepth brackets inside a field are enough to pass
    // the bound.
    return R"({"kind": "template", "root": {"name": "Level", )" + root +
           R"("children": [{"name": "Gate", "components": [)" + component + "]}]}}";
}

// Builds the tree from the inside out: N0 is the innermost object and each turn wraps it in one
// more parent, so Nested(2) is N > N > N0. Depth 0 gives a root with no children. Each wrap adds
// two levels of JSON, an object and an array, which is why ten thousand objects run into the JSON
// nesting bound, while kMaxObjectDepth + 1 objects get past the parser and meet the loader's own
// bound on objects.
std::string Nested(int depth) {
    std::string s = R"({"name": "N0"})";
    for (int i = 1; i <= depth; ++i) s = R"({"name": "N", "children": [)" + s + "]}";
    return R"({"kind": "template", "root": )" + s + "}";
}

// Gives the pointer to the innermost object of Nested(depth): for 2 it is
// /root/children/0/children/0. Both functions must count depth the same way, since the case for
// too many nested objects expects the error at exactly that object.
std::string DeepChildPointer(int depth) {
    std::string p = "/root";
    for (int i = 0; i < depth; ++i) p += "/children/0";
    return p;
}

// Valid content written before each case's own files, so that a case can refer to something that
// loads. Bullet carries a Door and no Turret or Tuning, which the wrong-class and
// missing-component cases depend on. Hard is a data asset, so it serves as the instance target
// that is not an object template.
const std::map<std::string, std::string> kGood = {
        {"templates/Bullet", R"({"kind": "template", "root": {"name": "Bullet", "components": [{"type": "Door"}]}})"},
        {"assets/Hard", R"({"kind": "asset", "type": "Tuning", "fields": {"enemy": "@templates/Bullet"}})"},
};

// The case for long text uses this for two-byte characters: the file holds an "a" and 30 of them,
// and the message keeps the "a" and 17, or 35 bytes, and so ends on a whole character.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Where Level() puts its component. A change to the shape of that JSON must be made here too.
const char* kGatePath = "/root/children/0/components/0";

// Each case breaks one thing, so its list of errors shows what that fault reports and that nothing
// else follows from it. A broken nested file is reported once, at the place in the nested file,
// with no second error for the file that refers to it. A cycle is reported in the file whose
// reference closes it: loading A, which needs B, which needs A, puts the error in B. The truncated
// file keeps 70 characters, so the text ends at column 71.
std::vector<BadFile> BadFiles() {
    // A std::string, not a char pointer, so that it can be joined to the literals around it with
    // +.
    std::string g = kGatePath;
    return {
            {"not JSON",
             {{"Level03", R"({"kind": "template", "root": )"}},
             "Level03",
             {"{Level03}: /: not valid JSON at line 1, column 30: syntax error while parsing value - unexpected "
              "end of input; expected '[', ..."}},
            {"not an object",
             {{"Level03", "[1, 2]"}},
             "Level03",
             {R"({Level03}: /: expected an object with "kind", got an array)"}},
            {"unknown kind",
             {{"Level03", R"({"kind": "level"})"}},
             "Level03",
             {R"({Level03}: /kind: expected "template", "scene" or "asset", got "level")"}},
            {"unknown member of an object",
             {{"Level03", Level(R"({"type": "Door"})", R"("colour": 1, )")}},
             "Level03",
             {"{Level03}: /root/colour: unknown member 'colour' of an object "
              "(expected name, layer, active, hidden, transform, components, children)"}},
            {"unknown component class",
             {{"Level03", Level(R"({"type": "Dragon"})")}},
             "Level03",
             {"{Level03}: " + g + "/type: unknown component class 'Dragon'"}},
            {"unknown field",
             {{"Level03", Level(R"({"type": "Door", "neededKills": 3})")}},
             "Level03",
             {"{Level03}: " + g +
              "/neededKills: unknown field 'neededKills' of Door (its fields: neededKillCount, openSpeed)"}},
            {"field that is not serialized",
             {{"Level03", Level(R"({"type": "Kinds", "notSaved": 1})")}},
             "Level03",
             {"{Level03}: " + g +
              "/notSaved: unknown field 'notSaved' of Kinds (its fields: speed, label, area, mode, stats, …)"}},
            {"misspelt field of a class with many: the closest few",
             {{"Level03", Level(R"({"type": "Kinds", "Nubmers": [1]})")}},
             "Level03",
             {"{Level03}: " + g +
              "/Nubmers: unknown field 'Nubmers' of Kinds (its fields: numbers, label, turn, targets, big, …)"}},
            {"unknown field of a record in a list",
             {{"Level03", Level(R"({"type": "Kinds", "route": [{"wait": 1, "run": true}]})")}},
             "Level03",
             {"{Level03}: " + g +
              "/route/0/run: unknown field 'run' of test.content.Waypoint (its fields: at, wait, lookAt)"}},
            {"wrong JSON type",
             {{"Level03", Level(R"({"type": "Door", "neededKillCount": "ten"})")}},
             "Level03",
             {"{Level03}: " + g + R"(/neededKillCount: expected an integer, got "ten")"}},
            {"int out of range",
             {{"Level03", Level(R"({"type": "Door", "neededKillCount": 3000000000})")}},
             "Level03",
             {"{Level03}: " + g + "/neededKillCount: expected an integer within range, got 3000000000"}},
            {"non-integral int",
             {{"Level03", Level(R"({"type": "Door", "neededKillCount": 2.5})")}},
             "Level03",
             {"{Level03}: " + g + "/neededKillCount: expected an integer, got 2.5"}},
            {"float 1e40",
             {{"Level03", Level(R"({"type": "Door", "openSpeed": 1e40})")}},
             "Level03",
             {"{Level03}: " + g + "/openSpeed: expected a number within float range, got 1e+40"}},
            {"number beyond double",
             {{"Level03", Level(R"({"type": "Kinds", "precise": -1e999})")}},
             "Level03",
             {"{Level03}: /: not valid JSON at line 1, column 127: number out of range"}},
            {"long text cut between characters",
             {{"Level03", Level(R"({"type": "Door", "neededKillCount": "a)" + Repeat("\u00e9", 30) + R"("})")}},
             "Level03",
             {"{Level03}: " + g + R"(/neededKillCount: expected an integer, got "a)" + Repeat("\xc3\xa9", 17) +
              R"(...")"}},
            {"vector element",
             {{"Level03", Level(R"({"type": "Kinds", "v3": [1, "2", 3]})")}},
             "Level03",
             {"{Level03}: " + g + R"(/v3/1: expected a number, got "2")"}},
            {"non-finite numbers as saves spell them",
             {{"Level03", Level(R"({"type": "Kinds", "speed": "NaN", "v3": [1, "-Infinity", 3]})")}},
             "Level03",
             {"{Level03}: " + g + R"(/speed: expected a number, got "NaN")",
              "{Level03}: " + g + R"(/v3/1: expected a number, got "-Infinity")"}},
            {"bad colour",
             {{"Level03", Level(R"({"type": "Kinds", "tint": "#12345G"})")}},
             "Level03",
             {"{Level03}: " + g + R"(/tint: expected a colour: [r, g, b], [r, g, b, a] or "#RRGGBB", got "#12345G")"}},
            {"zero quaternion",
             {{"Level03", Level(R"({"type": "Kinds", "turn": [0, 0, 0, 0]})")}},
             "Level03",
             {"{Level03}: " + g + "/turn: expected a rotation, got a zero quaternion"}},
            {"bad enum name",
             {{"Level03", Level(R"({"type": "Kinds", "mode": "Sleep"})")}},
             "Level03",
             {"{Level03}: " + g + R"(/mode: expected one of Idle, Chase, Flee (test.content.Mode), got "Sleep")"}},
            {"enum number with no name",
             {{"Level03", Level(R"({"type": "Kinds", "mode": 2})")}},
             "Level03",
             {"{Level03}: " + g + "/mode: expected one of Idle, Chase, Flee (test.content.Mode), got 2"}},
            {"bad element in a list of records",
             {{"Level03", Level(R"({"type": "Kinds", "route": [{"wait": 1}, {"wait": true}]})")}},
             "Level03",
             {"{Level03}: " + g + "/route/1/wait: expected a number, got true"}},
            {"unknown layer name",
             {{"Level03", Level(R"({"type": "Door"})", R"("layer": "Ghosts", )")}},
             "Level03",
             {R"({Level03}: /root/layer: unknown layer "Ghosts")"}},
            {"layer number out of range",
             {{"Level03", Level(R"({"type": "Door"})", R"("layer": 32, )")}},
             "Level03",
             {"{Level03}: /root/layer: expected a layer name or a number 0..31, got 32"}},
            {"dangling # path",
             {{"Level03", Level(R"({"type": "Turret", "muzzle": "#Gate/Barrel"})")}},
             "Level03",
             {"{Level03}: " + g + "/muzzle: dangling reference: no object 'Gate/Barrel' in this file"}},
            {"dangling @ file",
             {{"Level03", Level(R"({"type": "Turret", "bullet": "@templates/Rocket"})")}},
             "Level03",
             {"{Level03}: " + g + "/bullet: dangling reference: no content file {templates/Rocket}"}},
            {"reference of the wrong class",
             {{"Level03", Level(R"({"type": "Links", "door": "#Gate"})")}},
             "Level03",
             {"{Level03}: " + g + "/door: '#Gate' has no Door"}},
            {"file reference of the wrong class",
             {{"Level03", Level(R"({"type": "Links", "tuning": "@templates/Bullet"})")}},
             "Level03",
             {"{Level03}: " + g + "/tuning: '@templates/Bullet' has no Tuning"}},
            {"path escaping the root",
             {{"Level03", Level(R"({"type": "Turret", "bullet": "@../x"})")}},
             "Level03",
             {"{Level03}: " + g + "/bullet: '@../x' is not a path inside the content root"}},
            {"reference in an asset to its own objects",
             {{"assets/Odd", R"({"kind": "asset", "type": "Tuning", "fields": {"enemy": "#Enemy"}})"}},
             "assets/Odd",
             {"{assets/Odd}: /fields/enemy: '#Enemy': a data asset has no objects to refer to"}},
            {"unknown asset class",
             {{"assets/Odd", R"({"kind": "asset", "type": "Door"})"}},
             "assets/Odd",
             {R"({assets/Odd}: /type: unknown or abstract data asset class "Door")"}},
            {"instance of a missing template",
             {{"Level03", R"({"kind": "template", "root": {"children": [{"instance": "@templates/Gone"}]}})"}},
             "Level03",
             {"{Level03}: /root/children/0/instance: dangling reference: no content file {templates/Gone}"}},
            {"instance of an asset",
             {{"Level03", R"({"kind": "template", "root": {"children": [{"instance": "@assets/Hard"}]}})"}},
             "Level03",
             {"{Level03}: /root/children/0/instance: 'assets/Hard' is not an object template"}},
            {"instance of a scene",
             {{"scenes/Yard", R"({"kind": "scene", "roots": [{"name": "Shed"}]})"},
              {"Level03", R"({"kind": "template", "root": {"children": [{"instance": "@scenes/Yard"}]}})"}},
             "Level03",
             {"{Level03}: /root/children/0/instance: '@scenes/Yard' is a scene, which nothing can refer to"}},
            {"override of a missing object",
             {{"Level03", R"({"kind": "template", "root": {"children": [
             {"instance": "@templates/Bullet", "overrides": [{"object": "Tail", "active": false}]}]}})"}},
             "Level03",
             {"{Level03}: /root/children/0/overrides/0/object: no object 'Tail' in the template instance"}},
            {"override of a missing component",
             {{"Level03", R"({"kind": "template", "root": {"children": [
             {"instance": "@templates/Bullet", "overrides": [{"component": "Turret", "fields": {"range": 1}}]}]}})"}},
             "Level03",
             {"{Level03}: /root/children/0/overrides/0/component: no component 'Turret' on 'Bullet'"}},
            {"cycle between two template files",
             {{"templates/A", R"({"kind": "template", "root": {"children": [{"instance": "@templates/B"}]}})"},
              {"templates/B", R"({"kind": "template", "root": {"children": [{"instance": "@templates/A"}]}})"}},
             "templates/A",
             {"{templates/B}: /root/children/0/instance: reference cycle between files: templates/A -> "
              "templates/B "
              "-> templates/A"}},
            {"broken nested file",
             {{"templates/A", R"({"kind": "template", "root": {"children": [{"instance": "@templates/B"}]}})"},
              {"templates/B", Level(R"({"type": "Door", "openSpeed": "fast"})")}},
             "templates/A",
             {"{templates/B}: " + g + R"(/openSpeed: expected a number, got "fast")"}},
            {"objects nested deeper than the bound",
             {{"Level03", Nested(ContentLoader::kMaxObjectDepth + 1)}},
             "Level03",
             {"{Level03}: " + DeepChildPointer(ContentLoader::kMaxObjectDepth + 1) + ": objects nested deeper than " +
              std::to_string(ContentLoader::kMaxObjectDepth)}},
            {"JSON nested deeper than the bound",
             {{"Level03", Level(R"({"type": "Kinds", "numbers": )" + std::string(kMaxJsonDepth, '[') +
                                std::string(kMaxJsonDepth, ']') + "}")}},
             "Level03",
             {"{Level03}: /: nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"}},
            {"empty file", {{"Level03", ""}}, "Level03", {"{Level03}: /: not valid JSON at line 1, column 1: ..."}},
            {"truncated file",
             {{"Level03", Level(R"({"type": "Door", "openSpeed": 2})").substr(0, 70)}},
             "Level03",
             {"{Level03}: /: not valid JSON at line 1, column 71: ..."}},
            {"binary garbage",
             {{"Level03", std::string("\x7f"
                                      "ELF\x02\x01\x00\x00\xff\xfe",
                                      10)}},
             "Level03",
             {"{Level03}: /: not valid JSON at line 1, column ..."}},
            {"invalid UTF-8 in a string",
             {{"Level03", Level(R"({"type": "Kinds", "label": "caf)"
                                "\xC3"
                                R"("})")}},
             "Level03",
             {"{Level03}: /: not valid JSON at line 1, column ..."}},
            {"a NaN token",
             {{"Level03", Level(R"({"type": "Door", "openSpeed": NaN})")}},
             "Level03",
             {"{Level03}: /: not valid JSON at line 1, column ..."}},
            {"long out of range",
             {{"Level03", Level(R"({"type": "Kinds", "big": 1e19})")}},
             "Level03",
             {"{Level03}: " + g + "/big: expected an integer within range, got 1e+19"}},
            {"arrays nested ten thousand deep",
             {{"Level03",
               Level(R"({"type": "Kinds", "numbers": )" + std::string(10000, '[') + std::string(10000, ']') + "}")}},
             "Level03",
             {"{Level03}: /: nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"}},
            {"objects nested ten thousand deep",
             {{"Level03", Nested(10000)}},
             "Level03",
             {"{Level03}: /: nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"}},
            {"secret in a broken settings asset",
             {{"assets/Keys", "{\"kind\": \"asset\", \"type\": \"Tuning\",\n"
                              "  \"fields\": {\"AnalyticsSecretKey\": \"SECRET-7f3a9\n"
                              "  }}"}},
             "assets/Keys",
             {"{assets/Keys}: /: not valid JSON at line 2, column 49: syntax error while parsing value - invalid "
              "string: control character U+000A (LF) must be escaped to \\u000A or \\n"}},
            {"scene loaded as a resource",
             {{"Level03", R"({"kind": "scene", "roots": [{"name": "A"}]})"}},
             "Level03",
             {"{Level03}: /kind: a scene is loaded through the scene list, not as a resource"}},
            // A hidden field may hold a key: its errors never show the value.
            {"hidden field of the wrong kind",
             {{"assets/Keys", R"({"kind": "asset", "type": "Tuning", "fields": {"key": 7350019, "title": 7350019}})"}},
             "assets/Keys",
             {"{assets/Keys}: /fields/key: expected a string, got a number",
              "{assets/Keys}: /fields/title: expected a string, got 7350019"}},
    };
}

// Puts the display name of a content file in place of each "{path}". The loop runs until no
// opening brace is left, so an expected message cannot hold a brace of its own. That is why the
// "not JSON" case stops at "..." just before the point where the parser's list of expected tokens
// would name one.
std::string Expand(std::string text) {
    for (std::size_t open; (open = text.find('{')) != std::string::npos;) {
        std::size_t close = text.find('}', open);
        // Replaces the braces together with the path between them. In "{Level03}: /kind" the
        // braces are at 0 and 8, so nine characters go and the seven from position 1 are the path.
        // The search then starts again from the front, so a display name that held an opening
        // brace would be expanded in its turn.
        text.replace(open, close - open + 1, Resources::DisplayName(text.substr(open + 1, close - open - 1)));
    }
    return text;
}

// ContentTest already brings the GoogleTest fixture, so the parameter comes from
// WithParamInterface; TestWithParam would add a second fixture base.
class BadFileTest : public ContentTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, ReportsWhereAndLeavesNothing) {
    const BadFile& bad = GetParam();
    Write(kGood);
    // Written after the good files, so a case that used one of their paths would replace that
    // file.
    Write(bad.files);
    // Counted after the world and the files are set up and before the load, so any difference at
    // the end comes from the load itself.
    std::size_t live = World().Registry().LiveCount();

    ContentErrors errors;
    // Starts as true so that the check below passes only if Load sets it to false. A file that
    // exists but is broken must not be taken for one that is not there.
    bool missing = true;
    EXPECT_EQ(Resources::Load(bad.load, errors, &missing), nullptr);
    EXPECT_FALSE(missing);

    std::vector<std::string> got = Texts(errors);
    // Stops the test on a different count, because the loop below uses one index for both lists.
    // The messages received are printed, as the count alone would not show which one is extra or
    // absent.
    ASSERT_EQ(got.size(), bad.errors.size()) << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        std::string want = Expand(bad.errors[i]);
        // Only a message that ends in three dots is cut. The case for long text ends in dots and a
        // closing quote, so it is compared whole, and the "…" in the lists of fields is a
        // different character.
        if (want.ends_with("...")) {
            want.resize(want.size() - 3);
            // If the message received is shorter than the expected start, substr returns all of it
            // and the comparison fails, as it should.
            EXPECT_EQ(got[i].substr(0, want.size()), want);
        } else {
            EXPECT_EQ(got[i], want);
        }
    }
    // A case may fail after some objects have been built, such as a level whose second field is
    // wrong or whose nested file is broken. The count must be back where it was, so those objects
    // have to be gone by the time Load returns.
    EXPECT_EQ(World().Registry().LiveCount(), live);
}

// Makes one test per case and names it from the description: "int out of range" becomes
// intoutofrange. GoogleTest accepts only letters, digits and underscores in such a name.
INSTANTIATE_TEST_SUITE_P(Content, BadFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             std::string name;
                             // The cast matters because isalnum is undefined for a negative char
                             // other than EOF, which a byte above 127 can be where char is signed.
                             for (char c : std::string(info.param.what))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// A parse error says where the text stopped being JSON and what was
// expected, and never quotes the text: the file may be a settings asset
// with keys in it.
TEST(ParseJsonTest, ASyntaxErrorNamesLineAndColumnAndQuotesNothing) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // after "not valid JSON at "
    };
    // The parts of the message that name what was being parsed when the error came: a key of an
    // object, or a value. Cases that fail elsewhere spell out their own.
    const std::string key = "syntax error while parsing object key - ";
    const std::string value = "syntax error while parsing value - ";
    // The column is that of the last character read. In the first case eight characters come
    // before the bad literal, so it is 9. Columns count characters, not bytes: the line with three
    // accented letters fails at 18, where a count of bytes would give 21. Texts with a NUL byte
    // are built with an explicit length, since a std::string made from a plain literal would stop
    // at the NUL; that length must be changed along with the text.
    const Case cases[] = {
            {"a literal that is none", R"({"key": SECRETVALUE})", "line 1, column 9: " + value + "invalid literal"},
            {"a bad escape", R"({"key": "SECRET\q"})",
             "line 1, column 17: " + value + "invalid string: forbidden character after backslash"},
            {"no closing quote", R"({"key": "SECRET)",
             "line 1, column 16: " + value + "invalid string: missing closing quote"},
            {"a string where the colon belongs", R"({"key" "SECRET"})",
             "line 1, column 15: syntax error while parsing object separator - unexpected string literal; "
             "expected ':'"},
            {"a number beyond a double", "{\"key\":\n  -1e999}", "line 2, column 8: number out of range"},
            {"broken UTF-8", "{\"SECRET\xC3\": 1}",
             "line 1, column 10: " + key + "invalid string: ill-formed UTF-8 byte; expected string literal"},
            {"columns count characters", "{\n  \"caf\xC3\xA9\": \"\xC3\xA9t\xC3\xA9\", SECRET: 1\n}",
             "line 2, column 18: " + key + "invalid literal; expected string literal"},
            {"a byte-order mark takes no column", "\xEF\xBB\xBF{]",
             "line 1, column 2: " + key + "unexpected ']'; expected string literal"},
            {"the end of the text", "[1,\n",
             "line 2, column 1: " + value + "unexpected end of input; expected '[', '{', or a literal"},
            // The parser alone stops at a NUL byte as at the end of the text.
            {"a NUL byte after the value", std::string("{\"key\": 12}\0SECRET", 18), "line 1, column 12: a NUL byte"},
            {"a NUL byte inside a number", std::string("[1\0SECRET]", 10), "line 1, column 3: a NUL byte"},
            {"a NUL byte inside a string", std::string("[\"SE\0CRET\"]", 11), "line 1, column 5: a NUL byte"},
            {"a NUL byte after an earlier error", std::string("[1 2]\0", 6),
             "line 1, column 4: syntax error while parsing array - unexpected number literal; expected ']'"},
    };
    for (const Case& c : cases) {
        ContentErrors errors;
        EXPECT_FALSE(ParseJson(c.text, "keys.json", errors)) << c.what;
        // The next checks read errors[0], so the test stops here if there is no error, and it also
        // fails if one fault is reported twice.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].Text(), "keys.json: /: not valid JSON at " + c.message) << c.what;
        // The comparison above already fixes the whole message. This check guards the table
        // itself: it fails if an expected message that quotes the text is ever written there.
        EXPECT_EQ(errors[0].Text().find("SECRET"), std::string::npos) << c.what;
    }
}

// The bound counts arrays and objects, not brackets inside strings, and
// whichever the parser meets first, a syntax error or the bound, is reported.
TEST(ParseJsonTest, NestingIsBoundedByLevelsOfArraysAndObjects) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // empty when the text parses
    };
    // The number in this message must agree with the bound of 4 that is passed to ParseJson below.
    const std::string tooDeep = "keys.json: /: nesting deeper than 4 levels";
    // The object counts as a level like an array. One object around three arrays makes 4 and
    // parses; a fourth array makes 5 and is refused. The cases with strings show that quotes and
    // backslashes are followed correctly: an escaped quote does not end the string, so the braces
    // after it are not counted, while an escaped backslash leaves the next quote to end it, so the
    // brackets after that are. In the last two cases the text has both faults, and the one further
    // left is reported.
    const Case cases[] = {
            {"as deep as the bound", R"({"a": [[[1]]]})", ""},
            {"one level deeper", R"({"a": [[[[]]]]})", tooDeep},
            {"brackets in strings", R"({"a": ["[[[[", "\"{{{{", "\\", [[1]]]})", ""},
            {"a bracket after an escaped backslash", R"(["\\", [[[[]]]]])", tooDeep},
            {"a syntax error before the bound", "[[[x[[[[[[]]]]]]]]]",
             "keys.json: /: not valid JSON at line 1, column 4: syntax error while parsing value - invalid literal"},
            {"the bound before a syntax error", "[[[[[[x]]]]]]", tooDeep},
    };
    for (const Case& c : cases) {
        ContentErrors errors;
        // Passes a small bound in place of the default, so that the texts stay short enough to
        // count by eye.
        const bool parsed = ParseJson(c.text, "keys.json", errors, 4).has_value();
        EXPECT_EQ(parsed, c.message.empty()) << c.what;
        if (!c.message.empty()) {
            // One error even where the text goes on past the bound or has a syntax error further
            // in, so parsing ends at the first fault.
            ASSERT_EQ(errors.size(), 1u) << c.what;
            EXPECT_EQ(errors[0].Text(), c.message) << c.what;
        }
    }
}

// A wide, shallow document (a long recording, a template with many
// children) loads whole.
TEST(ParseJsonTest, AWideDocumentLoads) {
    // Many members but just two levels, an array of flat objects, so the nesting bound must not
    // come into play however long the text is.
    constexpr int kMembers = 200000;
    std::string text = "[";
    // The comma goes before each member except the first, because JSON does not allow one after
    // the last.
    for (int i = 0; i < kMembers; ++i) text += std::string(i ? "," : "") + R"({"frame": )" + std::to_string(i) + "}";
    text += "]";
    ContentErrors errors;
    std::optional<Json> doc = ParseJson(text, "wide.json", errors);
    // Stops before the document is read if parsing failed. The list of errors is checked first, so
    // that a failure without an error does not read past its end.
    ASSERT_TRUE(doc) << (errors.empty() ? "" : errors[0].Text());
    ASSERT_EQ(doc->size(), std::size_t{kMembers});
    // Members are numbered from 0, so the last holds 199999. Together with the size, this shows
    // that the end of the document was not cut off.
    EXPECT_EQ(doc->back().at("frame"), kMembers - 1);
}

// Every problem in a file is reported, not only the first.
TEST_F(ContentTest, ReportsEveryProblemOfAFile) {
    // Parses the text directly under a name given here, with no file and no Resources, so the
    // messages start with plain "Level03.json" and need no Expand. The faults are spread over the
    // root, two fields of one component and two different children, so an early return at any of
    // these levels would lose some of them.
    ContentLoader::Built built = ContentLoader::Build(ContentLoader::Parse(R"({"kind": "template", "root": {
        "name": 7,
        "components": [{"type": "Door", "neededKillCount": "ten", "openSpeed": "fast"}],
        "children": [{"name": "A", "active": 1}, {"name": "B", "transform": {"position": [0, 0]}}]
    }})",
                                                                           "Level03.json"));
    EXPECT_FALSE(built.Ok());
    // Parts of this tree are valid, such as the child names, but a single error is enough for no
    // root to be returned.
    EXPECT_EQ(built.root, nullptr);
    // The order is that of the walk: the object's own members, then its components, then its
    // children. A position with two numbers is reported at the position as a whole, because its
    // length is wrong, whereas a wrong element in an array of the right length is reported at its
    // index, as /v3/1 is in the cases above.
    EXPECT_EQ(Texts(built.errors),
              (std::vector<std::string>{
                      "Level03.json: /root/name: expected a string, got 7",
                      R"(Level03.json: /root/components/0/neededKillCount: expected an integer, got "ten")",
                      R"(Level03.json: /root/components/0/openSpeed: expected a number, got "fast")",
                      "Level03.json: /root/children/0/active: expected true or false, got 1",
                      "Level03.json: /root/children/1/transform/position: expected [x, y, z], got an array",
              }));
}

}  // namespace
}  // namespace content_test
