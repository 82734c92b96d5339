#pragma once
// GetBonesFromRig: authoring aid that names the bones of a humanoid rig,
// read from the animation driver's humanoid bone map on the same object.
// Not used during play.

#include "engine/anim/AnimationDriver.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class GetBonesFromRig : public engine::Component {
    TOLM_CLASS(GetBonesFromRig, engine::Component)
public:
    engine::Ref<engine::Transform> pelvis;
    engine::Ref<engine::Transform> leftHips;
    engine::Ref<engine::Transform> leftKnee;
    engine::Ref<engine::Transform> leftFoot;
    engine::Ref<engine::Transform> rightHips;
    engine::Ref<engine::Transform> rightKnee;
    engine::Ref<engine::Transform> rightFoot;
    engine::Ref<engine::Transform> leftArm;
    engine::Ref<engine::Transform> leftElbow;
    engine::Ref<engine::Transform> rightArm;
    engine::Ref<engine::Transform> rightElbow;
    engine::Ref<engine::Transform> middleSpine;
    engine::Ref<engine::Transform> head;

    // Fills every field above with the transform of its humanoid bone
    // (none for a bone the map lacks). Linear in the map's size.
    void ParseBones();
    // The animation driver on the same object, looked up on first use and
    // cached; nullptr when there is none.
    engine::AnimationDriver* Anim();

private:
    engine::Ref<engine::AnimationDriver> anim;
};
