// The build list: what it accepts, and where it says a bad one is wrong.

#include "engine/scene/BuildList.h"

#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "tests/support/TestWorld.h"

namespace build_list_test {

using namespace engine;

class BuildListTest : public tolm::testing::TestWorld {
protected:
    // The content folder starts without a build list: the first two tests parse JSON directly, and
    // the last one relies on the file being absent.
    BuildListTest() { UseContent(DataDir() / "content"); }
};

TEST_F(BuildListTest, NamesScenesByIndexAndMatchesSpellingsOfOnePath) {
    ContentErrors errors;
    BuildList list =
            BuildList::FromJson(Json::parse(R"({"scenes": ["scenes/Main", "scenes/./Level01.json"]})"), "b", errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(list.Count(), 2);
    // The "./" and the ".json" are both dropped, so the stored path is the plain one, and a lookup
    // with either spelling meets it.
    EXPECT_EQ(list.PathOf(1), "scenes/Level01");
    // One past the end and one below the start both give an empty path rather than a failure.
    EXPECT_EQ(list.PathOf(2), "");
    EXPECT_EQ(list.PathOf(-1), "");
    EXPECT_EQ(list.IndexOf("scenes/Level01.json"), 1);
    EXPECT_EQ(list.IndexOf("scenes/Missing"), -1);
}

// Each path is the place inside the JSON. In the last case the duplicate is reported against
// /scenes/1, its position in the array as written, although the invalid 7 before it is not a path.
TEST_F(BuildListTest, ABadListHoldsNothingAndSaysWhere) {
    struct Case {
        const char* json;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
            {R"(["scenes/Main"])", "", "expected an object"},
            {R"({})", "/scenes", "needs a \"scenes\" array"},
            {R"({"scenes": "scenes/Main"})", "/scenes", "expected an array"},
            {R"({"scenes": ["scenes/Main"], "first": 0})", "/first", "unknown member 'first'"},
            {R"({"scenes": ["scenes/Main", 3]})", "/scenes/1", "expected a scene path"},
            {R"({"scenes": ["scenes/Main", ""]})", "/scenes/1", "not a path inside the content root"},
            {R"({"scenes": ["../outside"]})", "/scenes/0", "not a path inside the content root"},
            {R"({"scenes": [7, "scenes/A", "scenes/B", "scenes/A.json"]})", "/scenes/3", "also at /scenes/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ContentErrors errors;
        BuildList list = BuildList::FromJson(Json::parse(c.json), "build.json", errors);
        // A single bad entry empties the list, even when valid scenes stand beside it.
        EXPECT_EQ(list.Count(), 0);
        // One matching error is enough, because a list can have several: the last case also has a
        // 7 that is no path.
        bool found = false;
        for (const ContentError& e : errors)
            found |= e.file == "build.json" && e.path == c.path && e.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << (errors.empty() ? std::string("no error") : errors.front().Text());
    }
}

TEST_F(BuildListTest, AMissingFileIsAnErrorNamingIt) {
    ContentErrors errors;
    // The flag lets a caller tell an absent file from a broken one, which errors alone would not.
    bool missing = false;
    BuildList list = BuildList::Read(errors, &missing);
    EXPECT_TRUE(missing);
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].file.find("settings/build.json"), std::string::npos);
}

}  // namespace build_list_test
