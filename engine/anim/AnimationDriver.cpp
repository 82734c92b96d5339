/*
 * Runs the state machine and poses the bones. An evaluation first makes sure a usable controller
 * is bound, then may take a transition, advances the clip time and writes the pose. Entering a
 * state resolves its clip's bone paths to transforms once, and the pose step reuses that list
 * until the next entry. The current state index, its time and the bone list belong together, so
 * they are changed through Enter, apart from the time step itself.
 */
#include "engine/anim/AnimationDriver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

TOLM_REFLECT_ENUM(HumanBone, "engine.HumanBone") {
    e.Value("Hips", HumanBone::Hips)
            .Value("Spine", HumanBone::Spine)
            .Value("Chest", HumanBone::Chest)
            .Value("Neck", HumanBone::Neck)
            .Value("Head", HumanBone::Head)
            .Value("LeftUpperArm", HumanBone::LeftUpperArm)
            .Value("LeftLowerArm", HumanBone::LeftLowerArm)
            .Value("LeftHand", HumanBone::LeftHand)
            .Value("RightUpperArm", HumanBone::RightUpperArm)
            .Value("RightLowerArm", HumanBone::RightLowerArm)
            .Value("RightHand", HumanBone::RightHand)
            .Value("LeftUpperLeg", HumanBone::LeftUpperLeg)
            .Value("LeftLowerLeg", HumanBone::LeftLowerLeg)
            .Value("LeftFoot", HumanBone::LeftFoot)
            .Value("RightUpperLeg", HumanBone::RightUpperLeg)
            .Value("RightLowerLeg", HumanBone::RightLowerLeg)
            .Value("RightFoot", HumanBone::RightFoot);
}

TOLM_REFLECT_RECORD(HumanBoneBinding, "engine.HumanBoneBinding") {
    r.Field<&HumanBoneBinding::bone>("bone");
    r.Field<&HumanBoneBinding::path>("path");
}

TOLM_REFLECT(AnimationDriver, "engine.AnimationDriver") {
    t.Field<&AnimationDriver::controller>("controller");
    t.Field<&AnimationDriver::humanBones>("humanBones");
}

namespace {

// A value with no registered name gives "?", so the error message can still be built.
const char* RoleName(HumanBone bone) {
    const std::string* name = TolmEnumInfo(bone).NameOf(static_cast<std::int64_t>(bone));
    return name ? name->c_str() : "?";
}

}  // namespace

int AnimationDriver::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        // Without the cast, bytes of 128 and above would be sign-extended where char is signed,
        // and the hash would differ between platforms. The multiplication wraps modulo 2^32 by
        // design, and the final int may be negative.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void AnimationDriver::SetTrigger(int hash) {
    // Kept free of duplicates: setting a trigger twice before it is consumed fires one transition,
    // not two.
    if (!IsTriggerSet(hash)) m_triggers.push_back(hash);
}

void AnimationDriver::ResetTrigger(int hash) { std::erase(m_triggers, hash); }

bool AnimationDriver::IsTriggerSet(int hash) const {
    return std::find(m_triggers.begin(), m_triggers.end(), hash) != m_triggers.end();
}

Transform* AnimationDriver::GetBoneTransform(HumanBone bone) const {
    for (const HumanBoneBinding& b : humanBones) {
        // The first entry for the role decides. If its path leads nowhere, a later entry for the
        // same role is not tried.
        if (b.bone != bone) continue;
        Transform& root = HostTransform();
        Transform* found = b.path.empty() ? &root : root.Find(b.path);
        if (!found && std::find(m_missingReported.begin(), m_missingReported.end(), bone) == m_missingReported.end()) {
            m_missingReported.push_back(bone);
            Log::Error("AnimationDriver on '" + std::string(Name()) + "': the " + RoleName(bone) + " bone's path '" +
                       b.path + "' leads to no object");
        }
        return found;
    }
    return nullptr;
}

std::string_view AnimationDriver::CurrentState() const {
    const AnimationController* c = controller.Get();
    // Empty also after the controller was swapped or fields were written, until the next
    // evaluation binds again. The view points into the controller's own string.
    if (!c || c != m_bound || m_state < 0 || m_state >= static_cast<int>(c->states.size())) return {};
    return c->states[static_cast<std::size_t>(m_state)].name;
}

void AnimationDriver::AfterFieldsWritten() {
    // Binding again enters the default state at time 0, so writing fields restarts playback.
    // Triggers already set are kept.
    m_bound = nullptr;  // bind again, to the controller as it is now
    m_reported = false;
    m_missingReported.clear();
}

bool AnimationDriver::Ready() {
    const AnimationController* c = controller.Get();
    if (!c || !c->Problems().empty()) {
        if (!m_reported) {
            m_reported = true;
            if (!c)
                Log::Error("AnimationDriver on '" + std::string(Name()) + "': no controller");
            else
                for (const ContentError& e : c->Problems())
                    Log::Error("AnimationDriver on '" + std::string(Name()) + "': controller '" +
                               std::string(c->Name()) + "': " + e.path + ": " + e.message);
        }
        // Forgetting the binding makes a controller that becomes usable later start afresh, which
        // also rearms the error report.
        m_bound = nullptr;
        return false;
    }
    // The size test catches a controller that is still the same object but now has fewer states
    // than the index needs.
    if (c != m_bound || m_state >= static_cast<int>(c->states.size())) {
        m_bound = c;
        m_reported = false;
        const int first = c->defaultState.empty() ? 0 : c->FindState(c->defaultState);
        Enter(std::max(first, 0), 0);
    }
    return true;
}

