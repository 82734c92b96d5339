// The UI pieces as content authors them: a switch with its parts found by
// reference, and a size pulse playing a preset asset it names.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TestWorld.h"
#include "ui/NiceToggle.h"
#include "ui/SizeAnimation.h"

namespace {

// Lets a test write any content file by its path, then load and copy a template. Presets and
// templates share one folder tree, so one can refer to the other.
class UiPiecesContentTest : public tolm::testing::TestWorld {
protected:
    UiPiecesContentTest() { UseContent(DataDir() / "content"); }

    void Write(const std::string& path, const std::string& json) {
        std::filesystem::path file = DataDir() / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(file, std::ios::binary) << json;
    }
    engine::SceneObject* Spawn(const std::string& path) {
        engine::ContentErrors errors;
        auto* tmpl = dynamic_cast<engine::SceneObject*>(engine::Resources::Load(path, errors));
        for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
        // The engine:: prefix is needed because this member function hides the engine's function
        // of the same name. Null means the load failed or gave something other than a SceneObject.
        return tmpl ? engine::Spawn(*tmpl) : nullptr;
    }
};

TEST_F(UiPiecesContentTest, ASwitchAndAPulseLoadEveryAuthoredField) {
    // The x curve has a single key, so its value is 3 at whatever time it is sampled. That keeps
    // the scale checked at the end independent of speed and frame length.
    Write("presets/Pop", R"({"kind": "asset", "type": "SizeAnimationPreset", "name": "Pop", "fields": {
        "curve": {"x": {"keys": [{"time": 0, "value": 3}]}, "y": {"keys": []}, "z": {"keys": []}},
        "duration": 0.25, "loop": false, "mode": "MULTIPLY"}})");
    // A reference starting with # leads to an object in the same template, and # alone is the root
    // itself; @ names another asset by its path. The preset must be on disk before Spawn loads
    // this template.
    Write("templates/Switch", R"({"kind": "template", "root": {"name": "Switch", "components": [
            {"type": "UiRect", "sizeDelta": [200, 60]},
            {"type": "Image"},
            {"type": "NiceToggle", "centerImage": "#Knob", "centerRT": "#Knob", "backImage": "#",
             "backRT": "#", "text": "#Label",
             "trueSet": {"text": "ON", "textColor": [0, 0, 0, 1], "backColor": [0, 1, 0, 1]},
             "falseSet": {"text": "OFF"}},
            {"type": "SizeAnimation", "current": "@presets/Pop", "presets": ["@presets/Pop"],
             "intensity": 2, "speed": 0.5, "overrideLoop": true, "playOnCreate": true}],
        "children": [
            {"name": "Knob", "components": [{"type": "UiRect", "sizeDelta": [40, 40]}, {"type": "Image"}]},
            {"name": "Label", "components": [{"type": "UiRect"}, {"type": "TextLabel"}]}]}})");
    engine::SceneObject* o = Spawn("templates/Switch");
    ASSERT_NE(o, nullptr);

    auto* toggle = o->Get<NiceToggle>();
    ASSERT_NE(toggle, nullptr);
    engine::SceneObject& knob = o->GetTransform().Find("Knob")->Host();
    EXPECT_EQ(toggle->centerRT.Get(), knob.Get<engine::UiRect>());
    EXPECT_EQ(toggle->centerImage.Get(), knob.Get<engine::Image>());
    EXPECT_EQ(toggle->backRT.Get(), o->Get<engine::UiRect>());
    EXPECT_EQ(toggle->text.Get(), o->GetTransform().Find("Label")->Host().Get<engine::TextLabel>());
    EXPECT_EQ(toggle->trueSet.text, "ON");
    EXPECT_EQ(toggle->trueSet.backColor, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(toggle->falseSet.textColor, engine::Color::white) << "the default";
    // No frame runs between this call and the check below, so Initialize has to place the knob at
    // once.
    toggle->Initialize(true);
    // The expected x comes to 100, which is half the switch's width of 200.
    EXPECT_EQ(knob.Get<engine::UiRect>()->AnchoredPosition().x, 20 + (100 - 20));

    auto* pulse = o->Get<SizeAnimation>();
    ASSERT_NE(pulse, nullptr);
    ASSERT_EQ(pulse->presets.size(), 1u);
    // Both fields name @presets/Pop and must lead to the same loaded asset, not to two copies.
    EXPECT_EQ(pulse->presets[0], pulse->current);
    EXPECT_TRUE(pulse->IsPlaying()) << "played on creation, with the preset loaded";
    // The template sets no mode or duration on the component itself, so the values checked here
    // come from the preset.
    EXPECT_EQ(pulse->mode, SizeAnimationPreset::Mode::MULTIPLY);
    EXPECT_FLOAT_EQ(pulse->duration, 0.25f);
    EXPECT_FALSE(pulse->loop);
    // Authoring overrideLoop as true leaves loop itself false.
    EXPECT_TRUE(pulse->overrideLoop);
    Frames(1);
    // The curve's 3 times the authored intensity of 2 gives 6, multiplied onto a scale that the
    // template leaves unset. One frame is well inside the 0.25 s duration, so the pulse is still
    // running.
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 6);
}

}  // namespace
