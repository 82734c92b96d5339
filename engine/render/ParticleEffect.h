#pragma once
// ParticleEffect: emits particles from its object's position and simulates
// them in world space, every frame on game time (so effects pause with the
// time scale, and run the same headless, where they are simulated but not
// drawn). Particles are camera-facing soft discs.
//
// A cycle lasts `duration` seconds: it emits `burst` particles at its start
// and `rate` a second during it. A looping effect starts the next cycle at
// once; another stops emitting, and stops playing once its last particle
// has died. `duration` is also the effect's main duration: how long a copy
// spawned for a one-off effect should be kept before it is destroyed.
//
// Each particle starts at `startSpeed` along a direction within `angle`
// degrees of the object's up axis (Cone) or in any direction (Sphere), from
// within `radius` of the object, lives `lifetime` seconds, falls with
// `gravity` times 9.81 m/s², and goes from startColor and startSize to
// endColor and startSize × endSizeScale over its life. The random draws come
// from the effect's own generator (its `seed`, or its instance id when 0),
// never from the engine-wide one, so effects change nothing else in a run.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Random.h"
#include "engine/render/Material.h"

namespace engine {

enum class EmitShape : std::uint8_t { Cone, Sphere };
TOLM_ENUM(EmitShape)

class ParticleEffect : public Component {
    TOLM_CLASS(ParticleEffect, Component)
public:
    static constexpr float kGravity = 9.81f;

    float duration = 1;  // seconds, > 0
    bool looping = false;
    bool playOnStart = true;  // plays when the component is created
    float rate = 10;          // particles a second while emitting
    int burst = 0;            // particles at the start of each cycle
    float lifetime = 1;       // seconds
    float startSpeed = 2;     // world units a second
    float startSize = 0.2f;   // world units across
    float endSizeScale = 1;
    Color startColor = Color::white;
    Color endColor{1, 1, 1, 0};
    float gravity = 0;
    EmitShape shape = EmitShape::Cone;
    float angle = 25;  // degrees, half the cone's opening
    float radius = 0;  // world units
    int capacity = 1000;
    MaterialBlend blend = MaterialBlend::Alpha;
    std::int32_t seed = 0;

    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1;
    };

    ParticleEffect();

    // Starts a new cycle (its burst now), keeping the particles alive.
    void Play();
    // Stops emitting; the particles alive live out their lives.
    void Stop();
    // Removes every particle (emission goes on if it was on).
    void Clear();
    // Emits particles now, whether playing or not.
    void Emit(int count);

    bool Emitting() const { return m_emitting; }
    // Emitting, or particles still alive.
    bool Playing() const { return m_emitting || !m_particles.empty(); }
    int AliveCount() const { return static_cast<int>(m_particles.size()); }
    std::span<const Particle> Particles() const { return m_particles; }
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Advances the simulation by dt seconds (Update does it with the frame's
    // game time).
    void Advance(float dt);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void EmitOne();
    void Seed();

    std::vector<Particle> m_particles;
    RandomGenerator m_random{1};
    bool m_seeded = false;
    bool m_emitting = false;
    float m_cycleTime = 0;
    float m_owed = 0;  // particles due but not yet emitted (fractions of one)
};

}  // namespace engine
