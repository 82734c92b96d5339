#pragma once
// AnimationController: the authored part of an animated rig, a data asset
// that AnimationDrivers refer to (several drivers may share one).
//
// It holds states, each playing one keyframed clip, a default state, and
// transitions between states fired by triggers. A clip drives bones by
// their path under the driver's object ("Hips/Spine/Chest"): per bone,
// three curves for the local rotation and three for the local position.
//
// Rotation keys are Euler angles in degrees, one curve per axis, applied
// like every Euler angle in the runtime (z, then x, then y). Euler keys
// were chosen over quaternion keys because each axis is then an ordinary
// Curve with tangents an animator can shape, and a limb's swing is mostly
// about one axis; the price is that a swing past ±180° about two axes at
// once must be keyed in small steps. A channel whose three curves have no
// keys is not driven: the bone keeps what it has there (a rotation-only
// clip leaves positions alone). Within a driven channel a curve with no
// keys reads 0.
//
// In content (an asset file):
//     {"kind": "asset", "type": "AnimationController", "name": "Enemy", "fields": {
//       "defaultState": "Idle",
//       "states": [
//         {"name": "Idle", "clip": {"length": 2, "loop": true, "bones": [
//            {"path": "Hips/Spine", "rotationZ": {"keys": [{"time": 0, "value": -5}, ...]}}]}},
//         {"name": "Punch", "exitTo": "Idle", "clip": {"length": 0.5, "loop": false, "bones": [...]}}],
//       "transitions": [{"from": "", "to": "Punch", "trigger": "Attack"}]}}
//
// Checks beyond the field types (done when the asset is loaded, and by
// Check()): state names are unique and not empty, the default state, every
// transition's states and every exitTo name a state, every transition has a
// trigger, clip lengths are positive and speeds finite and not negative.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/content/ContentError.h"
#include "engine/core/DataAsset.h"

namespace engine {

// What a clip does to one bone. Times are seconds from the clip's start.
struct BoneCurves {
    TOLM_RECORD(BoneCurves)

    std::string path;                       // under the driver's object; "" is the object itself
    Curve rotationX, rotationY, rotationZ;  // local Euler angles, degrees
    Curve positionX, positionY, positionZ;  // local position

    bool DrivesRotation() const;
    bool DrivesPosition() const;
};

struct AnimationClip {
    TOLM_RECORD(AnimationClip)

    float length = 1;  // seconds
    bool loop = true;
    std::vector<BoneCurves> bones;
};

struct AnimationState {
    TOLM_RECORD(AnimationState)

    std::string name;
    AnimationClip clip;
    float speed = 1;  // clip seconds per second of game time
    // For a clip that does not loop: the state to play once it has ended
    // ("" holds the clip's last pose until a transition leaves).
    std::string exitTo;
};

struct AnimationTransition {
    TOLM_RECORD(AnimationTransition)

    std::string from;  // a state's name, or "" (or "*") for any state
    std::string to;
    std::string trigger;  // its name; the driver matches it by hash
    // The part of the current clip (0..1 of its length, counted over loops:
    // 1.5 is half way through the second loop) that must have played before
    // the transition may fire; a negative value fires it at once.
    float exitTime = -1;
};

class AnimationController : public DataAsset {
    TOLM_CLASS(AnimationController, DataAsset)
public:
    std::vector<AnimationState> states;
    std::string defaultState;
    std::vector<AnimationTransition> transitions;

    // The index of the state of that name, or -1.
    int FindState(std::string_view name) const;

    // Problems with the fields (see the top of this file), with the JSON
    // pointer of the value at fault ("/fields/transitions/1/to"); the file is
    // left empty for the caller to fill. Empty when the controller is usable.
    ContentErrors Check() const;
    // The problems found when the fields were last written.
    const ContentErrors& Problems() const { return m_problems; }

    // Loads a controller file through Resources ("anim/Enemy"): every problem,
    // of the JSON and of the checks above, is logged as "FILE: PATH: MESSAGE"
    // and the result is nullptr then. Cached like every resource.
    static AnimationController* Load(std::string_view path);
    // Same, with the problems handed back instead of logged.
    static AnimationController* Load(std::string_view path, ContentErrors& errors);

    // The problems of Check(), for the content loader.
    void CheckAuthored(std::vector<ContentProblem>& problems) const override;
    // Sorts the curves' keys and checks the fields (Problems()).
    void AfterFieldsWritten() override;

private:
    ContentErrors m_problems;
};

}  // namespace engine
