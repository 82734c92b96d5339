// UI components and sprite sheets as content.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/UiGroup.h"
#include "tests/support/UiFixture.h"

namespace ui_test {
namespace {

using namespace engine;

class UiContentTest : public UiFixture {
protected:
    // The content root has to be the same folder that Write puts its files in.
    UiContentTest() { UseContent(DataDir() / "content"); }

    // The path has no extension and is the same string that Load takes: "ui/Hud" is written to
    // content/ui/Hud.json.
    void Write(const std::string& path, std::string_view json) {
        std::filesystem::path file = DataDir() / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << json;
    }
};

TEST_F(UiContentTest, AHudTemplateLoadsWithItsUiFieldsAndASpriteSheet) {
    // The sheet names no texture; names, rects and borders are all that is checked.
    Write("ui/Sheet", R"({"kind": "asset", "type": "SpriteSheet", "fields": {
        "sprites": [{"name": "heart", "rect": [0, 0, 32, 32]},
                    {"name": "panel", "rect": [32, 0, 64, 64], "border": [8, 8, 8, 8]}]}})");
    Write("ui/Hud", R"({"kind": "template", "root": {"name": "Hud", "components": [
        {"type": "Canvas", "sortingOrder": 3, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}],
      "children": [
        {"name": "Bar", "components": [
          {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [-20, 30], "pivot": [0.5, 1]},
          {"type": "Image", "color": [1, 0, 0, 0.5], "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.3}],
          "children": [{"name": "Hole", "components": [{"type": "UiRect"}, {"type": "HoleMask"}]}]},
        {"name": "Grid", "components": [{"type": "UiRect"}, {"type": "UiGroup", "alpha": 0.5},
          {"type": "GridLayout", "cellSize": [40, 40], "constraint": "FixedColumnCount", "constraintCount": 3}]}]}})");
    ContentErrors errors;
    // The cast gives null both for a failed load and for an asset of another type, and the
    // assertion below catches either.
    auto* tmpl = dynamic_cast<SceneObject*>(Resources::Load("ui/Hud", errors));
    for (const ContentError& e : errors) ADD_FAILURE() << e.Text();
    ASSERT_TRUE(tmpl);
    SceneObject* hud = Spawn(*tmpl);
    ASSERT_TRUE(hud);
    Canvas* canvas = hud->Get<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sortingOrder, 3);
    EXPECT_NEAR(canvas->ScaleFactor(), 0.5f, 1e-5f);  // 960 / 1920
    SceneObject& bar = hud->GetTransform().Find("Bar")->Host();
    Image* image = bar.Get<Image>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->fillMethod, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    // A strip across the top, 10 units in from each side: 1080 − 20 units, 30 high.
    Rect r = bar.Get<UiRect>()->ScreenRect();
    // The bar's anchors span the whole width, so the size delta of −20 is taken off it: (1080 −
    // 20) × 0.5 = 530 pixels. The height is 30 × 0.5 = 15, and the pivot at the top edge holds
    // that edge at 960.
    EXPECT_NEAR(r.width, 530, 1e-3f);
    EXPECT_NEAR(r.yMax(), 960, 1e-3f);
    EXPECT_NEAR(r.height, 15, 1e-3f);
    EXPECT_TRUE(hud->GetTransform().Find("Bar/Hole")->Host().Get<HoleMask>());
    EXPECT_EQ(hud->GetTransform().Find("Grid")->Host().Get<GridLayout>()->constraintCount, 3);

    auto* sheet = Resources::Load<SpriteSheet>("ui/Sheet");
    ASSERT_TRUE(sheet);
    const Sprite* panel = sheet->Find("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->rect, (Rect{32, 0, 64, 64}));
    EXPECT_TRUE(panel->HasBorder());
    // Both calls must give the same pointer, so a caller can hold on to a sprite and compare it by
    // address.
    EXPECT_EQ(sheet->Find("panel"), panel) << "made once";
    EXPECT_EQ(sheet->Find("missing"), nullptr);
}

TEST_F(UiContentTest, AnUnknownUiFieldIsAnErrorNamingTheFile) {
    Write("ui/Bad", R"({"kind": "template", "root": {"name": "Bad", "components": [
        {"type": "UiRect", "anchorMinimum": [0, 0]}]}})");
    ContentErrors errors;
    // A misspelt field fails the whole load with a null result instead of being skipped.
    EXPECT_EQ(Resources::Load("ui/Bad", errors), nullptr);
    // This must stop the test when the list is empty, because front() below needs an element.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().Text().find("ui/Bad"), std::string::npos) << errors.front().Text();
}

}  // namespace
}  // namespace ui_test
