/*
 * Steps an animation state machine through fixed frames and checks the state it is in and the pose
 * it leaves on a small bone hierarchy. A fixture writes controller JSON to a test content folder,
 * loads it back through the content system and drives the bones with it, so parsing and playback
 * are exercised together. The expected poses are worked out from frame counts at 60 frames a
 * second. Further tests cover looking up bones by role, errors in malformed controllers, a driver
 * spawned from a template, and trigger hashing.
 */
#include "engine/anim/AnimationDriver.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

// A rig: Figure / Hips / Spine / Arm. Idle turns the spine about z from 0 to
// 30 degrees over its 1 s loop; Punch moves the arm out along x from 0 to 1
// over 0.5 s, once, then goes back to Idle; Wave (reached from Idle only,
// after a whole loop of it) lifts the arm to y = 2 and holds.
constexpr const char* kController = R"({"kind": "asset", "type": "AnimationController", "name": "Figure", "fields": {
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": {"length": 1, "loop": true, "bones": [
      {"path": "Hips/Spine", "rotationZ": {"keys": [
        {"time": 0, "value": 0, "outTangent": 30}, {"time": 1, "value": 30, "inTangent": 30}]}}]}},
    {"name": "Punch", "exitTo": "Idle", "clip": {"length": 0.5, "loop": false, "bones": [
      {"path": "Hips/Spine/Arm", "positionX": {"keys": [
        {"time": 0.5, "value": 1, "inTangent": 2}, {"time": 0, "value": 0, "outTangent": 2}]}}]}},
    {"name": "Wave", "clip": {"length": 1, "loop": false, "bones": [
      {"path": "Hips/Spine/Arm", "positionY": {"keys": [{"time": 0, "value": 2}]}}]}}],
  "transitions": [
    {"from": "Idle", "to": "Wave", "trigger": "Wave", "exitTime": 1},
    {"from": "", "to": "Punch", "trigger": "Attack"}]}})";

// The object names must match the bone paths in the controller JSON. Those paths start below the
// driver's own object, so "Hips/Spine" is found under Figure without naming it.
class AnimationDriverTest : public tolm::testing::TestWorld {
protected:
    // The content root is set and the controller written here, before Driver() loads it by path.
    AnimationDriverTest() {
        UseContent(DataDir() / "content");
        Write("anim/Figure", kController);
        figure = &Make("Figure");
        hips = &Make("Hips", figure);
        spine = &Make("Spine", hips);
        arm = &Make("Arm", spine);
    }

