// Every field kind read from a template and carried through Spawn.

#include "engine/core/Layers.h"
#include "tests/engine/content/ContentFixture.h"

namespace content_test {
namespace {

using namespace engine;
using FieldValuesTest = ContentTest;

// Three components of one type share a template: the first fills the fields in their usual
// spellings, the second uses the alternative spellings, and the third holds a quaternion with huge
// parts.
TEST_F(FieldValuesTest, EveryKindReadsAndSpawns) {
    // The second component is named by its full type name, gives an integer as 12.0 and an enum as
    // a number. A "turn" of three numbers is Euler angles in degrees, one of four is a quaternion.
    // In the third, 3e38 fits a float but its square does not, so a plain float length would be
    // infinite; the two equal parts have to come out as 1/√2 each, about 0.7071.
    Write("templates/Kit", R"({"kind": "template", "root": {
        "name": "Kit",
        "components": [
            {"type": "Kinds", "flag": true, "count": -7, "big": 9007199254740993, "speed": 2.5, "precise": 0.1,
             "label": "h\u00e9llo", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "turn": [0, 90, 0],
             "tint": "#FF800040", "area": [1, 2, 3, 4], "mode": "Chase",
             "stats": {"hp": 3, "drops": [7, 8]}, "numbers": [3, 1, 2],
             "route": [{"at": [1, 0, 0], "wait": 0.5, "lookAt": "#Target"}, {"at": [0, 1, 0]}],
             "targets": ["#Target", null, "#"]},
            {"type": "test.content.Kinds", "enabled": false, "count": 12.0, "turn": [0, 0, 0.6, 0.8],
             "tint": [0.25, 0.5, 1], "mode": 4},
            {"type": "Kinds", "turn": [3e38, 0, 0, 3e38]}
        ],
        "children": [{"name": "Target"}]
    }})");

    SceneObject* kit = SpawnTemplate("templates/Kit");
    ASSERT_NE(kit, nullptr);
    // The components come back in the order of the file, which is how kinds[0] to kinds[2] are
    // told apart below.
    std::vector<Kinds*> kinds = kit->GetAll<Kinds>();
    ASSERT_EQ(kinds.size(), 3u);
    const Kinds& a = *kinds[0];
    SceneObject& target = Child(*kit, "Target");

