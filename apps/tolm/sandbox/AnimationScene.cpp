// An animated figure of boxes: a boxer idling on guard and throwing a right
// punch whenever its attack trigger fires (every 2 s). The clips and the
// state machine are content (sandbox/anim/Fighter); the bones are built here,
// each a joint with its box hanging off it, and the humanoid map names them.
// The hand the map calls the right hand wears a red glove.

#include <string>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/anim/AnimationDriver.h"
#include "engine/app/Sandbox.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace sandbox {

using namespace engine;

namespace {

// Sets the driver's trigger every `interval` seconds of game time.
class TriggerEvery : public Component {
    TOLM_CLASS(TriggerEvery, Component)
public:
    Ref<AnimationDriver> driver;
    std::string trigger = "Attack";
    float interval = 2;

    void Update() override {
        m_wait += Time::DeltaTime();
        if (m_wait < interval) return;
        m_wait -= interval;
        if (AnimationDriver* d = driver.Get()) d->SetTrigger(trigger);
    }

private:
    float m_wait = 0;
};

struct Bone {
    const char* name;
    const char* parent;  // "" for the figure itself
    Vector3 joint;       // local to the parent bone
    Vector3 size;        // of its box
    Vector3 boxAt;       // the box's centre, local to the joint
    HumanBone role;
};

// The figure faces -z (the camera); its left is +x.
const Bone kBones[] = {
        {"Hips", "", {0, 1, 0}, {0.34f, 0.16f, 0.2f}, {0, 0, 0}, HumanBone::Hips},
        {"Spine", "Hips", {0, 0.08f, 0}, {0.3f, 0.28f, 0.18f}, {0, 0.14f, 0}, HumanBone::Spine},
        {"Chest", "Spine", {0, 0.28f, 0}, {0.42f, 0.26f, 0.22f}, {0, 0.13f, 0}, HumanBone::Chest},
        {"Neck", "Chest", {0, 0.27f, 0}, {0.08f, 0.08f, 0.08f}, {0, 0.04f, 0}, HumanBone::Neck},
        {"Head", "Neck", {0, 0.08f, 0}, {0.2f, 0.24f, 0.22f}, {0, 0.12f, 0}, HumanBone::Head},
        {"LeftUpperArm", "Chest", {0.27f, 0.22f, 0}, {0.09f, 0.28f, 0.09f}, {0, -0.14f, 0}, HumanBone::LeftUpperArm},
        {"LeftLowerArm",
         "LeftUpperArm",
         {0, -0.28f, 0},
         {0.08f, 0.26f, 0.08f},
         {0, -0.13f, 0},
         HumanBone::LeftLowerArm},
        {"LeftHand", "LeftLowerArm", {0, -0.26f, 0}, {0.11f, 0.11f, 0.11f}, {0, -0.05f, 0}, HumanBone::LeftHand},
        {"RightUpperArm", "Chest", {-0.27f, 0.22f, 0}, {0.09f, 0.28f, 0.09f}, {0, -0.14f, 0}, HumanBone::RightUpperArm},
        {"RightLowerArm",
         "RightUpperArm",
         {0, -0.28f, 0},
         {0.08f, 0.26f, 0.08f},
         {0, -0.13f, 0},
         HumanBone::RightLowerArm},
        {"RightHand", "RightLowerArm", {0, -0.26f, 0}, {0.11f, 0.11f, 0.11f}, {0, -0.05f, 0}, HumanBone::RightHand},
        {"LeftUpperLeg", "Hips", {0.1f, -0.06f, 0}, {0.13f, 0.45f, 0.13f}, {0, -0.225f, 0}, HumanBone::LeftUpperLeg},
        {"LeftLowerLeg",
         "LeftUpperLeg",
         {0, -0.45f, 0},
         {0.11f, 0.42f, 0.11f},
         {0, -0.21f, 0},
         HumanBone::LeftLowerLeg},
        {"LeftFoot", "LeftLowerLeg", {0, -0.42f, 0}, {0.11f, 0.06f, 0.22f}, {0, -0.03f, -0.05f}, HumanBone::LeftFoot},
        {"RightUpperLeg", "Hips", {-0.1f, -0.06f, 0}, {0.13f, 0.45f, 0.13f}, {0, -0.225f, 0}, HumanBone::RightUpperLeg},
        {"RightLowerLeg",
         "RightUpperLeg",
         {0, -0.45f, 0},
         {0.11f, 0.42f, 0.11f},
         {0, -0.21f, 0},
         HumanBone::RightLowerLeg},
        {"RightFoot",
         "RightLowerLeg",
         {0, -0.42f, 0},
         {0.11f, 0.06f, 0.22f},
         {0, -0.03f, -0.05f},
         HumanBone::RightFoot},
};

}  // namespace

