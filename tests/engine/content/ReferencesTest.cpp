// References ("#path" in the same file, "@file" through Resources) resolved
// by the field's declared type, and nested template instances.

#include "tests/engine/content/ContentFixture.h"

namespace content_test {
namespace {

using namespace engine;
using ReferencesTest = ContentTest;

// Keys are paths without the extension. Hard refers to Bullet, so loading Hard loads Bullet too,
// and a file that names both has to end up with a single Bullet.
const std::map<std::string, std::string> kBulletAndHard = {
        {"templates/Bullet", R"({"kind": "template", "root": {"name": "Bullet", "components": [{"type": "Door"}]}})"},
        {"assets/Hard", R"({"kind": "asset", "type": "Tuning", "fields": {"enemy": "@templates/Bullet"}})"},
};

TEST_F(ReferencesTest, ResolvedByDeclaredType) {
    Write(kBulletAndHard);
    // "#Gate" is used for an object field and for a door field, so the declared type decides what
    // the same path yields. "#Arm/Muzzle" likewise becomes a transform in one field and a Door in
    // the list. The asset is named with its extension here and without it in the check below.
    Write("templates/Level", R"({"kind": "template", "root": {
        "name": "Level",
        "components": [{"type": "Links", "object": "#Gate", "transform": "#Arm/Muzzle", "door": "#Gate",
                        "prefab": "@templates/Bullet", "tuning": "@assets/Hard.json",
                        "doors": ["#Gate", "#Arm/Muzzle", null]}],
        "children": [
            {"name": "Gate", "components": [{"type": "Door", "neededKillCount": 2}]},
            {"name": "Arm", "children": [{"name": "Muzzle", "components": [{"type": "Door"}]}]}
        ]
    }})");

    SceneObject* level = SpawnTemplate("templates/Level");
    ASSERT_NE(level, nullptr);
    const Links& links = *level->Get<Links>();
    SceneObject& gate = Child(*level, "Gate");
    SceneObject& muzzle = Child(*level, "Arm/Muzzle");
    EXPECT_EQ(links.object, &gate);
    EXPECT_EQ(links.transform, &muzzle.GetTransform());
    EXPECT_EQ(links.door, gate.Get<Door>());
    ASSERT_EQ(links.doors.size(), 3u);
    EXPECT_EQ(links.doors[0], gate.Get<Door>());
    EXPECT_EQ(links.doors[1], muzzle.Get<Door>());
    // A null in the list keeps its place, so the list has three entries and not two.
    EXPECT_EQ(links.doors[2], nullptr);

    // Other files are the cached objects themselves: a template stays a
    // template (not spawned, not re-pointed), an asset is the one asset.
    auto* bullet = Resources::Load<SceneObject>("templates/Bullet");
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(links.prefab, bullet);
    EXPECT_EQ(bullet->GetScene(), nullptr);
    // Both spellings of the path, with and without ".json", have to lead to one cached asset.
    EXPECT_EQ(links.tuning, Resources::Load<Tuning>("assets/Hard"));
    EXPECT_EQ(links.tuning->enemy, bullet);
}

