// Mouse and touch: a disc under every finger (or the mouse, reported as a
// touch where there is no touch screen), coloured by its phase, lines
// joining the fingers in the order they went down, and a ring that follows
// the primary pointer and grows while it is held.

#include <algorithm>
#include <span>
#include <vector>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/LineRenderer.h"

namespace sandbox {

using namespace engine;

namespace {

// Draws pointer input as scene objects. The scene builder at the end sets up an orthographic
// camera and adds one component, which creates all its shapes up front and from then on only
// moves, recolours, shows or hides them. Each Update reads Input afresh, turns screen points into
// world points through the main camera, and rebuilds the joining line from nothing. Apart from
// those objects, only the held time carries over from one frame to the next.
Color PhaseColour(FingerPhase phase) {
    switch (phase) {
    case FingerPhase::Began:
        return {0.3f, 1.0f, 0.4f, 1};
    case FingerPhase::Moved:
        return {1.0f, 0.85f, 0.2f, 1};
    case FingerPhase::Stationary:
        return {0.35f, 0.6f, 1.0f, 1};
    case FingerPhase::Ended:
        return {1.0f, 0.3f, 0.3f, 1};
    case FingerPhase::Cancelled:
        return {0.6f, 0.6f, 0.6f, 1};
    }
    return Color::white;
}

class TouchView : public Component {
    TOLM_CLASS(TouchView, Component)
public:
    // Size of the disc pool and so the most touches drawn: with twelve fingers down, the last two
    // get neither a disc nor a point.
    static constexpr int kFingers = 10;

    void OnCreate() override {
        World& world = World::Current();
        for (int i = 0; i < kFingers; ++i) {
            SceneObject& disc = MakeShape(world, "Finger", PrimitiveMesh::Sphere, Color::white, {}, &Host());
            disc.GetTransform().LocalScale({0.7f, 0.7f, 0.7f});
            disc.SetActive(false);
            m_discs.emplace_back(&disc);
        }
        SceneObject& lines = world.CreateObject("Links", &Host());
        m_links = lines.Add<LineRenderer>();
        m_links->width = 0.06f;
        m_links->color = {1, 1, 1, 0.7f};
        SceneObject& ring = MakeShape(world, "Pointer", PrimitiveMesh::Cylinder, {1, 1, 1, 1}, {}, &Host());
        // Tips the cylinder's axis from y to z, so its round face lies in the plane of the discs.
        // The thin 0.02 y scale set in Update is then its depth.
        ring.GetTransform().EulerAngles({90, 0, 0});
        m_pointer = &ring;
    }

    void Update() override {
        std::span<const Touch> touches = Input::Touches();
        LineRenderer* links = m_links.Get();
        if (links) links->PointCount(0);
        for (int i = 0; i < kFingers; ++i) {
            SceneObject* disc = m_discs[static_cast<std::size_t>(i)].Get();
            // A disc that no longer exists is passed over, and its touch adds no point either.
            if (!disc) continue;
            bool shown = i < static_cast<int>(touches.size());
            disc->SetActive(shown);
            if (!shown) continue;
            const Touch& t = touches[static_cast<std::size_t>(i)];
            Vector3 at = OnPlane(t.position);
            disc->GetTransform().Position(at);
            disc->Get<Renderer>()->OwnMaterial().color = PhaseColour(t.phase);
            if (links) {
                // Indexing by the line's own count instead of i keeps the points contiguous when a
                // disc was skipped.
                links->PointCount(links->PointCount() + 1);
                links->Point(links->PointCount() - 1, at);
            }
        }
        if (SceneObject* ring = m_pointer.Get()) {
            m_held = Input::PointerHeld() ? m_held + Time::DeltaTime() : 0;
            // Grows from 0.35 on release to 0.75 after one second and stops at 1.15 after two,
            // though m_held itself keeps counting.
            float size = 0.35f + std::min(m_held, 2.0f) * 0.4f;
            ring->GetTransform().Position(OnPlane(Input::PointerPosition()) + Vector3(0, 0, 0.3f));
            ring->GetTransform().LocalScale({size, 0.02f, size});
            ring->Get<Renderer>()->OwnMaterial().color =
                    Input::PointerHeld() ? Color(1, 1, 1, 1) : Color(0.45f, 0.45f, 0.5f, 1);
        }
    }

private:
    static Vector3 OnPlane(const Vector2& screen) {
        Camera* camera = Camera::Main();
        // The depth of 10.5 matches the distance between z = -10 and z = 0.5, the two points the
        // scene gives MakeCamera.
        return camera ? camera->ScreenToWorld(Vector3(screen, 10.5f)) : Vector3();
    }

    std::vector<Ref<SceneObject>> m_discs;
    Ref<LineRenderer> m_links;
    Ref<SceneObject> m_pointer;
    float m_held = 0;
};

}  // namespace

TOLM_REFLECT(TouchView, "Sandbox.TouchView") {}

TOLM_SANDBOX_SCENE(touch, "Mouse and touch: a disc per finger coloured by phase, a ring on the pointer") {
    Camera& camera = MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f});
    camera.orthographic = true;
    camera.orthographicHalfHeight = 6;
    camera.clearColor = {0.12f, 0.12f, 0.16f, 1};
    MakeLights(world, Vector3(0.3f, -0.5f, 1), 0.5f);
    world.CreateObject("Touches").Add<TouchView>();
}

}  // namespace sandbox