TOLM_REFLECT(TriggerEvery, "Sandbox.TriggerEvery") {
    t.Field<&TriggerEvery::driver>("driver");
    t.Field<&TriggerEvery::trigger>("trigger");
    t.Field<&TriggerEvery::interval>("interval");
}

TOLM_SANDBOX_SCENE(animation, "A figure of boxes idling and punching when its attack trigger fires every 2 s") {
    MakeLights(world, Vector3(0.5f, -0.8f, 0.6f), 0.4f);
    Camera& camera = MakeCamera(world, {0.6f, 1.3f, -3.6f}, {0, 0.95f, 0});
    camera.clearColor = {0.78f, 0.82f, 0.88f, 1};
    SceneObject& floor = MakeShape(world, "Floor", PrimitiveMesh::Cube, {0.4f, 0.42f, 0.46f, 1}, {0, -0.05f, 0});
    floor.GetTransform().LocalScale({4, 0.1f, 4});

    SceneObject& figure = world.CreateObject("Figure");
    figure.GetTransform().EulerAngles({0, 35, 0});  // turned a little, so the punch reads from the side
    auto* driver = figure.Add<AnimationDriver>();
    const Color skin{0.85f, 0.68f, 0.52f, 1};
    const Color shorts{0.2f, 0.3f, 0.7f, 1};
    for (const Bone& b : kBones) {
        std::string path = b.name;
        for (const Bone* up = &b; up->parent[0] != '\0';) {
            const Bone* parent = nullptr;
            for (const Bone& p : kBones)
                if (std::string(p.name) == up->parent) parent = &p;
            path = std::string(parent->name) + "/" + path;
            up = parent;
        }
        Transform* parentBone = b.parent[0] ? figure.GetTransform().Find(path.substr(0, path.rfind('/'))) : nullptr;
        SceneObject& joint = world.CreateObject(b.name, parentBone ? &parentBone->Host() : &figure);
        joint.GetTransform().LocalPosition(b.joint);
        const bool legs = path.find("Leg") != std::string::npos || b.role == HumanBone::Hips;
        SceneObject& box = MakeShape(world, "Box", PrimitiveMesh::Cube, legs ? shorts : skin, {}, &joint);
        box.GetTransform().LocalPosition(b.boxAt);
        box.GetTransform().LocalRotation(Quaternion::identity);
        box.GetTransform().LocalScale(b.size);
        driver->humanBones.push_back({b.role, path});
    }
    driver->controller = AnimationController::Load("sandbox/anim/Fighter");

    // The bone map at work: the right hand gets its glove through it.
    if (Transform* hand = driver->GetBoneTransform(HumanBone::RightHand)) {
        SceneObject& glove =
                MakeShape(world, "Glove", PrimitiveMesh::Sphere, {0.85f, 0.1f, 0.1f, 1}, {}, &hand->Host());
        glove.GetTransform().LocalPosition({0, -0.06f, 0});
        glove.GetTransform().LocalScale({0.16f, 0.16f, 0.16f});
        Log::Info("animation: the right hand is " + std::string(hand->Host().Name()) + ", wearing the glove");
    }

    auto* every = figure.Add<TriggerEvery>();
    every->driver = driver;
}

}  // namespace sandbox
