/*
 * Turns hits, deaths, kills and opening doors into image alphas, camera moves, particle bursts and
 * slowed time. The event methods store a countdown or the health fraction and start the immediate
 * effects; Update then ages the countdowns and derives both alphas from what is left. Time-scale
 * changes are pushed to the controller's timeEffects, which ends them on its own. A missing
 * camera, controller, image or template drops just its own part of an effect. Reset belongs
 * between levels, or the health of a dead player and a running flash would carry over.
 */
#include "game/GameFeel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/content/FieldCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "game/GameController.h"
#include "player/CameraSystem.h"

namespace {
TimeEffects* Effects() {
    GameController* game = GameController::Instance();
    return game ? &game->timeEffects : nullptr;
}
}  // namespace

// Negative damage counts as 0. With the defaults 10 damage gives 0.02 × 10 = 0.2, and from 25
// damage on the cap of 0.5 holds.
float GameFeel::ShakeFor(int damage) const {
    return std::clamp(shakePerDamage * static_cast<float>(std::max(damage, 0)), 0.0f, maxShake);
}

void GameFeel::PlayerHit(int damage, float healthFraction) {
    health = healthFraction;
    // A new hit restarts the fade at full length instead of adding to it.
    vignetteLeft = hitVignetteSeconds;
    if (CameraSystem* camera = CameraSystem::Instance()) camera->Shake(ShakeFor(damage), shakeSeconds);
}

void GameFeel::PlayerDied(const engine::Vector3& at) {
    // 0 lies outside the low-health band, so the pulse stops while a running hit flash still fades
    // out.
    health = 0;
    Spawn(deathFXTemplate.Get(), at);
    if (TimeEffects* effects = Effects()) effects->Push(deathSlowScale, deathSlowSeconds);
    if (CameraSystem* camera = CameraSystem::Instance()) camera->Hold(at);
}

void GameFeel::EnemyKilled(bool lastOfLevel) {
    TimeEffects* effects = Effects();
    if (!effects) return;
    // Handled before the cooldown test, so the last kill gets its slow motion even right after a
    // hit-stop.
    if (lastOfLevel) {
        effects->Push(lastKillSlowScale, lastKillSlowSeconds);
        return;
    }
    const float now = engine::Time::UnscaledTime();
    // A skipped kill leaves lastHitStop alone, so a steady stream still gets its stops: with 0.5
    // s, after one at 10.0 a kill at 10.3 is skipped and one at 10.5 stops again.
    if (now - lastHitStop < hitStopCooldown) return;
    lastHitStop = now;
    effects->Push(hitStopScale, hitStopSeconds);
}

void GameFeel::DoorOpened(const engine::Vector3& counterAt) {
    flashLeft = doorFlashSeconds;
    Spawn(doorFXTemplate.Get(), counterAt);
    if (CameraSystem* camera = CameraSystem::Instance()) camera->Shake(doorShake, doorShakeSeconds);
}

void GameFeel::Reset() {
    health = 1;
    vignetteLeft = 0;
    flashLeft = 0;
    pulseTime = 0;
    // Far enough in the past that the first kill passes the cooldown.
    lastHitStop = -1e30f;
    SetAlpha(vignette.Get(), 0);
    SetAlpha(flash.Get(), 0);
}

// The stronger of hit fade and pulse wins; they are not summed. With the defaults, 0.2 s left of
// the fade gives 0.6 × 0.2 / 0.4 = 0.3, a pulse at its halfway peak gives 0.35, and the result is
// 0.35.
float GameFeel::VignetteAlpha() const {
    const float hit = hitVignetteSeconds > 0 ? hitVignetteAlpha * std::max(vignetteLeft, 0.0f) / hitVignetteSeconds : 0;
    float pulse = 0;
    if (health > 0 && health < lowHealthFraction && lowHealthPulseSeconds > 0) {
        // 0 at the start of each pulse, lowHealthAlpha halfway through.
        const float phase = std::fmod(pulseTime, lowHealthPulseSeconds) / lowHealthPulseSeconds;
        pulse = lowHealthAlpha * 0.5f * (1 - std::cos(2 * std::numbers::pi_v<float> * phase));
    }
    return std::clamp(std::max(hit, pulse), 0.0f, 1.0f);
}

