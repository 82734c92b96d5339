#pragma once
// AnimationDriver: plays an AnimationController on the bones under its
// object, a state machine moved by triggers; and the humanoid bone map.
//
// Each frame the driver, in order:
//   1. takes the first transition that may fire: those leaving the current
//      state, in authored order, then those from any state; one may fire
//      when its trigger is set and the current clip has played its exit
//      time. Firing consumes the trigger and starts the target state at its
//      clip's start (a transition to the current state restarts it). At
//      most one transition a frame.
//   2. advances the state's time by the frame's delta × the state's speed.
//      A looping clip wraps; one that does not and has an exitTo goes on in
//      that state with the time left over; otherwise it holds its last pose.
//   3. writes the pose: for every bone of the clip, the local rotation and
//      local position channels it drives (AnimationController.h).
// States switch at once: there is no blending between clips.
//
// When: in Update, with an execution order of 1000, so after the Update of
// every ordinary component (order 0). A trigger set in this frame's Update
// therefore shows in this frame's pose, and LateFrame (cameras, followers)
// reads the pose of this frame.
//
// Triggers stay set until a transition consumes them or ResetTrigger clears
// them; a trigger no transition can take waits (and fires the first time one
// can). While the driver is disabled (Component::Enabled(false), or its
// object inactive) nothing is evaluated: the bones keep the pose they had,
// and whatever else moves them (a ragdoll) is left alone. Triggers set
// meanwhile wait for it to be enabled again.
//
// A controller with problems (AnimationController::Problems) is reported
// once, naming the controller, and the driver then does nothing.
//
// In content:
//     {"type": "AnimationDriver", "controller": "@anim/Enemy",
//      "humanBones": [{"bone": "Hips", "path": "Hips"}, {"bone": "Head", "path": "Hips/Spine/Chest/Neck/Head"}]}

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"

namespace engine {

// The roles of a humanoid rig's bones.
enum class HumanBone : std::int32_t {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};
TOLM_ENUM(HumanBone)

// One entry of the humanoid map: the bone that plays a role, by its path
// under the driver's object.
struct HumanBoneBinding {
    TOLM_RECORD(HumanBoneBinding)

    HumanBone bone = HumanBone::Hips;
    std::string path;
};

class AnimationDriver : public Component {
    TOLM_CLASS(AnimationDriver, Component)
public:
    static constexpr int executionOrder = 1000;

    Ref<AnimationController> controller;
    std::vector<HumanBoneBinding> humanBones;

    // The hash triggers are known by: 32-bit FNV-1a of the name's bytes, as
    // an int. The same name always gives the same number, in every run.
    static int StringToHash(std::string_view name);

    // Sets a trigger by its hash or its name (see the top of this file).
    void SetTrigger(int hash);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    // Clears a trigger that no transition has consumed yet.
    void ResetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    bool IsTriggerSet(int hash) const;

    // The bone of a role from `humanBones`, or nullptr when the map has no
    // such role or its path leads nowhere (logged once per role). Looked up
    // through the hierarchy each call: cache it for per-frame use.
    Transform* GetBoneTransform(HumanBone bone) const;

    // The state playing ("" before the first frame, or without a usable
    // controller) and the seconds of clip time it has played, loops included.
    std::string_view CurrentState() const;
    float StateTime() const { return m_time; }
    // Switches to a state by name at once (no trigger); false if none has it.
    bool Play(std::string_view state);

    // Runs one evaluation with `dt` seconds (what Update does with the
    // frame's delta); for tools and previews.
    void Evaluate(float dt);

    void AfterFieldsWritten() override;

protected:
    void Update() override;

private:
    struct BoneTarget {
        Ref<Transform> transform;
        int curves = 0;  // index into the clip's bones
    };

    bool Ready();
    void Enter(int state, float time);
    void WritePose();

    std::vector<int> m_triggers;                   // set, not yet consumed, in the order set
    const AnimationController* m_bound = nullptr;  // what m_bones were resolved for
    bool m_reported = false;                       // a controller's problems, or its lack, logged
    int m_state = -1;
    float m_time = 0;
    std::vector<BoneTarget> m_bones;  // of the current state's clip
    mutable std::vector<HumanBone> m_missingReported;
};

}  // namespace engine
