// Text: rich-text runs (bold, sizes, colours, a colour left open, tags it
// does not know), inline sprites, the nine alignments, a paragraph that wraps
// as its box breathes, and an immediate-mode frame-time label at the top.

#include <cmath>
#include <cstdio>
#include <string>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"

namespace sandbox {

using namespace engine;

namespace {

// Widens and narrows its rect, so the text inside wraps differently.
class WrapBreathe : public Component {
    TOLM_CLASS(WrapBreathe, Component)
public:
    float width = 360;
    float amount = 0.4f;
    void Update() override {
        if (UiRect* r = Get<UiRect>())
            r->SizeDelta({width * (1 + amount * std::sin(Time::GameTime() * 0.8f)), r->SizeDelta().y});
    }
};

// Frame time and rate, averaged, drawn in immediate mode at the top left.
class FrameTimeLabel : public Component {
    TOLM_CLASS(FrameTimeLabel, Component)
public:
    void Update() override { m_delta += (Time::UnscaledDeltaTime() - m_delta) * 0.1f; }
    void OnImmediateGui() override {
        int h = Screen::Height() * 2 / 100;
        char text[64];
        std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", m_delta * 1000.0f, m_delta > 0 ? 1.0f / m_delta : 0.0f);
        Gui::Label(Gui::FromTop(10, 10, static_cast<float>(Screen::Width()), static_cast<float>(h)), text, h,
                   Color::white);
    }

private:
    float m_delta = 1.0f / 60.0f;
};

TextLabel& MakeLabel(World& world, SceneObject& parent, const char* name, Vector2 anchor, Vector2 position,
                     Vector2 size, std::string text) {
    UiRect* r = world.CreateObject(name, &parent).Add<UiRect>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = position;
    r->sizeDelta = size;
    TextLabel* label = r->Host().Add<TextLabel>();
    label->Text(std::move(text));
    return *label;
}

Image& MakePanel(World& world, SceneObject& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size) {
    UiRect* r = world.CreateObject(name, &parent).Add<UiRect>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    Image* image = r->Host().Add<Image>();
    image->color = {0.18f, 0.2f, 0.28f, 0.9f};
    image->raycastTarget = false;
    return *image;
}

}  // namespace

TOLM_REFLECT(WrapBreathe, "Sandbox.WrapBreathe") {
    t.Field<&WrapBreathe::width>("width");
    t.Field<&WrapBreathe::amount>("amount");
}
TOLM_REFLECT(FrameTimeLabel, "Sandbox.FrameTimeLabel") {}

TOLM_SANDBOX_SCENE(text, "Text: rich-text tags, inline sprites, the nine alignments, wrapping, an immediate label") {
    MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f}).clearColor = {0.12f, 0.14f, 0.20f, 1};
    SceneObject& root = world.CreateObject("Canvas").Add<Canvas>()->Host();
    world.CreateObject("FrameTime").Add<FrameTimeLabel>();

    // Rich text, as the HUD and the tweak console write it.
    MakeLabel(world, root, "Rich", {0.5f, 1}, {0, -150}, {500, 200},
              "<size=34><b>Level 7</b></size>\n"
              "Plain, <b>bold</b>, <color=#FFCC00>gold</color>, <color=#FF000080>half red</color>, "
              "<size=24>big</size> and <size=12>small</size>.\n"
              "<size=18>Execute</size>\n<size=13><color=#808080>the colour tag is left open</size> and runs on\n"
              "<i>tags it does not know</i> stay <color=bad>as written</color>");

    // Inline sprites from a sheet cut out of the sandbox's checker texture.
    SpriteSheet& sheet = world.CreateAsset<SpriteSheet>("Icons");
    sheet.textureFile = "sandbox/textures/checker.png";
    sheet.Add("checker", {});
    TextLabel& icons = MakeLabel(world, root, "Icons", {0.5f, 1}, {0, -290}, {500, 40},
                                 "Sprites: <sprite name=checker> inline, <size=28><sprite name=checker></size> "
                                 "sized to the line");
    icons.spriteSheet = &sheet;

    // The nine alignments, each in a panel of its own.
    for (int i = 0; i < 9; ++i) {
        static const char* const names[] = {"Upper left",  "Upper centre",  "Upper right",
                                            "Middle left", "Middle centre", "Middle right",
                                            "Lower left",  "Lower centre",  "Lower right"};
        Vector2 position{-170.0f + 170.0f * static_cast<float>(i % 3), 80.0f - 90.0f * static_cast<float>(i / 3)};
        Image& panel = MakePanel(world, root, "Cell", {0.5f, 0.5f}, position, {160, 80});
        UiRect* r = world.CreateObject("Label", &panel.Host()).Add<UiRect>();
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {-8, -8};
        TextLabel* label = r->Host().Add<TextLabel>();
        label->alignment = static_cast<TextAlignment>(i);
        label->fontSize = 13;
        label->Text(names[i]);
    }

    // A paragraph whose box breathes, wrapping as it goes.
    Image& back = MakePanel(world, root, "ParagraphBack", {0.5f, 0}, {0, 170}, {520, 200});
    TextLabel& paragraph = MakeLabel(world, back.Host(), "Paragraph", {0.5f, 0.5f}, {}, {360, 190},
                                     "Lines break at spaces when a word would cross the right edge, and a word "
                                     "longer than the whole line, like Pneumonoultramicroscopic, breaks between "
                                     "letters. Lines that do not fit the box are dropped, but never the first.");
    paragraph.fontSize = 16;
    paragraph.alignment = TextAlignment::UpperCenter;
    paragraph.Host().Add<WrapBreathe>();
}

}  // namespace sandbox