float GameFeel::FlashAlpha() const {
    return doorFlashSeconds > 0 ? std::clamp(doorFlashAlpha * std::max(flashLeft, 0.0f) / doorFlashSeconds, 0.0f, 1.0f)
                                : 0;
}

void GameFeel::Update() {
    const float dt = engine::Time::UnscaledDeltaTime();
    vignetteLeft = std::max(vignetteLeft - dt, 0.0f);
    flashLeft = std::max(flashLeft - dt, 0.0f);
    // Going back to 0 outside the band makes the next pulse start from alpha 0 instead of partway
    // through.
    pulseTime = health > 0 && health < lowHealthFraction ? pulseTime + dt : 0;
    SetAlpha(vignette.Get(), VignetteAlpha());
    SetAlpha(flash.Get(), FlashAlpha());
}

void GameFeel::SetAlpha(engine::Image* image, float alpha) {
    if (!image || image->color.a == alpha) return;
    image->color.a = alpha;
}

void GameFeel::Spawn(const engine::ParticleEffect* fx, const engine::Vector3& at) const {
    if (!fx) return;
    // Qualified because the member Spawn hides the engine's function here.
    engine::ParticleEffect* copy = engine::Spawn(*fx, nullptr, at, fx->HostTransform().LocalRotation());
    if (!copy) return;
    engine::Ref<engine::SceneObject> effect(&copy->Host());
    // Captures the reference by value, since the locals are gone when the call runs, and tests it
    // because the effect may have been destroyed earlier.
    engine::Tweens::Current().DelayedCall(fx->duration, [effect] {
        if (effect) engine::Destroy(effect.Get());
    });
}

// The tags let 0 through and set no upper limit, hence the tests for zero spans and the clamps to
// 1 in the alpha methods.
TOLM_REFLECT(GameFeel, "GameFeel") {
    using engine::MustBeNonNegative;
    t.Field<&GameFeel::hitFlashSeconds>("hitFlashSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::healthbarFlashSeconds>("healthbarFlashSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::hitVignetteAlpha>("hitVignetteAlpha").Tag(MustBeNonNegative());
    t.Field<&GameFeel::hitVignetteSeconds>("hitVignetteSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::shakePerDamage>("shakePerDamage").Tag(MustBeNonNegative());
    t.Field<&GameFeel::maxShake>("maxShake").Tag(MustBeNonNegative());
    t.Field<&GameFeel::shakeSeconds>("shakeSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::lowHealthFraction>("lowHealthFraction").Tag(MustBeNonNegative());
    t.Field<&GameFeel::lowHealthAlpha>("lowHealthAlpha").Tag(MustBeNonNegative());
    t.Field<&GameFeel::lowHealthPulseSeconds>("lowHealthPulseSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::deathSlowScale>("deathSlowScale").Tag(MustBeNonNegative());
    t.Field<&GameFeel::deathSlowSeconds>("deathSlowSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::deathFXTemplate>("deathFXTemplate");
    t.Field<&GameFeel::hitStopScale>("hitStopScale").Tag(MustBeNonNegative());
    t.Field<&GameFeel::hitStopSeconds>("hitStopSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::hitStopCooldown>("hitStopCooldown").Tag(MustBeNonNegative());
    t.Field<&GameFeel::lastKillSlowScale>("lastKillSlowScale").Tag(MustBeNonNegative());
    t.Field<&GameFeel::lastKillSlowSeconds>("lastKillSlowSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::doorFlashAlpha>("doorFlashAlpha").Tag(MustBeNonNegative());
    t.Field<&GameFeel::doorFlashSeconds>("doorFlashSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::doorShake>("doorShake").Tag(MustBeNonNegative());
    t.Field<&GameFeel::doorShakeSeconds>("doorShakeSeconds").Tag(MustBeNonNegative());
    t.Field<&GameFeel::doorFXTemplate>("doorFXTemplate");
    t.Field<&GameFeel::vignette>("vignette");
    t.Field<&GameFeel::flash>("flash");
}