TEST_F(ReferencesTest, SceneRootsByName) {
    // Builds straight from text, with no file behind it; "Yard.json" is the name given to the
    // parser. In a scene the first part of a path names a root, as in "#Shed/Door", whereas in a
    // template paths start below the single root.
    ContentLoader::Built built = ContentLoader::Build(ContentLoader::Parse(R"({"kind": "scene", "name": "Yard",
        "roots": [
            {"name": "Shed", "children": [{"name": "Door", "components": [{"type": "Door"}]}]},
            {"name": "Keeper", "components": [{"type": "Links", "object": "#Shed", "door": "#Shed/Door",
                                               "transform": "#Keeper"}]}
        ]})",
                                                                           "Yard.json"));
    ASSERT_TRUE(built.Ok()) << Texts(built.errors)[0];
    ASSERT_EQ(built.roots.size(), 2u);
    EXPECT_EQ(built.sceneName, "Yard");
    // Roots come in the order of the file, so Shed is 0 and Keeper is 1.
    SceneObject& shed = *built.roots[0];
    const Links& links = *built.roots[1]->Get<Links>();
    EXPECT_EQ(links.object, &shed);
    EXPECT_EQ(links.door, Child(shed, "Door").Get<Door>());
    // A root can refer to itself by its own name.
    EXPECT_EQ(links.transform, &built.roots[1]->GetTransform());
    // Built roots are dormant until adopted.
    EXPECT_EQ(shed.GetScene(), nullptr);
    EXPECT_FALSE(shed.ActiveInHierarchy());
    // No scene adopted these roots, so the test gives them up itself. The shed and links
    // references lead into them and are not used after this point.
    ContentLoader::Discard(built);
}

// Has a Door on the root and another on Body, so an override that went to the wrong object would
// show. The root's Links refers to an object inside the same template, which lets the tests see
// where that reference leads in each instance.
const char* kEnemy = R"({"kind": "template", "root": {
    "name": "Enemy",
    "components": [{"type": "Links", "object": "#Body/Eye"}, {"type": "Door", "neededKillCount": 5}],
    "children": [{"name": "Body", "components": [{"type": "Door", "openSpeed": 1}],
                  "children": [{"name": "Eye"}]}]
}})";

TEST_F(ReferencesTest, InstancesWithOverrides) {
    Write("templates/Enemy", kEnemy);
    // The path in "object" starts at the root of the instance, and an override without one applies
    // to that root. E1 is overridden and E2 is not, so E2 shows the template's own values next to
    // it. Watcher reaches into both through the names given here, not through "Enemy".
    Write("templates/Wave", R"({"kind": "template", "root": {
        "name": "Wave",
        "children": [
            {"instance": "@templates/Enemy", "name": "E1", "transform": {"position": [1, 2, 0]},
             "overrides": [
                 {"object": "Body", "component": "Door", "fields": {"openSpeed": 3}},
                 {"object": "Body/Eye", "active": false},
                 {"object": "Body", "transform": {"scale": [2, 2, 2]}},
                 {"component": "Door", "fields": {"neededKillCount": 9}}
             ]},
            {"instance": "@templates/Enemy", "name": "E2", "layer": 3},
            {"name": "Watcher", "components": [{"type": "Links", "object": "#E1/Body/Eye", "door": "#E2/Body"}]}
        ]
    }})");

    SceneObject* wave = SpawnTemplate("templates/Wave");
    ASSERT_NE(wave, nullptr);
    SceneObject& e1 = Child(*wave, "E1");
    SceneObject& e2 = Child(*wave, "E2");
    EXPECT_EQ(e1.GetTransform().LocalPosition(), Vector3(1, 2, 0));
    EXPECT_EQ(e2.Layer(), 3);
    EXPECT_EQ(Child(e1, "Body").Get<Door>()->openSpeed, 3.0f);
    // E2 keeps the template's value, so the override of E1 did not reach its sibling.
    EXPECT_EQ(Child(e2, "Body").Get<Door>()->openSpeed, 1.0f);
    EXPECT_EQ(e1.Get<Door>()->neededKillCount, 9);
    EXPECT_EQ(e2.Get<Door>()->neededKillCount, 5);
    EXPECT_FALSE(Child(e1, "Body/Eye").ActiveSelf());
    EXPECT_TRUE(Child(e2, "Body/Eye").ActiveSelf());
    // Body was the target of two overrides, one for its Door and one for its transform. Both have
    // to hold: openSpeed is 3 above and the scale is 2 here.
    EXPECT_EQ(Child(e1, "Body").GetTransform().LocalScale(), Vector3(2, 2, 2));

    // A reference inside the nested template leads to its own instance.
    EXPECT_EQ(e1.Get<Links>()->object, &Child(e1, "Body/Eye"));
    // Both instances come from the same "#Body/Eye", yet each has to find its own Eye.
    EXPECT_EQ(e2.Get<Links>()->object, &Child(e2, "Body/Eye"));
    // References from the outer file lead into the instances.
    const Links& watcher = *Child(*wave, "Watcher").Get<Links>();
    EXPECT_EQ(watcher.object, &Child(e1, "Body/Eye"));
    EXPECT_EQ(watcher.door, Child(e2, "Body").Get<Door>());

    // Overrides changed the instance, not the cached template.
    auto* enemy = Resources::Load<SceneObject>("templates/Enemy");
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(Child(*enemy, "Body").Get<Door>()->openSpeed, 1.0f);
    EXPECT_TRUE(Child(*enemy, "Body/Eye").ActiveSelf());
}

