// The same scene gives the same poses at every step, run after run.

#include <cstring>
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

// Builds one crowded scene twice in the same process and compares the two lists of per-step pose
// hashes. Run starts by rebuilding the world and applying default settings, so nothing from the
// first pass may carry over into the second.
class DeterminismTest : public PhysicsTest {
protected:
    // A pile of boxes and two ragdolls dropped on a floor; the hash of every
    // body's pose after each step.
    std::vector<std::uint64_t> Run(int steps) {
        RebuildWorld();
        Physics().Apply(PhysicsSettings());
        Floor();
        std::vector<RigidBody*> bodies;
        for (int i = 0; i < 24; ++i) {
            // Boxes 0 and 1 start 0.97 m apart, less than their 1 m edge, so they overlap whatever
            // their rotation and the solver has work from the first step.
            RigidBody& b = DynamicBox("Box", {static_cast<float>(i % 4) * 0.7f - 1, 1.0f + static_cast<float>(i) * 0.6f,
                                              static_cast<float>(i % 3) * 0.3f});
            b.HostTransform().Rotation(Quaternion::Euler(static_cast<float>(i) * 17, static_cast<float>(i) * 31, 0));
            bodies.push_back(&b);
        }
        for (float x : {-2.5f, 2.5f}) {
            Ragdoll doll = MakeRagdoll({x, 4, 0}, false);
            for (RigidBody* bone : doll.Bones()) bodies.push_back(bone);
        }
        std::vector<std::uint64_t> hashes;
        for (int s = 0; s < steps; ++s) {
            Steps(1);
            // Started afresh each step, so a hash describes that step alone.
            std::uint64_t h = 1469598103934665603ull;
            for (RigidBody* b : bodies) {
                Vector3 p = b->HostTransform().Position();
                Quaternion q = b->HostTransform().Rotation();
                float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
                unsigned char bytes[sizeof v];
                // Hashing the raw bytes allows no tolerance: a difference in the last bit counts,
                // and so does 0 against -0.
                std::memcpy(bytes, v, sizeof v);
                for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
            }
            hashes.push_back(h);
        }
        return hashes;
    }
};

TEST_F(DeterminismTest, TwoRunsOfTheSameSceneGiveTheSamePosesAtEveryStep) {
    std::vector<std::uint64_t> first = Run(300);
    std::vector<std::uint64_t> second = Run(300);
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first step that differs, which is where the runs parted.
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "step " << i;
}

}  // namespace
}  // namespace physics_test
