// Tween animations and sequences as content authors them: every field read
// from JSON, references resolved, and the loaded sequence playing.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"
#include "tools/tweens/TransformTweens.h"
#include "tools/tweens/TweenSequence.h"

namespace PellkinTools::TweenAnimations {
namespace {

// Gives each test a content folder under the test's data directory. Tests write JSON there and
// load it back through Resources, so the real reading path is exercised, not hand-built objects.
class TweenContentTest : public tolm::testing::TestWorld {
protected:
    TweenContentTest() { UseContent(DataDir() / "content"); }

    // Writes CONTENT/templates/NAME.json and spawns a copy of it.
    engine::SceneObject* SpawnTemplate(const std::string& name, const std::string& json) {
        // The file name and the "templates/" path given to Load below must agree, since Load is
        // handed the path without the content folder or the extension.
        std::filesystem::path file = DataDir() / "content" / "templates" / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is closed and its text flushed at the end of this
        // statement. A named stream still open at the Load below could leave the file incomplete.
        std::ofstream(file, std::ios::binary) << json;
        engine::ContentErrors errors;
        // The cast gives null both when loading fails and when the asset isn't a SceneObject.
        auto* tmpl = dynamic_cast<engine::SceneObject*>(engine::Resources::Load("templates/" + name, errors));
        // Any content error fails the test with its text, so a test that expects an error can't
        // use this helper.
        for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
        // Callers get null when there is nothing to copy and must check for it before using the
        // object.
        return tmpl ? engine::Spawn(*tmpl) : nullptr;
    }
};

TEST_F(TweenContentTest, ATweenAnimationReadsEveryAuthoredField) {
    // The two components are written in different ways on purpose of coverage: a short type name
    // with enums given by name, and a fully qualified type name with enums given by number.
    engine::SceneObject* o = SpawnTemplate("Lid", R"({"kind": "template", "root": {"name": "Lid", "components": [
        {"type": "LocalRotateTween", "playOnCreate": false, "duration": 0.5, "ease": "InOutSine",
         "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
         "loops": -1, "loopType": "Yoyo", "isIndependentUpdate": true, "preview": 0.5,
         "startRotation": [0, 0, 0], "endRotation": [0, 90, 0], "rotateMode": "AddLocal"},
        {"type": "PellkinTools.TweenAnimations.ScaleTween", "ease": 0, "loopType": 2,
         "startScale": [1, 1, 1], "endScale": [2, 2, 2]}]}})");
    ASSERT_NE(o, nullptr);
    auto* r = o->Get<LocalRotateTween>();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->playOnCreate);
    EXPECT_FLOAT_EQ(r->duration, 0.5f);
    EXPECT_EQ(r->ease, engine::Ease::InOutSine);
    EXPECT_EQ(r->curve.keys.size(), 2u);
    EXPECT_EQ(r->loops, -1);
    EXPECT_EQ(r->loopType, engine::LoopType::Yoyo);
    EXPECT_TRUE(r->isIndependentUpdate);
    EXPECT_FLOAT_EQ(r->preview, 0.5f);
    EXPECT_EQ(r->endRotation, (engine::Vector3{0, 90, 0}));
    EXPECT_EQ(r->rotateMode, engine::RotateMode::AddLocal);
    auto* s = o->Get<ScaleTween>();
    ASSERT_NE(s, nullptr);
    // The numbers in the JSON select enum values directly: ease 0 is Unset, and loopType 2 is
    // Incremental.
    EXPECT_EQ(s->ease, engine::Ease::Unset);
    EXPECT_EQ(s->loopType, engine::LoopType::Incremental);
    EXPECT_EQ(s->duration, 1);  // left out: the default
}

TEST_F(TweenContentTest, AnUnknownEaseNameIsAnErrorWithThePath) {
    engine::LogCapture log;
    // The file is written by hand here because SpawnTemplate would report the expected error as a
    // test failure.
    std::filesystem::path file = DataDir() / "content" / "templates" / "Bad.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << R"({"kind": "template", "root": {"components": [
        {"type": "MoveTween", "ease": "Wobbly"}]}})";
    engine::ContentErrors errors;
    // One unreadable field refuses the whole template, so no half-filled object comes back.
    EXPECT_EQ(engine::Resources::Load("templates/Bad", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // The path names the field inside the JSON, with 0 as the index of the first component, so an
    // author can find the bad value.
    EXPECT_NE(errors[0].Text().find("/root/components/0/ease"), std::string::npos) << errors[0].Text();
}

TEST_F(TweenContentTest, ALoadedSequencePlaysItsPartsAndAuthoredCallbacks) {
    // The timeline is Lid from 0 to 1 s, a pause up to 1.25 s, then the callback that switches
    // Bell off. Light is inserted at 0.5 s and lasts 0.25 s, so it ends at 0.75 s and doesn't
    // lengthen the sequence.
    engine::SceneObject* box = SpawnTemplate("Box", R"({"kind": "template", "root": {"name": "Box",
        "components": [{"type": "TweenSequence", "sequenceParts": [
            {"addMethod": "Append", "animation": "#Lid"},
            {"addMethod": "AppendInterval", "intervalDuration": 0.25},
            {"addMethod": "AppendCallback", "callback": {"calls": [
                {"target": "#Bell", "method": "SetActive", "argKind": "Bool", "boolArg": false}]}},
            {"addMethod": "Insert", "insertAtPosition": 0.5, "animation": "#Light"}]}],
        "children": [
            {"name": "Lid", "components": [{"type": "LocalMoveYTween", "startY": 1, "endY": 3}]},
            {"name": "Light", "components": [{"type": "LocalMoveXTween", "startX": -1, "endX": 1, "duration": 0.25}]},
            {"name": "Bell"}]}})");
    ASSERT_NE(box, nullptr);
    auto* sequence = box->Get<TweenSequence>();
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->sequenceParts.size(), 4u);
    // The results of Find are dereferenced unchecked, so these names must match the children in
    // the JSON above.
    engine::Transform& lid = *box->GetTransform().Find("Lid");
    engine::Transform& light = *box->GetTransform().Find("Light");
    engine::SceneObject& bell = box->GetTransform().Find("Bell")->Host();
    // The copy's references lead into the copy.
    EXPECT_EQ(sequence->sequenceParts[0].animation.Get(), lid.Host().Get<TweenAnimation>());
    EXPECT_EQ(sequence->sequenceParts[3].addMethod, AddMethod::Insert);

    engine::SequenceHandle h = sequence->Play();
    // Lid's tween leaves its duration out and gets the default of 1 s; the appended pause adds
    // 0.25 s.
    EXPECT_FLOAT_EQ(h.Duration(), 1.25f);
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 1);
    // No frame has run yet, and Light's part begins only at 0.5 s, but Play has already put it at
    // its start value.
    EXPECT_FLOAT_EQ(light.LocalPosition().x, -1);
    Frames(45);  // 0.75 s
    // Lid is three quarters through its second: 1 + (3 - 1) * 0.75 = 2.5. The tolerance allows for
    // rounding in the 45 added frame times.
    EXPECT_NEAR(lid.LocalPosition().y, 2.5f, 1e-3f);
    EXPECT_NEAR(light.LocalPosition().x, 1, 1e-3f);
    // The callback waits for 1.25 s, so Bell must still be active at 0.75 s.
    EXPECT_TRUE(bell.ActiveSelf());
    // This brings the total to 1.35 s, past the end of the sequence at 1.25 s.
    Seconds(0.6);
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 3);
    EXPECT_FALSE(bell.ActiveSelf());
}

}  // namespace
}  // namespace PellkinTools::TweenAnimations
