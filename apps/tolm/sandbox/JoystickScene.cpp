// Virtual joysticks: a Fixed joystick with the Default skin on the left (its
// ring always shown; touches near it drive it) and a Follow joystick with
// the Stretchy skin on the right (shown while a finger drives it; its base
// glides after a finger dragged past the ring). Both listen to the same
// touch manager, whose zone is the whole screen, so a finger far from the
// left ring still drives the right joystick. The labels at the top show each
// joystick's input.

#include <cstdio>
#include <string>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/content/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"
#include "tools/input/TouchInputHandler.h"
#include "tools/input/TouchManagerSettings.h"
#include "tools/input/VirtualJoystick.h"
#include "tools/input/skins/Default.h"
#include "tools/input/skins/Stretchy.h"

namespace sandbox {

using namespace engine;
using PellkinTools::VirtualJoysticks::JoystickTypes;
using PellkinTools::VirtualJoysticks::VirtualJoystick;

namespace {

const Color kText{0.92f, 0.93f, 0.96f, 1};

// Writes a joystick's input into a label every frame.
class JoystickReadout : public Component {
    TOLM_CLASS(JoystickReadout, Component)
public:
    Ref<VirtualJoystick> joystick;
    Ref<TextLabel> label;
    std::string title;

    void Update() override {
        VirtualJoystick* j = joystick.Get();
        TextLabel* l = label.Get();
        if (!j || !l) return;
        char line[160];
        std::snprintf(line, sizeof line, "%s\n(%+.2f, %+.2f)  |%.2f|%s", title.c_str(), j->Input().x, j->Input().y,
                      j->InputMagnitude(), j->IsFingerOnScreen() ? "  held" : "");
        l->Text(line);
    }
};

UiRect& AddRect(World& world, SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 position,
                Vector2 size) {
    UiRect* r = world.CreateObject(name, &parent).Add<UiRect>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return *r;
}

Image& AddImage(World& world, SceneObject& parent, const char* name, Vector2 pivot, const Sprite* sprite,
                const Color& color) {
    Image* image = AddRect(world, parent, name, {0.5f, 0.5f}, pivot, {}, {10, 10}).Host().Add<Image>();
    image->SetSprite(sprite);
    image->color = color;
    image->raycastTarget = false;
    return *image;
}

// A joystick's root rect (its rest position) with a group, a ring and a
// stick, the skin of type S wired to them, then the joystick itself (last,
// so that it finds the skin when it is created).
template <class S>
VirtualJoystick& AddJoystick(World& world, SceneObject& canvas, const char* name, Vector2 rest, JoystickTypes type,
                             Vector2 stickPivot, const Color& ring, const Color& stick) {
    const Sprite* circle = Resources::Load<Sprite>("ui/Circle");
    UiRect& root = AddRect(world, canvas, name, {0, 0}, {0.5f, 0.5f}, rest, {10, 10});
    auto* group = root.Host().Add<UiGroup>();
    group->blocksRaycasts = false;
    Image& center = AddImage(world, root.Host(), "Ring", {0.5f, 0.5f}, circle, ring);
    Image& knob = AddImage(world, root.Host(), "Stick", stickPivot, circle, stick);
    S* skin = root.Host().Add<S>();
    skin->mainGroup = group;
    skin->rootRect = &root;
    skin->centerRect = center.HostRect();
    skin->stickRect = knob.HostRect();
    auto* joystick = root.Host().Add<VirtualJoystick>();
    joystick->joystickType = type;
    return *joystick;
}

TextLabel& AddLabel(World& world, SceneObject& canvas, const char* name, Vector2 anchor, Vector2 pivot,
                    TextAlignment alignment) {
    UiRect& r = AddRect(world, canvas, name, anchor, pivot, {anchor.x == 0 ? 16.0f : -16.0f, -16}, {250, 60});
    TextLabel* label = r.Host().Add<TextLabel>();
    label->fontSize = 16;
    label->alignment = alignment;
    label->color = kText;
    label->raycastTarget = false;
    return *label;
}

}  // namespace

TOLM_REFLECT(JoystickReadout, "Sandbox.JoystickReadout") {}

TOLM_SANDBOX_SCENE(joystick, "Virtual joysticks: a fixed one with the default skin, a following stretchy one") {
    Camera& camera = MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f});
    camera.clearColor = {0.10f, 0.12f, 0.16f, 1};

    auto& settings = world.CreateAsset<PellkinTools::TouchInput::TouchManagerSettings>("JoystickTouchSettings");
    settings.MaxSimultaneousTouch = 2;
    auto* handler = world.CreateObject("Touch").Add<PellkinTools::TouchInput::TouchInputHandler>();
    handler->Settings = &settings;
    handler->SetActive(true);

    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.Add<Canvas>();

    VirtualJoystick& left = AddJoystick<PellkinTools::VirtualJoysticks::Skins::Default>(
            world, canvas, "FixedJoystick", {135, 260}, JoystickTypes::Fixed, {0.5f, 0.5f}, {1, 1, 1, 0.25f},
            {0.3f, 0.6f, 0.95f, 0.9f});
    left.fixedExtraRadius = 0.5f;
    VirtualJoystick& right = AddJoystick<PellkinTools::VirtualJoysticks::Skins::Stretchy>(
            world, canvas, "FollowJoystick", {405, 260}, JoystickTypes::Follow, {0.5f, 0}, {1, 1, 1, 0.25f},
            {0.95f, 0.55f, 0.3f, 0.9f});

    auto* readout = canvas.Add<JoystickReadout>();
    readout->joystick = &left;
    readout->label = &AddLabel(world, canvas, "LeftInput", {0, 1}, {0, 1}, TextAlignment::UpperLeft);
    readout->title = "Fixed, default skin";
    readout = canvas.Add<JoystickReadout>();
    readout->joystick = &right;
    readout->label = &AddLabel(world, canvas, "RightInput", {1, 1}, {1, 1}, TextAlignment::UpperRight);
    readout->title = "Follow, stretchy skin";
    readout->Update();  // the text shows from the first drawn frame
}

}  // namespace sandbox
