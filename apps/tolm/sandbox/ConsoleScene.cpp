// The tweak console over a turning cube, as the game has it (the game's
// console template: sliding switches, pulsing sliders, the ` key and the
// three-finger tap): a tuning component whose tagged fields get a slider, a
// counter, a toggle, a vector, a drop-down and text inputs, and whose tagged
// methods get buttons. The cube follows the values, so an edit in the
// console shows at once.

#include <string>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "tools/console/Command.h"
#include "tools/console/NimbelGUI.h"

namespace sandbox {

using namespace engine;
using PellkinTools::Nimbel::Command;
using PellkinTools::Nimbel::NimbelGUI;

namespace {

enum class Look : int { Calm, Lively, Wild };
TOLM_ENUM(Look)
TOLM_REFLECT_ENUM(Look, "sandbox.Look") {
    e.Value("Calm", Look::Calm);
    e.Value("Lively", Look::Lively);
    e.Value("Wild", Look::Wild);
}

// Turns and scales its object from the values the console edits.
class CubeTuning : public Component {
    TOLM_CLASS(CubeTuning, Component)
public:
    float speed = 45;  // degrees a second
    int bounces = 3;
    bool spinning = true;
    Vector2 tilt{10, 0};
    Look look = Look::Lively;
    std::string label = "Cube";
    float scale = 1;

    void ResetSpin() { HostTransform().LocalEulerAngles({0, 0, 0}); }
    void Shout(std::string text, int times) {
        for (int i = 0; i < times; ++i) Log::Info(label + " says " + text);
    }
    void Update() override {
        if (!spinning) return;
        const float k = look == Look::Calm ? 0.5f : look == Look::Wild ? 2.0f : 1.0f;
        Vector3 e = HostTransform().LocalEulerAngles();
        HostTransform().LocalEulerAngles({tilt.x, e.y + speed * k * Time::DeltaTime(), tilt.y});
        HostTransform().LocalScale(Vector3::one * scale);
    }
};
TOLM_REFLECT(CubeTuning, "sandbox.CubeTuning") {
    t.Field<&CubeTuning::speed>("speed").Tag(Command::Make(0.0f, 360.0f));
    t.Field<&CubeTuning::bounces>("bounces").Tag(Command::Make(1));
    t.Field<&CubeTuning::spinning>("spinning").Tag(Command::Make(""));
    t.Field<&CubeTuning::tilt>("tilt").Tag(Command::Make(""));
    t.Field<&CubeTuning::look>("look").Tag(Command::Make(""));
    t.Field<&CubeTuning::label>("label").Tag(Command::Make(""));
    t.Field<&CubeTuning::scale>("scale").Tag(Command::Make(0.25f));
    t.Method("ResetSpin", &CubeTuning::ResetSpin).Tag(Command::Make("Puts the cube back upright."));
    t.Method("Shout", &CubeTuning::Shout, {"text", "times"}, {Value(std::string("hello")), Value(std::int64_t{2})})
            .Tag(Command::Make("Logs a line (see the logs page)."));
}

// Opens the console once every first frame has run (the window starts
// hidden).
class OpenConsole : public Component {
    TOLM_CLASS(OpenConsole, Component)
public:
    Ref<NimbelGUI> console;
    void Update() override {
        if (NimbelGUI* c = console.Get(); c && !c->shown) c->Show();
        // Something for the logs page.
        Log::Info("console sandbox: edit the cube's values; Run calls its methods");
        Log::Warning("console sandbox: a warning, to show its icon");
        Enabled(false);
    }
};
TOLM_REFLECT(OpenConsole, "sandbox.OpenConsole") {}

}  // namespace

TOLM_SANDBOX_SCENE(console,
                   "The tweak console over a tuned cube: sliders, counter, toggle, vector, drop-down, buttons") {
    Camera& camera = MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f});
    camera.clearColor = {0.12f, 0.14f, 0.20f, 1};
    MakeLights(world, {0.3f, -1, 0.5f});
    SceneObject& cube = MakeShape(world, "Cube", PrimitiveMesh::Cube, {0.9f, 0.55f, 0.2f, 1}, {0, -2.5f, 0.5f});
    cube.Add<CubeTuning>();

    const SceneObject* tmpl = Resources::Load<SceneObject>("templates/console/Console");
    if (!tmpl) {
        Log::Error("console sandbox: content/templates/console/Console.json did not load");
        return;
    }
    SceneObject* console = world.Spawn(*tmpl);
    NimbelGUI* gui = console ? console->Get<NimbelGUI>() : nullptr;
    world.CreateObject("Opener").Add<OpenConsole>()->console = gui;
}

}  // namespace sandbox
