// A tween sequence of tween animation components, over and over: a block
// slides across, a pause, a callback turns the lamp to its next colour, a
// bar turns while a ball pops (inserted part way), another pause, a capsule
// drops and bounces, and a last callback changes the lamp again. When the
// sequence completes it is built and played again, which puts every part
// back at its start value.

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/core/Log.h"
#include "tools/tweens/TransformTweens.h"
#include "tools/tweens/TweenSequence.h"

namespace sandbox {

using namespace engine;
using namespace PellkinTools::TweenAnimations;

namespace {

// Steps its renderer through a few colours; the sequence's callback parts
// call Next through their authored call lists.
class Lamp : public Component {
    TOLM_CLASS(Lamp, Component)
public:
    int index = 0;

    void Next() {
        static const Color colours[] = {
                {0.95f, 0.80f, 0.20f, 1}, {0.25f, 0.80f, 0.45f, 1}, {0.90f, 0.30f, 0.30f, 1}, {0.35f, 0.55f, 0.95f, 1}};
        index = (index + 1) % 4;
        if (Renderer* r = Get<Renderer>()) r->OwnMaterial().color = colours[index];
        Log::Info("sequence: lamp colour " + std::to_string(index));
    }
};

// Plays the sequence on its first frame and again each time it completes.
class Replay : public Component {
    TOLM_CLASS(Replay, Component)
public:
    Ref<TweenSequence> sequence;

    void OnFirstFrame() override { Start(); }

private:
    void Start() {
        TweenSequence* s = sequence.Get();
        if (!s) return;
        s->Play().OnComplete([self = Ref<Replay>(this)] {
            if (Replay* r = self.Get()) r->Start();
        });
    }
};

SequencePart Append(TweenAnimation& a) { return {AddMethod::Append, 0, &a, 0, {}}; }
SequencePart Insert(float at, TweenAnimation& a) { return {AddMethod::Insert, at, &a, 0, {}}; }
SequencePart Interval(float seconds) { return {AddMethod::AppendInterval, 0, {}, seconds, {}}; }
SequencePart CallNext(Lamp& lamp) {
    SequencePart part{AddMethod::AppendCallback, 0, {}, 0, {}};
    PersistentCall call;
    call.target = &lamp;
    call.method = "Next";
    part.callback.calls.push_back(call);
    return part;
}

}  // namespace

TOLM_REFLECT(Lamp, "Sandbox.Lamp") {
    t.Field<&Lamp::index>("index");
    t.Method("Next", &Lamp::Next);
}

TOLM_REFLECT(Replay, "Sandbox.Replay") { t.Field<&Replay::sequence>("sequence"); }

TOLM_SANDBOX_SCENE(sequence, "Tween animations in a looping sequence with intervals and colour-changing callbacks") {
    MakeLights(world, Vector3(0.3f, -0.6f, 1.0f), 0.45f);
    Camera& camera = MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f});
    camera.orthographic = true;
    camera.orthographicHalfHeight = 6;
    camera.clearColor = {0.10f, 0.11f, 0.15f, 1};

    SceneObject& block = MakeShape(world, "Block", PrimitiveMesh::Cube, {0.90f, 0.45f, 0.20f, 1}, {-2.5f, 3.5f, 0.5f});
    auto* slide = block.Add<MoveTween>();
    slide->startPosition = {-2.5f, 3.5f, 0.5f};
    slide->endPosition = {2.5f, 3.5f, 0.5f};
    slide->duration = 0.8f;
    slide->ease = Ease::InOutQuad;

    SceneObject& lampObject =
            MakeShape(world, "Lamp", PrimitiveMesh::Sphere, {0.35f, 0.55f, 0.95f, 1}, {0, 0.8f, 0.5f});
    lampObject.GetTransform().LocalScale({1.4f, 1.4f, 1.4f});
    Lamp* lamp = lampObject.Add<Lamp>();
    lamp->index = 3;

    SceneObject& bar = MakeShape(world, "Bar", PrimitiveMesh::Cube, {0.85f, 0.85f, 0.90f, 1}, {-1.9f, -1.5f, 0.5f});
    bar.GetTransform().LocalScale({2.2f, 0.3f, 0.3f});
    auto* turn = bar.Add<LocalRotateTween>();
    turn->startRotation = {0, 0, 0};
    turn->endRotation = {0, 0, 270};
    turn->rotateMode = RotateMode::Full;
    turn->duration = 0.9f;
    turn->ease = Ease::InOutSine;

    SceneObject& ball = MakeShape(world, "Ball", PrimitiveMesh::Sphere, {0.60f, 0.35f, 0.85f, 1}, {1.9f, -1.5f, 0.5f});
    auto* pop = ball.Add<ScaleTween>();
    pop->startScale = {0.6f, 0.6f, 0.6f};
    pop->endScale = {1.5f, 1.5f, 1.5f};
    pop->duration = 0.35f;
    pop->ease = Ease::OutBack;
    pop->loops = 2;
    pop->loopType = LoopType::Yoyo;

    SceneObject& capsule =
            MakeShape(world, "Capsule", PrimitiveMesh::Capsule, {0.30f, 0.75f, 0.35f, 1}, {0, -2.5f, 0.5f});
    capsule.GetTransform().LocalScale({0.7f, 0.7f, 0.7f});
    auto* drop = capsule.Add<LocalMoveYTween>();
    drop->startY = -2.5f;
    drop->endY = -4.8f;
    drop->duration = 0.7f;
    drop->ease = Ease::OutBounce;

    SceneObject& ground = MakeShape(world, "Ground", PrimitiveMesh::Cube, {0.25f, 0.27f, 0.33f, 1}, {0, -5.8f, 0.5f});
    ground.GetTransform().LocalScale({12, 0.6f, 1});

    SceneObject& director = world.CreateObject("Sequence");
    auto* sequence = director.Add<TweenSequence>();
    // Slide 0–0.8 s; pause to 1.1; lamp; turn 1.1–2.0 with the pop inserted
    // at 1.3; pause to 2.4; drop 2.4–3.1; lamp.
    sequence->sequenceParts = {Append(*slide),     Interval(0.3f), CallNext(*lamp), Append(*turn),
                               Insert(1.3f, *pop), Interval(0.4f), Append(*drop),   CallNext(*lamp)};
    director.Add<Replay>()->sequence = sequence;
}

}  // namespace sandbox