    // Takes the path as Load does, without ".json". The temporary stream closes at the end of its
    // statement, so the text is on disk before a test loads it.
    void Write(const std::string& path, const std::string& text) {
        const auto file = DataDir() / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // Adds a component on every call, so a test calls it once and keeps the reference.
    AnimationDriver& Driver() {
        auto* d = figure->Add<AnimationDriver>();
        d->controller = AnimationController::Load("anim/Figure");
        return *d;
    }

    float SpineZ() const { return spine->GetTransform().LocalEulerAngles().z; }
    Vector3 ArmAt() const { return arm->GetTransform().LocalPosition(); }

    SceneObject* figure = nullptr;
    SceneObject* hips = nullptr;
    SceneObject* spine = nullptr;
    SceneObject* arm = nullptr;
};

TEST_F(AnimationDriverTest, TriggersSwitchClipsAndTheBonesFollow) {
    AnimationDriver& d = Driver();
    ASSERT_NE(d.controller.Get(), nullptr);
    Frames(15);
    EXPECT_EQ(d.CurrentState(), "Idle");
    // The key tangents equal the slope between the keys, which makes the curve a straight line: 15
    // frames are 0.25 s, a quarter of the way to 30 degrees.
    EXPECT_NEAR(SpineZ(), 30 * 0.25f, 0.05f);
    EXPECT_FLOAT_EQ(ArmAt().x, 0);

    d.SetTrigger("Attack");
    Frames(1);  // the transition fires in this frame's evaluation
    EXPECT_EQ(d.CurrentState(), "Punch");
    // Punch has already advanced by one frame when it is entered: 1/60 s of a 0.5 s clip is about
    // 0.033. The JSON lists Punch's later key first, so this also shows that key order in the file
    // does not matter.
    EXPECT_NEAR(ArmAt().x, (1.0f / 60) / 0.5f, 1e-3f);
    // Taking a transition uses up its trigger; otherwise Punch could be started again from the
    // same request.
    EXPECT_FALSE(d.IsTriggerSet(AnimationDriver::StringToHash("Attack")));
    const float spineHeld = SpineZ();  // Punch leaves the spine where Idle put it
    Frames(14);
    EXPECT_NEAR(ArmAt().x, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(SpineZ(), spineHeld);

    // Wave only leaves Idle, after a whole loop of it: set during Punch it waits.
    d.SetTrigger(AnimationDriver::StringToHash("Wave"));
    // Punch has 15 of its 30 frames left, so these 31 frames finish it and run about 16 of Idle.
    // The 45 and 20 frames after that fall on either side of the switch to Wave without pinning
    // its exact frame.
    Frames(31);
    EXPECT_EQ(d.CurrentState(), "Idle");
    Frames(45);
    EXPECT_EQ(d.CurrentState(), "Idle");
    Frames(20);
    EXPECT_EQ(d.CurrentState(), "Wave");
    EXPECT_FLOAT_EQ(ArmAt().y, 2);

    // A trigger cleared before any transition could take it never fires.
    d.SetTrigger("Attack");
    // Punch's transition names no source state, so being in Wave is not what keeps the driver
    // there; the reset is.
    d.ResetTrigger("Attack");
    Frames(2);
    EXPECT_EQ(d.CurrentState(), "Wave");
}

TEST_F(AnimationDriverTest, ANonLoopingClipReturnsToItsExitStateWithTheTimeLeftOver) {
    AnimationDriver& d = Driver();
    Frames(1);
    d.SetTrigger("Attack");
    Frames(29);
    EXPECT_EQ(d.CurrentState(), "Punch");
    EXPECT_NEAR(ArmAt().x, 29.0f / 30, 1e-3f);
    Frames(2);  // past the end: the clip's last pose, then Idle
    EXPECT_EQ(d.CurrentState(), "Idle");
    // 31 frames since the trigger, less the 30 that Punch lasts, leave one frame to carry into
    // Idle. At 30 degrees a second that turns the spine by half a degree, as checked next.
    EXPECT_NEAR(d.StateTime(), 1.0f / 60, 1e-4f);
    EXPECT_NEAR(SpineZ(), 30.0f / 60, 0.05f);
    EXPECT_FLOAT_EQ(ArmAt().x, 1);  // Idle does not drive the arm
}

TEST_F(AnimationDriverTest, ADisabledDriverHoldsItsPose) {
    AnimationDriver& d = Driver();
    Frames(20);
    const float z = SpineZ();
    const float time = d.StateTime();
    d.Enabled(false);
    // Set while disabled on purpose: the trigger has to be kept, not dropped, and must not change
    // the state until the driver runs again.
    d.SetTrigger("Attack");
    Frames(30);
    EXPECT_FLOAT_EQ(SpineZ(), z);
    EXPECT_FLOAT_EQ(d.StateTime(), time);
    EXPECT_EQ(d.CurrentState(), "Idle");
    // Something else may move a bone meanwhile (a ragdoll): left alone.
    arm->GetTransform().LocalPosition({0, -1, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(ArmAt().y, -1);
    d.Enabled(true);
    Frames(1);
    EXPECT_EQ(d.CurrentState(), "Punch");  // the trigger waited
}

TEST_F(AnimationDriverTest, TheHumanoidMapAnswersTheBoneOfARole) {
    AnimationDriver& d = Driver();
    d.humanBones = {{HumanBone::Hips, "Hips"},
                    {HumanBone::Spine, "Hips/Spine"},
                    {HumanBone::RightUpperArm, "Hips/Spine/Arm"},
                    {HumanBone::Head, "Hips/Spine/Neck/Head"}};
    struct Case {
        HumanBone bone;
        Transform* expected;
    };
    // Created before the lookups so that it captures what they log.
    LogCapture log;
    for (const Case& c : {Case{HumanBone::Hips, &hips->GetTransform()}, Case{HumanBone::Spine, &spine->GetTransform()},
                          Case{HumanBone::RightUpperArm, &arm->GetTransform()}, Case{HumanBone::LeftFoot, nullptr},
                          Case{HumanBone::Head, nullptr}}) {
        SCOPED_TRACE(static_cast<int>(c.bone));
        EXPECT_EQ(d.GetBoneTransform(c.bone), c.expected);
    }
    // Both LeftFoot and Head give null, but only Head has an entry in the map, and its path leads
    // through a Neck the rig lacks. That is the one that must be reported.
    EXPECT_EQ(log.CountOf(LogKind::Error, "Hips/Spine/Neck/Head"), 1);  // a broken path, not a missing role
}

TEST_F(AnimationDriverTest, AMalformedControllerFileSaysWhichFileAndWhere) {
    // The path points into the whole file, so it begins with /fields, the member each fragment is
    // placed under. An empty message matches any text, leaving only the path and file to be
    // checked.
    struct Case {
        const char* fields;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
            {R"({"states": [{"name": "A", "clip": {"length": "long"}}]})", "/fields/states/0/clip/length", "number"},
            {R"({"states": [{"name": "A"}], "transitions": [{"to": "B", "trigger": "Go"}]})",
             "/fields/transitions/0/to", "no state named \"B\""},
            {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/fields/states/1/name", "a second state"},
            {R"({"states": [{"name": "A", "clip": {"length": 0}}]})", "/fields/states/0/clip/length", "positive"},
            {R"({"states": [{"name": "A", "exitTo": "Nowhere"}]})", "/fields/states/0/exitTo", "Nowhere"},
            {R"({"states": [{"name": "A", "clip": {"bones": [{"path": "X", "spin": 1}]}}]})",
             "/fields/states/0/clip/bones/0/spin", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Files are numbered in case order, and Bad1, the missing "B" state, is loaded again after
        // the loop. Inserting a case before it would break that last check.
        const std::string path = "anim/Bad" + std::to_string(n++);
        Write(path, std::string(R"({"kind": "asset", "type": "AnimationController", "name": "Bad", "fields": )") +
                            c.fields + "}");
        // Fresh for each case, so an error from an earlier file cannot satisfy a later one.
        ContentErrors errors;
        EXPECT_EQ(AnimationController::Load(path, errors), nullptr);
        ASSERT_FALSE(errors.empty());
        bool found = false;
        // One file may yield several errors, so any of them may match, but path, message and file
        // must all match in the same one.
        for (const ContentError& e : errors)
            found = found || (e.path == c.path && e.message.find(c.message) != std::string::npos &&
                              e.file.find(path + ".json") != std::string::npos);
        EXPECT_TRUE(found) << "first: " << errors.front().Text();
    }
    // Logged the same way by the plain Load, and a driver given none does nothing.
    LogCapture log;
    EXPECT_EQ(AnimationController::Load("anim/Bad1"), nullptr);
    EXPECT_TRUE(log.Contains("Bad1.json: /fields/transitions/0/to: no state named \"B\""));
}

TEST_F(AnimationDriverTest, ADriverComesFromContentWithItsControllerAndBoneMap) {
    Write("templates/Boxer", R"({"kind": "template", "root": {"name": "Boxer",
      "components": [{"type": "AnimationDriver", "controller": "@anim/Figure",
                      "humanBones": [{"bone": "Hips", "path": "Hips"}, {"bone": "Spine", "path": "Hips/Spine"}]}],
      "children": [{"name": "Hips", "children": [{"name": "Spine", "children": [{"name": "Arm"}]}]}]}})");
    auto* tmpl = Resources::Load<SceneObject>("templates/Boxer");
    ASSERT_NE(tmpl, nullptr);
    SceneObject* boxer = World().Spawn(*tmpl);
    ASSERT_NE(boxer, nullptr);
    auto* d = boxer->Get<AnimationDriver>();
    ASSERT_NE(d, nullptr);
    Transform* boxerSpine = d->GetBoneTransform(HumanBone::Spine);
    ASSERT_NE(boxerSpine, nullptr);
    // The role must resolve inside the spawned object's own hierarchy, not to a bone of the
    // template it was copied from.
    EXPECT_EQ(boxerSpine, boxer->GetTransform().Find("Hips/Spine"));
    Frames(30);
    EXPECT_EQ(d->CurrentState(), "Idle");
    // Half of Idle's one-second loop, so half of its 30 degrees. The root is called Boxer here,
    // yet the Figure controller still finds its bones.
    EXPECT_NEAR(boxerSpine->LocalEulerAngles().z, 15, 0.05f);
}

TEST(AnimationDriverHash, IsStableAndTellsNamesApart) {
    EXPECT_EQ(AnimationDriver::StringToHash("Attack"), AnimationDriver::StringToHash(std::string("Attack")));
    EXPECT_NE(AnimationDriver::StringToHash("Attack"), AnimationDriver::StringToHash("attack"));
    // The literal is above the largest signed int, so the cast wraps it to the negative value that
    // the hash is compared as.
    EXPECT_EQ(AnimationDriver::StringToHash(""), static_cast<int>(2166136261u));
}

}  // namespace
}  // namespace engine
