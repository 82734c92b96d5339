#pragma once
// GameFeel: the authored tuning and the screen-side half of the game's
// feedback: what a hit, a death, a kill and an opening door look like.
//
//   a hit        the edge vignette flashes (hitVignetteAlpha, fading over
//                hitVignetteSeconds) and the camera shakes by
//                shakePerDamage × damage world units (at most maxShake) for
//                shakeSeconds; the player flashes its own skin and bar
//                (hitFlashSeconds, healthbarFlashSeconds)
//   low health   below lowHealthFraction of full health the vignette pulses
//                (up to lowHealthAlpha, one pulse every lowHealthPulseSeconds)
//   death        deathFXTemplate bursts at the body, slow motion
//                (deathSlowScale for deathSlowSeconds) and the camera holds
//                on the body
//   a kill       a hit-stop (hitStopScale for hitStopSeconds), at most one
//                every hitStopCooldown seconds so a crowd does not stutter;
//                the level's last kill gets slow motion instead
//                (lastKillSlowScale for lastKillSlowSeconds)
//   a door       the screen flashes (doorFlashAlpha over doorFlashSeconds),
//                the camera shakes (doorShake for doorShakeSeconds) and
//                doorFXTemplate bursts at the door's counter
//
// Every span is in unscaled seconds, so the effects last as long whatever
// the time scale. Time-scale effects go through the game controller's
// TimeEffects. A singleton with the default settings, on the game
// controller's object in the main scene. Main thread only.

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Image.h"
#include "tools/core/Singleton.h"

class GameFeel : public PellkinTools::Core::DesignPatterns::Singleton<GameFeel> {
    TOLM_CLASS(GameFeel, PellkinTools::Core::DesignPatterns::Singleton<GameFeel>)
public:
    // Seconds the player's skin shows its hit material after a hit.
    float hitFlashSeconds = 0.12f;
    // Seconds the player's health bar fill shows white after a hit.
    float healthbarFlashSeconds = 0.3f;
    // The vignette's alpha right after a hit, and how long it takes to fade.
    float hitVignetteAlpha = 0.6f;
    float hitVignetteSeconds = 0.4f;
    // Camera shake per health point of damage (world units) and its cap.
    float shakePerDamage = 0.02f;
    float maxShake = 0.5f;
    float shakeSeconds = 0.3f;
    // Health fraction below which the vignette pulses, its peak alpha and
    // the length of one pulse.
    float lowHealthFraction = 0.3f;
    float lowHealthAlpha = 0.35f;
    float lowHealthPulseSeconds = 0.9f;
    // Slow motion at the player's death.
    float deathSlowScale = 0.25f;
    float deathSlowSeconds = 0.9f;
    // Spawned at the body when the player dies; none: no burst.
    engine::Ref<engine::ParticleEffect> deathFXTemplate;
    // The hit-stop of a kill and the least time between two of them.
    float hitStopScale = 0.05f;
    float hitStopSeconds = 0.06f;
    float hitStopCooldown = 0.5f;
    // Slow motion for the level's last kill.
    float lastKillSlowScale = 0.3f;
    float lastKillSlowSeconds = 0.7f;
    // A door opening: the screen flash and the camera shake.
    float doorFlashAlpha = 0.45f;
    float doorFlashSeconds = 0.3f;
    float doorShake = 0.2f;
    float doorShakeSeconds = 0.35f;
    // Spawned at a door's counter when it opens; none: no burst.
    engine::Ref<engine::ParticleEffect> doorFXTemplate;
    // The full-screen edge vignette (tinted by its own colour; its alpha is
    // driven here) and the full-screen flash; none: not shown.
    engine::Ref<engine::Image> vignette;
    engine::Ref<engine::Image> flash;

    // The player took `damage` and has `healthFraction` (0..1) of its health
    // left: the vignette and the camera shake.
    void PlayerHit(int damage, float healthFraction);
    // The player died at `at`: burst, slow motion, the camera holds there.
    void PlayerDied(const engine::Vector3& at);
    // A counted kill; `lastOfLevel` when it opened the level's last door.
    void EnemyKilled(bool lastOfLevel);
    // A door opened; `counterAt` is where its counter was.
    void DoorOpened(const engine::Vector3& counterAt);
    // Forgets the low-health state and the running flashes (a level load).
    void Reset();

    // The camera shake a hit of `damage` starts (world units).
    float ShakeFor(int damage) const;
    // The vignette's and the flash's alpha now (0 when idle).
    float VignetteAlpha() const;
    float FlashAlpha() const;

protected:
    void Update() override;

private:
    // Unscaled seconds left of the hit vignette and of the flash.
    float vignetteLeft = 0;
    float flashLeft = 0;
    // The health fraction after the last hit (1 after a load).
    float health = 1;
    // Unscaled time of the last hit-stop (−∞: none yet).
    float lastHitStop = -1e30f;
    // Unscaled seconds since low health began (drives the pulse).
    float pulseTime = 0;

    void Spawn(const engine::ParticleEffect* fx, const engine::Vector3& at) const;
    static void SetAlpha(engine::Image* image, float alpha);
};
