// The UI toolkit: panels anchored to the screen's edges and corners, bars
// and a dial whose fill animates, a darkened overlay with a hole that
// breathes over a target (pointers go through it), a grid of tiles that
// light up when pressed, and a title label.

#include <cmath>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiEvents.h"

namespace sandbox {

using namespace engine;

namespace {

// Sweeps its image's fill between 0 and 1 and back.
class FillSweep : public Component {
    TOLM_CLASS(FillSweep, Component)
public:
    float speed = 1;
    float phase = 0;
    void Update() override {
        if (Image* image = Get<Image>()) image->FillAmount(0.5f + 0.5f * std::sin(Time::GameTime() * speed + phase));
    }
};

// Grows and shrinks its rect about a size.
class Breathe : public Component {
    TOLM_CLASS(Breathe, Component)
public:
    Vector2 size{120, 120};
    float amount = 0.25f;
    void Update() override {
        if (UiRect* r = Get<UiRect>()) {
            float k = 1 + amount * std::sin(Time::GameTime() * 2.0f);
            r->SizeDelta({size.x * k, size.y * k});
        }
    }
};

// A tile that lights while pressed and keeps a brighter colour once clicked.
class Tile : public Component, public PointerHandler {
    TOLM_CLASS(Tile, Component)
public:
    Color idle{0.25f, 0.45f, 0.75f, 1};
    Color lit{0.95f, 0.75f, 0.25f, 1};
    bool on = false;
    void OnFirstFrame() override { Show(false); }
    void OnPointerDown(PointerEvent&) override { Show(true); }
    void OnPointerUp(PointerEvent&) override { Show(false); }
    void OnPointerClick(PointerEvent&) override {
        on = !on;
        Show(false);
    }

private:
    void Show(bool pressed) {
        if (Image* image = Get<Image>()) image->color = pressed ? Color::white : (on ? lit : idle);
    }
};

UiRect& MakeRect(World& world, SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 pivot, Vector2 position, Vector2 size) {
    UiRect* r = world.CreateObject(name, &parent).Add<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return *r;
}

Image& MakeImage(World& world, SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 pivot, Vector2 position, Vector2 size, const Color& color) {
    UiRect& r = MakeRect(world, parent, name, anchorMin, anchorMax, pivot, position, size);
    Image* image = r.Host().Add<Image>();
    image->color = color;
    return *image;
}

Image& MakeBar(World& world, SceneObject& parent, const char* name, Vector2 position, Vector2 size, FillMethod method,
               const Color& color, float speed) {
    Image& back = MakeImage(world, parent, name, {0, 1}, {0, 1}, {0, 1}, position, size, {0.08f, 0.08f, 0.1f, 0.8f});
    Image& fill = MakeImage(world, back.Host(), "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-6, -6}, color);
    fill.type = ImageType::Filled;
    fill.fillMethod = method;
    fill.fillClockwise = true;
    auto* sweep = fill.Host().Add<FillSweep>();
    sweep->speed = speed;
    return fill;
}

}  // namespace

TOLM_REFLECT(FillSweep, "Sandbox.FillSweep") {
    t.Field<&FillSweep::speed>("speed");
    t.Field<&FillSweep::phase>("phase");
}
TOLM_REFLECT(Breathe, "Sandbox.Breathe") {
    t.Field<&Breathe::size>("size");
    t.Field<&Breathe::amount>("amount");
}
TOLM_REFLECT(Tile, "Sandbox.Tile") {
    t.Field<&Tile::idle>("idle");
    t.Field<&Tile::lit>("lit");
    t.Field<&Tile::on>("on");
}

TOLM_SANDBOX_SCENE(ui, "UI: anchored panels, animated fills, a hole mask over a target, a grid of pressable tiles") {
    MakeLights(world, Vector3(0.3f, -0.6f, 1.0f), 0.45f);
    Camera& camera = MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f});
    camera.clearColor = {0.12f, 0.14f, 0.20f, 1};
    SceneObject& target = MakeShape(world, "Target", PrimitiveMesh::Sphere, {0.9f, 0.35f, 0.3f, 1}, {0, 0.6f, 0.5f});
    target.Add<Spin>();

    Canvas* canvas = world.CreateObject("Canvas").Add<Canvas>();
    SceneObject& root = canvas->Host();

    // A top strip across the screen with two bars and a dial.
    Image& top = MakeImage(world, root, "TopPanel", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 110},
                           {0.18f, 0.2f, 0.28f, 0.9f});
    MakeBar(world, top.Host(), "Health", {14, -14}, {300, 34}, FillMethod::Horizontal, {0.3f, 0.85f, 0.4f, 1}, 1.3f);
    MakeBar(world, top.Host(), "Energy", {14, -60}, {220, 34}, FillMethod::Horizontal, {0.3f, 0.6f, 0.95f, 1}, 0.7f);
    Image& dialBack = MakeImage(world, top.Host(), "Dial", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {86, 86},
                                {0.08f, 0.08f, 0.1f, 0.8f});
    Image& dial = MakeImage(world, dialBack.Host(), "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-8, -8},
                            {0.95f, 0.75f, 0.25f, 1});
    dial.type = ImageType::Filled;
    dial.fillMethod = FillMethod::Radial360;
    dial.fillOrigin = 2;
    dial.Host().Add<FillSweep>()->speed = 0.9f;

    // A vertical gauge on the left edge.
    Image& gauge = MakeImage(world, root, "Gauge", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 60}, {40, 260},
                             {0.08f, 0.08f, 0.1f, 0.8f});
    Image& gaugeFill = MakeImage(world, gauge.Host(), "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-8, -8},
                                 {0.85f, 0.35f, 0.75f, 1});
    gaugeFill.type = ImageType::Filled;
    gaugeFill.fillMethod = FillMethod::Vertical;
    gaugeFill.Host().Add<FillSweep>()->speed = 1.7f;

    // A tutorial overlay: the screen dimmed but for a breathing hole over the target.
    Image& dim = MakeImage(world, root, "Overlay", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}, {0, 0, 0, 0.55f});
    dim.raycastTarget = true;
    UiRect& hole = MakeRect(world, dim.Host(), "Hole", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {120, 120});
    hole.Host().Add<HoleMask>();
    hole.Host().Add<Breathe>();

    // A grid of tiles along the bottom, over the overlay.
    Image& tray =
            MakeImage(world, root, "Tray", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 230}, {0.18f, 0.2f, 0.28f, 0.9f});
    auto* grid = tray.Host().Add<GridLayout>();
    grid->cellSize = {80, 60};
    grid->spacing = {12, 12};
    grid->padding = {16, 16, 16, 16};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 5;
    grid->childAlignment = {0.5f, 0.5f};
    for (int i = 0; i < 15; ++i) {
        Image& tile = MakeImage(world, tray.Host(), "Tile", {0, 0}, {0, 0}, {0.5f, 0.5f}, {}, {80, 60}, Color::white);
        Tile* t = tile.Host().Add<Tile>();
        t->on = i % 4 == 0;
    }

    // A title in the middle of the top strip.
    UiRect& titleRect = MakeRect(world, top.Host(), "Title", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-30, 8}, {200, 30});
    TextLabel* title = titleRect.Host().Add<TextLabel>();
    title->fontSize = 20;
    title->alignment = TextAlignment::MiddleCenter;
    title->Text("UI sandbox");
}

}  // namespace sandbox
