// Rotation tweens to a quaternion: the slerp path, world versus local, and
// the three loop types.

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

using tolm::testing::TestWorld;

class QuaternionTweenTest : public TestWorld {};

TEST_F(QuaternionTweenTest, WorldRotationFollowsTheSlerpUnderARotatedParent) {
    Transform& parent = Make("Parent").GetTransform();
    // The turned parent makes the child's world and local rotations differ, so a tween that mixed
    // them up would miss both checks.
    parent.Rotation(Quaternion::Euler(0, 0, 40));
    Transform& t = Make("Child", &parent.Host()).GetTransform();
    const Quaternion start = t.Rotation();
    const Quaternion end = Quaternion::Euler(30, 60, 0);
    TweenHandle h = Tweens::Of(World()).Rotation(t, end, 1).Easing(Ease::Linear);
    // At 60 frames a second, 30 frames are half of the one-second tween.
    Frames(30);
    EXPECT_LT(Quaternion::Angle(t.Rotation(), Quaternion::Slerp(start, end, 0.5f)), 0.05f);
    // One frame more than the remaining 30, so rounding in the summed time can't leave the tween
    // just short of its end.
    Frames(31);
    EXPECT_LT(Quaternion::Angle(t.Rotation(), end), 0.01f);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(QuaternionTweenTest, LoopTypesEndWhereTheyShould) {
    struct Case {
        int loops;
        LoopType type;
        float endYaw;  // degrees about y after all the loops
    };
    // Restart ends at 90 whatever the count, two Yoyo loops return to 0, and two Incremental ones
    // add up to 180.
    for (const Case& c : {Case{1, LoopType::Restart, 90}, Case{3, LoopType::Restart, 90}, Case{2, LoopType::Yoyo, 0},
                          Case{2, LoopType::Incremental, 180}}) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops of type " << static_cast<int>(c.type));
        // A new object for each case, so no rotation carries over.
        Transform& t = Make("Turner").GetTransform();
        Tweens::Of(World()).LocalRotation(t, Quaternion::Euler(0, 90, 0), 0.25f).Loops(c.loops, c.type);
        // A loop of 0.25 s is 15 frames, and two are spare: three loops run for 47.
        Frames(15 * c.loops + 2);
        EXPECT_LT(Quaternion::Angle(t.LocalRotation(), Quaternion::Euler(0, c.endYaw, 0)), 0.01f);
    }
}

}  // namespace
}  // namespace engine
