/*
 * Simulates a particle effect on the CPU. Play starts a cycle with a burst, and Update passes the
 * frame time to Advance, which ages and moves live particles, removes expired ones and then emits
 * new ones by rate. Emission draws from one random stream, seeded on first use. Stop ends emission
 * but lets live particles finish, while Clear drops them without stopping emission.
 */
#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

TOLM_REFLECT_ENUM(EmitShape, "EmitShape") { e.Value("Cone", EmitShape::Cone).Value("Sphere", EmitShape::Sphere); }

TOLM_REFLECT(ParticleEffect, "ParticleEffect") {
    t.Field<&ParticleEffect::duration>("duration");
    t.Field<&ParticleEffect::looping>("looping");
    t.Field<&ParticleEffect::playOnStart>("playOnStart");
    t.Field<&ParticleEffect::rate>("rate");
    t.Field<&ParticleEffect::burst>("burst");
    t.Field<&ParticleEffect::lifetime>("lifetime");
    t.Field<&ParticleEffect::startSpeed>("startSpeed");
    t.Field<&ParticleEffect::startSize>("startSize");
    t.Field<&ParticleEffect::endSizeScale>("endSizeScale");
    t.Field<&ParticleEffect::startColor>("startColor");
    t.Field<&ParticleEffect::endColor>("endColor");
    t.Field<&ParticleEffect::gravity>("gravity");
    t.Field<&ParticleEffect::shape>("shape");
    t.Field<&ParticleEffect::angle>("angle");
    t.Field<&ParticleEffect::radius>("radius");
    t.Field<&ParticleEffect::capacity>("capacity");
    t.Field<&ParticleEffect::blend>("blend");
    t.Field<&ParticleEffect::seed>("seed");
    t.Method("Play", &ParticleEffect::Play);
    t.Method("Stop", &ParticleEffect::Stop);
}

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
}

ParticleEffect::ParticleEffect() = default;

// Runs once per effect, so changing seed after the first emission has no effect and a replay
// continues the same stream. Seed 0 derives the stream from the instance id instead.
void ParticleEffect::Seed() {
    if (m_seeded) return;
    m_seeded = true;
    m_random.Seed(seed != 0 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed))
                            : static_cast<std::uint64_t>(InstanceId()) * 0x9E3779B97F4A7C15ull);
}

void ParticleEffect::OnCreate() {
    if (playOnStart) Play();
}

void ParticleEffect::OnEnable() { RenderSystem::Of(World::Current()).Add(*this); }

void ParticleEffect::OnDisable() { RenderSystem::Of(World::Current()).Remove(*this); }

void ParticleEffect::Play() {
    m_emitting = true;
    m_cycleTime = 0;
    m_owed = 0;
    Emit(burst);
}

void ParticleEffect::Stop() {
    m_emitting = false;
    m_owed = 0;
}

void ParticleEffect::Clear() { m_particles.clear(); }

void ParticleEffect::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleEffect::EmitOne() {
    // At capacity the particle is dropped, not postponed, and no random numbers are consumed.
    if (static_cast<int>(m_particles.size()) >= std::max(capacity, 0)) return;
    Seed();
    const Transform& t = HostTransform();
    Vector3 direction;
    if (shape == EmitShape::Sphere) {
        direction = m_random.OnUnitSphere();
    } else {
        // Uniform over the cone's cap: cos θ uniform in [cos(angle), 1].
        float cosMax = std::cos(Clamp(angle, 0.0f, 180.0f) * kDegToRad);
        // With angle 60, cosMax is 0.5, so a random value of 0.5 gives cosTheta 0.75. Angle 0
        // always gives the local +y axis.
        float cosTheta = 1 - m_random.Value() * (1 - cosMax);
        // The max keeps rounding from handing sqrt a negative number.
        float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        float phi = m_random.Range(0.0f, 6.2831853f);
        Vector3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        direction = t.Rotation() * local;
    }
    Particle p;
    p.position = t.Position() + (radius > 0 ? m_random.InsideUnitSphere() * radius : Vector3());
    p.velocity = direction * startSpeed;
    p.lifetime = lifetime > 0 ? lifetime : 0;
    m_particles.push_back(p);
}

void ParticleEffect::Update() { Advance(Time::DeltaTime()); }

void ParticleEffect::Advance(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    Vector3 fall{0, -gravity * kGravity * dt, 0};
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity += fall;
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission, which frees their room under capacity for this step's
    // new ones.
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!m_emitting) return;
    // A zero duration would make every step 0, and a looping effect would never leave the loop
    // below.
    float cycle = duration > 0 ? duration : 1e-3f;
    float left = dt;
    while (left > 0 && m_emitting) {
        // Splits the time at cycle ends: with duration 1, cycle time 0.9 and dt 0.3, it steps 0.1,
        // restarts, then steps 0.2. The lower bound covers a duration shortened mid-cycle.
        float step = std::clamp(cycle - m_cycleTime, 0.0f, left);
        // Fractions carry over between calls: rate 10 over 0.25 s owes 2.5, emits 2 and keeps 0.5.
        m_owed += std::max(rate, 0.0f) * step;
        // A hair of slack, so that float dust never drops the last particle of a cycle.
        int due = static_cast<int>(m_owed + 1e-4f);
        m_owed -= static_cast<float>(due);
        Emit(due);
        m_cycleTime += step;
        left -= step;
        if (m_cycleTime >= cycle - 1e-6f) {
            if (looping) {
                m_cycleTime = 0;
                Emit(burst);
            } else {
                m_emitting = false;
            }
        }
    }
}

Color ParticleEffect::ColorOf(const Particle& p) const {
    return Color::Lerp(startColor, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1);
}

float ParticleEffect::SizeOf(const Particle& p) const {
    // A zero lifetime counts as fully aged, which also avoids dividing by zero. Halfway through
    // life, startSize 2 with endSizeScale 0.5 gives 1.5.
    float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
    return startSize * LerpUnclamped(1.0f, endSizeScale, t);
}

}  // namespace engine
