/*
 * Steps particle effects through emission, motion and seeded randomness and checks the particles
 * that result. The emission tests run whole frames through the test world and count what is alive,
 * while the motion and seed tests call Advance themselves, so the step length is exact. Every
 * effect comes from one helper with a fixed seed.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/render/ParticleEffect.h"
#include "tests/support/TestWorld.h"

namespace render_test {
namespace {

using namespace engine;

class ParticleTest : public tolm::testing::TestWorld {
protected:
    // The object stays inactive while the fields are set, so activation sees this playOnStart and
    // seed, not the defaults.
    ParticleEffect& MakeEffect(bool playOnStart = false) {
        SceneObject& o = Make("Effect");
        o.SetActive(false);
        ParticleEffect* p = o.Add<ParticleEffect>();
        p->playOnStart = playOnStart;
        p->seed = 5;
        o.SetActive(true);
        return *p;
    }
};

TEST_F(ParticleTest, BurstThenRateForTheDurationThenTheLastParticlesDie) {
    ParticleEffect& p = MakeEffect();
    p.burst = 5;
    p.rate = 30;
    p.duration = 0.5f;
    p.lifetime = 1;
    EXPECT_FALSE(p.Playing());
    p.Play();
    EXPECT_EQ(p.AliveCount(), 5);  // the burst comes at once
    EXPECT_TRUE(p.Emitting());
    Seconds(0.5);
    // 30 per second for 0.5 s adds 15 to the burst, and with a lifetime of 1 s none has died.
    EXPECT_EQ(p.AliveCount(), 5 + 15);
    EXPECT_FALSE(p.Emitting());
    EXPECT_TRUE(p.Playing());
    Seconds(0.55);  // the burst has died, the last of the rate not yet
    EXPECT_GT(p.AliveCount(), 0);
    EXPECT_LT(p.AliveCount(), 15);
    // Now at 1.55 s; a particle born at 0.5 s, the last moment of emission, died at 1.5 s.
    Seconds(0.5);
    EXPECT_EQ(p.AliveCount(), 0);
    EXPECT_FALSE(p.Playing());
}

TEST_F(ParticleTest, StopEndsEmissionButNotTheParticlesAndLoopingBurstsEveryCycle) {
    ParticleEffect& p = MakeEffect(true);  // plays when created (its burst was 0 then)
    EXPECT_TRUE(p.Emitting());
    p.looping = true;
    p.duration = 0.25f;
    p.burst = 4;
    p.rate = 0;
    p.lifetime = 10;
    p.Play();  // restarts the cycle with its burst
    Seconds(1.0);
    // Four come from Play, then four at each of 0.25, 0.5, 0.75 and 1.0 s.
    EXPECT_EQ(p.AliveCount(), 4 + 4 * 4);
    p.Stop();
    Seconds(1.0);
    EXPECT_EQ(p.AliveCount(), 20);
    EXPECT_FALSE(p.Emitting());
    p.Clear();
    EXPECT_FALSE(p.Playing());
}

TEST_F(ParticleTest, ParticlesFlyFallAndFadeAsConfigured) {
    ParticleEffect& p = MakeEffect();
    p.HostTransform().Position({1, 2, 3});
    p.angle = 0;  // straight up the object's up axis
    p.startSpeed = 4;
    p.gravity = 1;
    p.lifetime = 2;
    p.startColor = {1, 0, 0, 1};
    p.endColor = {0, 0, 1, 0};
    p.startSize = 2;
    p.endSizeScale = 0.5f;
    p.Emit(1);
    p.Advance(1.0f);
    const ParticleEffect::Particle& q = p.Particles()[0];
    EXPECT_NEAR(q.position.x, 1, 1e-4f);
    EXPECT_NEAR(q.position.y, 2 + 4 - ParticleEffect::kGravity, 1e-3f);  // one step of 1 s: v then x
    EXPECT_NEAR(q.velocity.y, 4 - ParticleEffect::kGravity, 1e-4f);
    // Age 1 of lifetime 2 is halfway: the colours mix evenly, and the size scale is 0.75, so 2
    // becomes 1.5.
    EXPECT_EQ(p.ColorOf(q), Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(p.SizeOf(q), 1.5f);
}

TEST_F(ParticleTest, EffectsRepeatWithTheirSeedAndLeaveTheEngineRandomAlone) {
    auto run = [&] {
        ParticleEffect& p = MakeEffect();
        p.shape = EmitShape::Sphere;
        p.radius = 1;
        p.burst = 8;
        p.Play();
        p.Advance(0.1f);
        std::vector<float> xs;
        for (const auto& q : p.Particles()) xs.push_back(q.position.x);
        return xs;
    };
    Random::Seed(99);
    // A separate generator with the same seed tells the engine's next value without drawing it.
    float before = RandomGenerator(99).Value();
    std::vector<float> a = run();
    EXPECT_EQ(run(), a);
    EXPECT_EQ(Random::Value(), before);  // the engine-wide sequence did not move
}

}  // namespace
}  // namespace render_test