    EXPECT_TRUE(a.flag);
    EXPECT_EQ(a.count, -7);
    // The value is 2^53 + 1. Read by way of a double it would come back as 9007199254740992.
    EXPECT_EQ(a.big, 9007199254740993L);  // not representable as a double
    EXPECT_EQ(a.speed, 2.5f);
    EXPECT_EQ(a.precise, 0.1);
    EXPECT_EQ(a.label, "h\xc3\xa9llo");
    EXPECT_EQ(a.v2, Vector2(1, 2));
    EXPECT_EQ(a.v3, Vector3(1, 2, 3));
    EXPECT_EQ(a.v4, Vector4(1, 2, 3, 4));
    EXPECT_TRUE(Approximately(a.turn, Quaternion::Euler(0, 90, 0)));
    // The hex digits are red, green, blue and alpha: FF is 255, 80 is 128, 00 is 0 and 40 is 64,
    // each divided by 255.
    EXPECT_EQ(a.tint, Color(1, 128 / 255.0f, 0, 64 / 255.0f));
    EXPECT_EQ(a.area, Rect(1, 2, 3, 4));
    EXPECT_EQ(a.mode, Mode::Chase);
    EXPECT_EQ(a.stats.hp, 3);
    EXPECT_EQ(a.stats.armour, 0.5f);  // absent members keep the default
    EXPECT_EQ(a.stats.drops, (std::vector<int>{7, 8}));
    EXPECT_EQ(a.numbers, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(a.route.size(), 2u);
    EXPECT_EQ(a.route[0].at, Vector3(1, 0, 0));
    EXPECT_EQ(a.route[0].wait, 0.5f);
    EXPECT_EQ(a.route[1].at, Vector3(0, 1, 0));
    // The second waypoint leaves "lookAt" out, which gives the same null as an explicit one.
    EXPECT_EQ(a.route[1].lookAt, nullptr);
    // References lead to the spawned copy, not to the template.
    EXPECT_EQ(a.route[0].lookAt, &target);
    ASSERT_EQ(a.targets.size(), 3u);
    EXPECT_EQ(a.targets[0], &target);
    EXPECT_EQ(a.targets[1], nullptr);
    // A bare "#" names the root of the file, which after spawning is the copy and not the
    // template.
    EXPECT_EQ(a.targets[2], kit);
    EXPECT_TRUE(a.Enabled());

    const Kinds& b = *kinds[1];
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(b.count, 12);
    // 0.6 and 0.8 already make a unit quaternion (0.36 + 0.64 = 1), so normalising leaves the
    // rotation as authored.
    EXPECT_TRUE(Approximately(b.turn, Quaternion(0, 0, 0.6f, 0.8f)));
    // Three numbers leave alpha out, and it becomes 1.
    EXPECT_EQ(b.tint, Color(0.25f, 0.5f, 1, 1));
    EXPECT_EQ(b.mode, Mode::Flee);
    // Authored quaternions are normalised, however large their parts.
    EXPECT_TRUE(Approximately(kinds[2]->turn, Quaternion(0.70710678f, 0, 0, 0.70710678f)));
}

TEST_F(FieldValuesTest, ObjectMembersAndTransform) {
    // The name has to be registered before the template loads, since "Enemies" in the file is
    // turned into the number 9 through this table.
    Layers::Name(9, "Enemies");
    Write("templates/Pose", R"({"kind": "template", "root": {
        "name": "Pose", "layer": "Enemies",
        "transform": {"position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2, 2]},
        "children": [
            {"name": "Off", "active": false, "hidden": true, "layer": 4,
             "transform": {"rotation": [0, 0, 0.70710678, 0.70710678]}},
            {"name": "Default"}
        ]
    }})");
    SceneObject* pose = SpawnTemplate("templates/Pose");
    // Layer names outlive the spawn, so they are reset before the first ASSERT, which could leave
    // the test early and carry the name into other tests. The object keeps its number, so the
    // check for 9 still holds.
    Layers::Reset();
    ASSERT_NE(pose, nullptr);

    EXPECT_EQ(pose->Layer(), 9);
    const Transform& t = pose->GetTransform();
    EXPECT_EQ(t.LocalPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(Approximately(t.LocalRotation(), Quaternion::Euler(0, 0, 90)));
    EXPECT_EQ(t.LocalScale(), Vector3(2, 2, 2));
    SceneObject& off = Child(*pose, "Off");
    EXPECT_FALSE(off.ActiveSelf());
    EXPECT_TRUE(off.HiddenInHierarchy());
    EXPECT_EQ(off.Layer(), 4);
    // 0.70710678 is both the sine and the cosine of 45 degrees, half of the 90 degree turn about
    // z, so this quaternion equals the Euler form used on the root.
    EXPECT_TRUE(Approximately(off.GetTransform().LocalRotation(), Quaternion::Euler(0, 0, 90)));
    SceneObject& plain = Child(*pose, "Default");
    EXPECT_TRUE(plain.ActiveInHierarchy());
    EXPECT_EQ(plain.GetTransform().LocalScale(), Vector3(1, 1, 1));
    // An unset layer is 0 and is not taken from the parent, which is on layer 9.
    EXPECT_EQ(plain.Layer(), 0);
}

TEST_F(FieldValuesTest, AssetFields) {
    Write("assets/Hard", R"({"kind": "asset", "type": "Tuning", "name": "Hard",
                             "fields": {"gravity": -20, "title": "Hard", "mode": "Flee"}})");
    auto* hard = Resources::Load<Tuning>("assets/Hard");
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(hard->Name(), "Hard");
    // A whole number in the file is accepted for a float field.
    EXPECT_EQ(hard->gravity, -20.0f);
    EXPECT_EQ(hard->title, "Hard");
    EXPECT_EQ(hard->mode, Mode::Flee);
}

}  // namespace
}  // namespace content_test
