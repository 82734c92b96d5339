// Content check hooks: a tier above the runtime adds rules that only the
// content check reports, each at the file and JSON path of what broke it,
// while loading the same files still succeeds.

#include "engine/content/CheckContent.h"
#include "tests/engine/content/ContentFixture.h"

namespace content_test {

// The test's own rules: a door that needs 13 kills, a tuning titled
// "Unlucky".
TOLM_CONTENT_CHECK(Door, door, problems) {
    if (door.neededKillCount == 13) problems.push_back({"neededKillCount", "13 kills is unlucky"});
}
TOLM_CONTENT_CHECK(Tuning, tuning, problems) {
    if (tuning.title == "Unlucky") problems.push_back({"/title", "an unlucky title"});
}

namespace {

using namespace engine;

class CheckHooksTest : public ContentTest {};

TEST_F(CheckHooksTest, CheckContentPlacesWhatTheHooksFindAndLoadingIgnoresIt) {
    Write({
            // Written in the file: the field's own path.
            {"templates/Gate", R"({"kind": "template", "root": {"name": "Gate",
                "components": [{"type": "Door", "neededKillCount": 13}]}})"},
            // Brought by an instance: the instance's path, naming the component.
            {"templates/Tower", R"({"kind": "template", "root": {"name": "Tower", "children": [
                {"name": "Base"}, {"instance": "@templates/Gate", "name": "TopGate"}]}})"},
            // A data asset: below "fields".
            {"assets/Odd", R"({"kind": "asset", "type": "Tuning", "name": "Odd", "fields": {"title": "Unlucky"}})"},
            // Nothing for the hooks: no problem.
            {"assets/Even", R"({"kind": "asset", "type": "Tuning", "name": "Even", "fields": {"title": "Lucky"}})"},
            // A file that does not load is not given to the hooks.
            {"templates/Broken", R"({"kind": "template", "root": {"name": "Broken",
                "components": [{"type": "Door", "neededKillCount": 13, "colour": 1}]}})"},
    });
    const std::string root = ContentRoot().generic_string() + "/";
    ContentCheck check = CheckContent(ContentRoot());
    EXPECT_EQ(check.files, 5u);
    EXPECT_EQ(Texts(check.problems),
              (std::vector<std::string>{
                      root + "assets/Odd.json: /fields/title: an unlucky title",
                      root + "templates/Broken.json: /root/components/0/colour: unknown field 'colour' of Door "
                             "(its fields: neededKillCount, openSpeed)",
                      root + "templates/Gate.json: /root/components/0/neededKillCount: 13 kills is unlucky",
                      root + "templates/Tower.json: /root/children/1: component Door of 'TopGate', field "
                             "'neededKillCount': 13 kills is unlucky",
              }));

    for (const char* path : {"templates/Gate", "templates/Tower", "assets/Odd"}) {
        SCOPED_TRACE(path);
        ContentErrors errors;
        EXPECT_NE(Resources::Load(path, errors), nullptr);
        EXPECT_EQ(Texts(errors), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace content_test