// Needs m_bound set and a valid index. Paths are resolved here and not per frame, so an object
// added under the driver later is not animated until a state is entered again. A missing bone is
// warned about on each entry, and the rest of the clip still plays.
void AnimationDriver::Enter(int state, float time) {
    m_state = state;
    m_time = time;
    m_bones.clear();
    const AnimationClip& clip = m_bound->states[static_cast<std::size_t>(state)].clip;
    Transform& root = HostTransform();
    for (std::size_t i = 0; i < clip.bones.size(); ++i) {
        const BoneCurves& b = clip.bones[i];
        Transform* t = b.path.empty() ? &root : root.Find(b.path);
        if (!t) {
            Log::Warning("AnimationDriver on '" + std::string(Name()) + "': state '" +
                         m_bound->states[static_cast<std::size_t>(state)].name + "' animates '" + b.path +
                         "', which is not under it");
            continue;
        }
        // Stores an index, not a pointer, so the entry does not dangle if the clip's bone list is
        // reallocated.
        m_bones.push_back({t, static_cast<int>(i)});
    }
}

bool AnimationDriver::Play(std::string_view state) {
    if (!Ready()) return false;
    const int i = m_bound->FindState(state);
    if (i < 0) return false;
    Enter(i, 0);
    // Shows the new state's first pose right away instead of at the next Update.
    WritePose();
    return true;
}

void AnimationDriver::Update() { Evaluate(static_cast<float>(Time::DeltaTime())); }

void AnimationDriver::Evaluate(float dt) {
    if (!Ready()) return;
    const AnimationController& c = *m_bound;

    // 1. A transition.
    const AnimationState* current = &c.states[static_cast<std::size_t>(m_state)];
    // Measured before this frame's time is added. For a clip of length 2 at time 3 this is 1.5, so
    // an exit time of 1.5 may fire now.
    const float played = m_time / current->clip.length;
    auto fires = [&](const AnimationTransition& t) {
        return (t.exitTime < 0 || played >= t.exitTime) && IsTriggerSet(StringToHash(t.trigger));
    };
    const AnimationTransition* taken = nullptr;
    for (const AnimationTransition& t : c.transitions)
        if (t.from == current->name && fires(t)) {
            taken = &t;
            break;
        }
    // A transition naming the current state beats a wildcard authored before it. The loser's
    // trigger, if it is a different one, stays set for a later frame.
    if (!taken)
        for (const AnimationTransition& t : c.transitions)
            if ((t.from.empty() || t.from == "*") && fires(t)) {
                taken = &t;
                break;
            }
    if (taken) {
        ResetTrigger(StringToHash(taken->trigger));
        Enter(c.FindState(taken->to), 0);
        // The time step below must use the new state's speed and length. That state advances in
        // this same call, so its first pose is at dt × speed, not at 0.
        current = &c.states[static_cast<std::size_t>(m_state)];
    }

    // 2. Time.
    m_time += std::max(0.0f, dt) * current->speed;
    if (!current->clip.loop && m_time >= current->clip.length && !current->exitTo.empty()) {
        // Its last pose first, so that the end of a short clip always shows.
        const float left = m_time - current->clip.length;
        // With length 0.5 and time 0.53, the pose is written at 0.5 and the next state starts at
        // 0.03. Bones the next clip does not drive keep this last pose.
        m_time = current->clip.length;
        WritePose();
        Enter(c.FindState(current->exitTo), left);
    }

    // 3. The pose.
    WritePose();
}

void AnimationDriver::WritePose() {
    const AnimationState& s = m_bound->states[static_cast<std::size_t>(m_state)];
    const AnimationClip& clip = s.clip;
    float t = m_time;
    // A looping time of 5 in a clip of length 2 reads the curves at 1. m_time itself is left
    // unwrapped, because exit times count over loops.
    if (clip.loop)
        t = std::fmod(t, clip.length);
    else
        t = std::min(t, clip.length);
    for (const BoneTarget& b : m_bones) {
        Transform* tr = b.transform.Get();
        // The object may have been destroyed, or the clip may have lost bones, since the state was
        // entered.
        if (!tr || b.curves >= static_cast<int>(clip.bones.size())) continue;
        const BoneCurves& curves = clip.bones[static_cast<std::size_t>(b.curves)];
        if (curves.DrivesRotation())
            tr->LocalRotation(Quaternion::Euler(curves.rotationX.Evaluate(t), curves.rotationY.Evaluate(t),
                                                curves.rotationZ.Evaluate(t)));
        if (curves.DrivesPosition())
            tr->LocalPosition(
                    {curves.positionX.Evaluate(t), curves.positionY.Evaluate(t), curves.positionZ.Evaluate(t)});
    }
}

}  // namespace engine