// The references a first override wrote must not survive a second override
// of the same field: the list they pointed into is gone.
TEST_F(ReferencesTest, LaterOverrideOfTheSameFieldWins) {
    Write("templates/Enemy", kEnemy);
    // Paths inside an override's fields start at the root of the outer file: "#A" is the sibling
    // of the instance. The instance has no name of its own here, so it is found under the
    // template's name, "Enemy". The second override has a longer list than the first and a null
    // for the door.
    Write("templates/Pair", R"({"kind": "template", "root": {
        "name": "Pair",
        "children": [
            {"name": "A", "components": [{"type": "Door"}]},
            {"instance": "@templates/Enemy", "overrides": [
                {"component": "Links", "fields": {"doors": ["#A"], "door": "#A"}},
                {"component": "Links", "fields": {"doors": ["#Enemy/Body", "#A", "#Enemy", "#Enemy/Body"],
                                                  "door": null}}
            ]}
        ]
    }})");
    SceneObject* pair = SpawnTemplate("templates/Pair");
    ASSERT_NE(pair, nullptr);
    const Links& links = *Child(*pair, "Enemy").Get<Links>();
    Door* a = Child(*pair, "A").Get<Door>();
    Door* body = Child(*pair, "Enemy/Body").Get<Door>();
    // The later list replaces the earlier one. Appending would give five entries.
    ASSERT_EQ(links.doors.size(), 4u);
    EXPECT_EQ(links.doors[0], body);
    EXPECT_EQ(links.doors[1], a);
    EXPECT_EQ(links.doors[2], Child(*pair, "Enemy").Get<Door>());
    // Body is named twice in the list, and both entries are kept.
    EXPECT_EQ(links.doors[3], body);
    // The later null clears the "#A" that the first override gave this field.
    EXPECT_EQ(links.door, nullptr);
}

TEST_F(ReferencesTest, InstanceAsRootAndNestedTwoDeep) {
    Write("templates/Enemy", kEnemy);
    // The instance is renamed to Lead, so files further out have to use that name in their paths.
    Write("templates/Squad", R"({"kind": "template", "root": {"name": "Squad",
        "children": [{"instance": "@templates/Enemy", "name": "Lead"}]}})");
    // The root is itself an instance, and its override reaches through two files: Lead comes from
    // Squad and Body from Enemy.
    Write("templates/BigSquad",
          R"({"kind": "template", "root": {"instance": "@templates/Squad", "name": "Big",
        "overrides": [{"object": "Lead/Body", "component": "Door", "fields": {"openSpeed": 7}}]}})");
    SceneObject* big = SpawnTemplate("templates/BigSquad");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Name(), "Big");
    EXPECT_EQ(Child(*big, "Lead/Body").Get<Door>()->openSpeed, 7.0f);
    // "#Body/Eye" was written from the root of Enemy. Two levels further out it has to lead to the
    // Eye below Lead.
    EXPECT_EQ(Child(*big, "Lead").Get<Links>()->object, &Child(*big, "Lead/Body/Eye"));
}

}  // namespace
}  // namespace content_test
