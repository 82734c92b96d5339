/*
 * Copies humanoid bone transforms from the animation driver on the same object into named fields.
 * ParseBones is registered for reflection under its own name, and each run overwrites all the bone
 * fields.
 */
#include "level/GetBonesFromRig.h"

#include "engine/core/World.h"
TOLM_REFLECT(GetBonesFromRig, "GetBonesFromRig") {
    t.Field<&GetBonesFromRig::pelvis>("pelvis");
    t.Field<&GetBonesFromRig::leftHips>("leftHips");
    t.Field<&GetBonesFromRig::leftKnee>("leftKnee");
    t.Field<&GetBonesFromRig::leftFoot>("leftFoot");
    t.Field<&GetBonesFromRig::rightHips>("rightHips");
    t.Field<&GetBonesFromRig::rightKnee>("rightKnee");
    t.Field<&GetBonesFromRig::rightFoot>("rightFoot");
    t.Field<&GetBonesFromRig::leftArm>("leftArm");
    t.Field<&GetBonesFromRig::leftElbow>("leftElbow");
    t.Field<&GetBonesFromRig::rightArm>("rightArm");
    t.Field<&GetBonesFromRig::rightElbow>("rightElbow");
    t.Field<&GetBonesFromRig::middleSpine>("middleSpine");
    t.Field<&GetBonesFromRig::head>("head");
    t.Method("ParseBones", &GetBonesFromRig::ParseBones);
}

engine::AnimationDriver* GetBonesFromRig::Anim() {
    // A failed lookup is not remembered, so a driver added later is found on the next call.
    if (!anim) anim = Get<engine::AnimationDriver>();
    return anim.Get();
}

void GetBonesFromRig::ParseBones() {
    using engine::HumanBone;
    engine::AnimationDriver* driver = Anim();
    auto bone = [driver](HumanBone b) -> engine::Ref<engine::Transform> {
        // Without a driver this gives an empty Ref, so ParseBones clears earlier values instead of
        // keeping them.
        return driver ? driver->GetBoneTransform(b) : nullptr;
    };
    pelvis = bone(HumanBone::Hips);
    // The fields are named after the joint where a bone begins: an upper leg starts at the hip and
    // a lower leg at the knee. The arm and elbow fields below follow the same pattern.
    leftHips = bone(HumanBone::LeftUpperLeg);
    leftKnee = bone(HumanBone::LeftLowerLeg);
    leftFoot = bone(HumanBone::LeftFoot);
    rightHips = bone(HumanBone::RightUpperLeg);
    rightKnee = bone(HumanBone::RightLowerLeg);
    rightFoot = bone(HumanBone::RightFoot);
    leftArm = bone(HumanBone::LeftUpperArm);
    leftElbow = bone(HumanBone::LeftLowerArm);
    rightArm = bone(HumanBone::RightUpperArm);
    rightElbow = bone(HumanBone::RightLowerArm);
    middleSpine = bone(HumanBone::Spine);
    head = bone(HumanBone::Head);
}
