/*
 * Registers the controller's records with the reflection system and vets the data they hold. Once
 * fields have been written, the curves' keys are sorted and the result of the checks is stored, so
 * a driver can ask whether the controller is usable without checking it again. The content loader
 * runs the same checks on its own path, with pointers relative to the fields. Loading goes through
 * Resources, then narrows the object to this type, and failures come back as error entries beside
 * a null result.
 */
#include "engine/anim/AnimationController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"

namespace engine {

// The strings are the keys asset files write, so renaming one here cuts existing files off from
// that field.
TOLM_REFLECT_RECORD(BoneCurves, "engine.BoneCurves") {
    r.Field<&BoneCurves::path>("path");
    r.Field<&BoneCurves::rotationX>("rotationX");
    r.Field<&BoneCurves::rotationY>("rotationY");
    r.Field<&BoneCurves::rotationZ>("rotationZ");
    r.Field<&BoneCurves::positionX>("positionX");
    r.Field<&BoneCurves::positionY>("positionY");
    r.Field<&BoneCurves::positionZ>("positionZ");
}

TOLM_REFLECT_RECORD(AnimationClip, "engine.AnimationClip") {
    r.Field<&AnimationClip::length>("length");
    r.Field<&AnimationClip::loop>("loop");
    r.Field<&AnimationClip::bones>("bones");
}

TOLM_REFLECT_RECORD(AnimationState, "engine.AnimationState") {
    r.Field<&AnimationState::name>("name");
    r.Field<&AnimationState::clip>("clip");
    r.Field<&AnimationState::speed>("speed");
    r.Field<&AnimationState::exitTo>("exitTo");
}

TOLM_REFLECT_RECORD(AnimationTransition, "engine.AnimationTransition") {
    r.Field<&AnimationTransition::from>("from");
    r.Field<&AnimationTransition::to>("to");
    r.Field<&AnimationTransition::trigger>("trigger");
    r.Field<&AnimationTransition::exitTime>("exitTime");
}

TOLM_REFLECT(AnimationController, "engine.AnimationController") {
    t.Field<&AnimationController::states>("states");
    t.Field<&AnimationController::defaultState>("defaultState");
    t.Field<&AnimationController::transitions>("transitions");
}

// One keyed axis is enough to drive the whole rotation. A clip with keys in rotationZ alone
// therefore also sets the bone's x and y angles, to 0, instead of leaving them as they were.
bool BoneCurves::DrivesRotation() const {
    return !rotationX.keys.empty() || !rotationY.keys.empty() || !rotationZ.keys.empty();
}

bool BoneCurves::DrivesPosition() const {
    return !positionX.keys.empty() || !positionY.keys.empty() || !positionZ.keys.empty();
}

// Exact, case-sensitive match; the first of several equal names wins, and Check relies on that to
// spot duplicates.
int AnimationController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Collects every problem instead of stopping at the first. Bone paths are not checked here, since
// they depend on the object a driver sits on; the driver warns about them when it enters a state.
ContentErrors AnimationController::Check() const {
    ContentErrors out;
    auto problem = [&out](std::string path, std::string message) {
        out.push_back({"", "/fields" + std::move(path), std::move(message)});
    };
    auto quoted = [](std::string_view s) { return "\"" + std::string(s) + "\""; };
    if (states.empty()) problem("/states", "a controller needs at least one state");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const AnimationState& s = states[i];
        const std::string at = "/states/" + std::to_string(i);
        // A name is a duplicate when the lookup finds an earlier index. With states Idle, Punch,
        // Idle, index 2 finds 0 and is reported at /states/2/name, while index 0 finds itself and
        // passes. Empty names get their own message first, so two of them are not also called
        // duplicates.
        if (s.name.empty())
            problem(at + "/name", "a state needs a name");
        else if (FindState(s.name) != static_cast<int>(i))
            problem(at + "/name", "a second state named " + quoted(s.name));
        // Written as a negated comparison so that NaN fails too; infinity needs the second test.
        // The driver divides by this length.
        if (!(s.clip.length > 0) || !std::isfinite(s.clip.length))
            problem(at + "/clip/length", "a clip's length must be positive, got " + std::to_string(s.clip.length));
        if (!(s.speed >= 0) || !std::isfinite(s.speed))
            problem(at + "/speed", "a state's speed must be 0 or more, got " + std::to_string(s.speed));
        if (!s.exitTo.empty() && FindState(s.exitTo) < 0) problem(at + "/exitTo", "no state named " + quoted(s.exitTo));
    }
    // Skipped when there are no states, which has been reported already. An empty default is
    // allowed: the driver then starts in state 0.
    if (!states.empty() && !defaultState.empty() && FindState(defaultState) < 0)
        problem("/defaultState", "no state named " + quoted(defaultState));
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimationTransition& t = transitions[i];
        const std::string at = "/transitions/" + std::to_string(i);
        if (!t.from.empty() && t.from != "*" && FindState(t.from) < 0)
            problem(at + "/from", "no state named " + quoted(t.from));
        if (FindState(t.to) < 0) problem(at + "/to", "no state named " + quoted(t.to));
        if (t.trigger.empty()) problem(at + "/trigger", "a transition needs a trigger");
        if (!std::isfinite(t.exitTime)) problem(at + "/exitTime", "must be a finite number");
    }
    return out;
}

void AnimationController::CheckAuthored(std::vector<ContentProblem>& problems) const {
    constexpr std::string_view kFields = "/fields";
    // Turns "/fields/states/2/name" into "/states/2/name".
    for (const ContentError& e : Check())
        problems.push_back({e.path.starts_with(kFields) ? e.path.substr(kFields.size()) : e.path, e.message});
}

void AnimationController::AfterFieldsWritten() {
    for (AnimationState& s : states)
        for (BoneCurves& b : s.clip.bones)
            for (Curve* c : {&b.rotationX, &b.rotationY, &b.rotationZ, &b.positionX, &b.positionY, &b.positionZ})
                c->Sort();
    // Drivers read this stored result, so code that edits the fields directly must call this
    // method again for Problems() to follow.
    m_problems = Check();
}

AnimationController* AnimationController::Load(std::string_view path, ContentErrors& errors) {
    bool missing = false;
    Object* loaded = Resources::Load(path, errors, &missing);
    if (missing) {
        errors.push_back({Resources::DisplayName(path), "", "no such content file"});
        return nullptr;
    }
    // Null without the missing flag adds no entry here; the errors are those Resources::Load put
    // in the list.
    if (!loaded) return nullptr;
    auto* controller = dynamic_cast<AnimationController*>(loaded);
    if (!controller) {
        errors.push_back({Resources::DisplayName(path), "/type",
                          "expected an AnimationController, got " + std::string(loaded->GetType().Name())});
        return nullptr;
    }
    return controller;  // the loader has refused a file with problems (CheckAuthored)
}

AnimationController* AnimationController::Load(std::string_view path) {
    ContentErrors errors;
    AnimationController* c = Load(path, errors);
    for (const ContentError& e : errors) Log::Error(e.Text());
    return c;
}

}  // namespace engine
