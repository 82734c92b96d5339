/*
 * Runs the player: aiming and firing while the pointer is held, recoil that moves the body,
 * health, hit flashes and death. Init() places the player with the main body kinematic, and the
 * level-started event releases it. Update() then aims and calls Shoot(), whose push on the body is
 * limited by CheckMoveSpeed() in the physics step, and LateFrame() moves the health bar after the
 * body. Damage enters through GetHit(), which calls Die() when health runs out; the Dead state
 * stops Update() from aiming until Init() is called again.
 */
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/services/Haptics.h"
#include "engine/ui/UiTweens.h"
#include "game/GameAudio.h"
#include "game/GameController.h"
#include "game/GameFeel.h"
#include "level/EnemyController.h"
#include "ui/Utils.h"

namespace {
// Speed (units/s) given to the main body along the killing hit at death.
constexpr float kDeathPush = 100;
// Seconds the health bar takes to reach a new value.
constexpr float kHealthbarTweenDuration = 0.25f;
// A cooldown this close to zero counts as run out: an interval that is a
// whole number of frames (0.1 s at 60 frames per second) would otherwise
// fire a frame late whenever the subtraction rounds up.
constexpr float kCooldownTolerance = 1e-5f;
}  // namespace

void PlayerController::OnCreate() {
    ParseBodyParts();
    if (engine::LineRenderer* line = shootLine.Get()) {
        line->PointCount(2);
        // Kept because FadeShootLine() lowers the line's own alpha; Shoot() restores the colour
        // from this copy.
        shootLineColor = line->color;
    }
    health.OnValueUpdated.Add(this, &PlayerController::Health_OnValueUpdated);
    GameController::OnLevelStarted.Add(this, &PlayerController::GameController_OnLevelStarted);
}

// The level-started event is static and outlives this component, so a subscription left behind
// would refer to a destroyed player.
void PlayerController::OnDestroy() {
    health.OnValueUpdated.Remove(this, &PlayerController::Health_OnValueUpdated);
    GameController::OnLevelStarted.Remove(this, &PlayerController::GameController_OnLevelStarted);
}

// Stores the pose the parts have at the time of the call as the one to return to, keyed by
// reference id. OnCreate calls it before a death can have thrown the limbs about; calling it later
// would make the pose of that moment the rest pose.
void PlayerController::ParseBodyParts() {
    bodyParts.clear();
    bodyPartsPositions.clear();
    bodyPartsRotations.clear();
    for (engine::RigidBody* part : Host().GetAllInChildren<engine::RigidBody>()) {
        const engine::Ref<engine::RigidBody> ref(part);
        bodyParts.push_back(ref);
        bodyPartsPositions[ref.Id()] = part->HostTransform().LocalPosition();
        bodyPartsRotations[ref.Id()] = part->HostTransform().LocalRotation();
    }
}

void PlayerController::ResetBodyParts() {
    for (const engine::Ref<engine::RigidBody>& ref : bodyParts) {
        engine::RigidBody* part = ref.Get();
        // A part destroyed since it was recorded is skipped.
        if (!part) continue;
        engine::Transform& t = part->HostTransform();
        t.LocalPosition(bodyPartsPositions[ref.Id()]);
        t.LocalRotation(bodyPartsRotations[ref.Id()]);
        // Speed left over from the last run would pull the restored pose apart again.
        part->Velocity(engine::Vector3());
    }
}

// Brings the player back to a fresh state for a level, alive or dead before. The position is set
// first, then the parts are put back in their local poses relative to it.
void PlayerController::Init(const engine::Vector3& position) {
    HostTransform().Position(position);
    engine::RigidBody* body = mainBody.Get();
    if (body) body->Velocity(engine::Vector3());
    health.Value(maxHealth);
    ResetBodyParts();
    state = PlayerState::Alive;
    hitFlashLeft = 0;
    // healthbarColor is captured when a flash begins, so it is put back only while one is running;
    // otherwise it might hold no captured colour.
    if (healthbarFlashLeft > 0)
        if (engine::Image* fill = healthbarForeground.Get()) fill->color = healthbarColor;
    healthbarFlashLeft = 0;
    shotsFired = 0;
    if (engine::Renderer* r = skin.Get()) r->SetMaterial(aliveMaterial.Get());
    // Holds the body in place until GameController_OnLevelStarted() turns this off.
    if (body) body->isKinematic = true;
}

void PlayerController::GameController_OnLevelStarted() {
    if (engine::RigidBody* body = mainBody.Get()) body->isKinematic = false;
}

void PlayerController::Update() {
    // Comes before the dead and paused returns, so a flash runs out in those states too.
    UpdateHitFlash();
    // Followed while dead too, so that a press made then is still known as
    // the UI's if the player comes back to life under it.
    if (engine::Input::PointerWentDown()) pressOnUi = Utils::IsPointerOverUI();
    if (state == PlayerState::Dead) {
        if (engine::Input::PointerWentUp()) pressOnUi = false;
        return;
    }
    // A paused game neither aims nor fires; a press held across the pause
    // goes on firing when it resumes.
    if (const GameController* game = GameController::Instance(); game && game->IsPaused()) return;
    // Goes on falling below zero while nothing is fired. Shoot() sets it to the full interval
    // instead of adding to it, so idle time does not build up extra shots.
    shootCooldown -= engine::Time::DeltaTime();

    if (engine::Input::PointerHeld() && !pressOnUi) {
        engine::RigidBody* shoulder = upperArm.Get();
        if (shoulder) {
            shootFrom = shoulder->HostTransform().Position();
            // Zero stands for no aim. It stays so without a joystick or camera, or with the stick
            // centred, and then the arm keeps its pose and no shot is fired.
            shootDirection = engine::Vector3();
            if (controlMode == ControlMode::Joystick) {
                if (const auto* stick = joystick.Get()) {
                    const engine::Vector2 aim = stick->InputNormalized();
                    shootDirection = engine::Vector3(aim.x, aim.y, 0);
                }
            } else if (engine::Camera* camera = engine::Camera::Main()) {
                const engine::Vector2 pointer = engine::Input::PointerPosition();
                const engine::Vector3 shoulder = camera->WorldToScreen(shootFrom);
                // A pointer on the shoulder's projection gives no direction in
                // the play plane; the depth term alone would aim straight at
                // the camera, so that press neither aims nor fires.
                if (pointer.x != shoulder.x || pointer.y != shoulder.y)
                    shootDirection = (engine::Vector3(pointer.x, pointer.y, 0) - shoulder).Normalized();
            }
            if (shootDirection != engine::Vector3()) {
                // The arm follows the aim in each such frame, while the shot waits for the
                // cooldown.
                RotateArm();
                if (shootCooldown <= kCooldownTolerance) Shoot();
            }
        }
    }

    // Outside the pointer check, so the line of the last shot still fades and goes out after the
    // pointer is released.
    if (shootCooldown < shootInterval * 0.5f) {
        if (engine::LineRenderer* line = shootLine.Get()) line->Enabled(false);
    } else {
        FadeShootLine();
    }
    // Handled after the firing code, which therefore still sees the flags of the press that is
    // ending.
    if (engine::Input::PointerWentUp()) {
        firstShot = false;
        pressOnUi = false;
    }
}

void PlayerController::RotateArm() {
    if (engine::RigidBody* a = upperArm.Get()) a->HostTransform().Up(shootDirection);
    if (engine::RigidBody* a = lowerArm.Get()) a->HostTransform().Up(shootDirection);
}

// Fires one shot along shootDirection from shootFrom, both set by Update() in the same frame. The
// order matters for the line: its end is the full range until the ray finds something nearer.
void PlayerController::Shoot() {
    shootCooldown = shootInterval;
    ++shotsFired;

    // The ray starts in the play plane whatever the shoulder's own depth is.
    const engine::Vector3 origin(shootFrom.x, shootFrom.y, kPlayPlaneZ);
    engine::Vector3 end = shootFrom + shootDirection * shootDistance;
    const auto hit = engine::PhysicsWorld::Current().CastRay(origin, shootDirection, shootDistance,
                                                             static_cast<engine::LayerMask>(shootLayerMask));
    if (hit) {
        end = hit->point;
        // The collider may sit on a limb below the object that carries the enemy component, so the
        // parents are searched.
        EnemyController* enemy = hit->collider ? hit->collider->Host().GetInParents<EnemyController>() : nullptr;
        if (enemy)
            enemy->Killed(engine::Vector2(shootDirection.x, shootDirection.y), true);
        else
            GameAudio::Play(Cue::WallHit, end);
    }

    if (engine::LineRenderer* line = shootLine.Get()) {
        // Point 1 is written below, so the line needs two points even if it was assigned after
        // OnCreate.
        if (line->PointCount() < 2) line->PointCount(2);
        // The drawn line starts at the muzzle although the ray starts at the shoulder; what is hit
        // depends on the ray alone.
        if (engine::Transform* m = muzzle.Get()) line->Point(0, m->Position());
        line->Point(1, end);
        line->color = shootLineColor;
        line->Enabled(true);
    }

    if (engine::RigidBody* body = mainBody.Get()) {
        const engine::Vector3 at = upperArm ? upperArm->HostTransform().Position() : shootFrom;
        // Recoil goes against the aim, so shooting downwards pushes the player up. It acts at the
        // shoulder and not at the body's centre, which lets it turn the body as well.
        body->AddForceAtPoint(-shootDirection * ShootForce(), at, engine::ForceKind::VelocityChange);
    }
    // Set after the recoil has been worked out, so that during a press's first shot the flag is
    // still false.
    firstShot = true;
    if (engine::ParticleEffect* fx = muzzleFlashFX.Get()) fx->Play();
    GameAudio::Play(Cue::Shot, origin);
    engine::services::Haptics::Current().Play(engine::services::HapticKind::LightImpact);
}

void PlayerController::PhysicsStep() { CheckMoveSpeed(); }

// Limits velocity to an ellipse with maxSpeed as its semi-axes. Dividing by the axes turns it into
// a unit circle, where normalizing shortens the vector and keeps its direction: with limits (6,
// 8), a velocity of (6, 8) becomes (1, 1), then about (0.71, 0.71), and ends as about (4.2, 5.7).
// A velocity inside the ellipse is left untouched; a limited one also loses its z part.
void PlayerController::CheckMoveSpeed() {
    engine::RigidBody* body = mainBody.Get();
    if (!body) return;
    const engine::Vector3 v = body->Velocity();
    const float ax = maxSpeed.x;
    const float ay = maxSpeed.y;
    if (ax > 0 && ay > 0) {
        engine::Vector2 q(v.x / ax, v.y / ay);
        if (q.SqrMagnitude() > 1) {
            q = q.Normalized();
            body->Velocity(engine::Vector3(q.x * ax, q.y * ay, 0));
        }
        return;
    }
    // A non-positive semi-axis flattens the ellipse onto the other axis (the
    // limit of the ellipse as that axis shrinks to zero): no speed along it,
    // and the other axis limited on its own. Dividing by it instead would
    // hand the body a non-finite velocity.
    const float x = ax > 0 ? std::clamp(v.x, -ax, ax) : 0.0f;
    const float y = ay > 0 ? std::clamp(v.y, -ay, ay) : 0.0f;
    if (x != v.x || y != v.y) body->Velocity(engine::Vector3(x, y, 0));
}

void PlayerController::LateFrame() { UpdateHealthbarPosition(); }

// Follows the main body, not this object, because physics moves the body on its own. Only the
// position is copied, so the bar does not tumble with it.
void PlayerController::UpdateHealthbarPosition() {
    engine::Transform* bar = healthbarParent.Get();
    engine::RigidBody* body = mainBody.Get();
    if (bar && body) bar->Position(body->HostTransform().Position());
}

void PlayerController::FadeShootLine() {
    engine::LineRenderer* line = shootLine.Get();
    const float half = shootInterval * 0.5f;
    if (!line || !line->Enabled() || !(half > 0)) return;
    // Full at the shot, gone when the line is switched off half an interval on.
    const float left = std::clamp((shootCooldown - half) / half, 0.0f, 1.0f);
    // With an interval of 0.2 s the line lives for 0.1 s: at a cooldown of 0.15 the remaining
    // share is (0.15 - 0.1) / 0.1 = 0.5, half the authored alpha.
    line->color.a = shootLineColor.a * left;
}

// Counts both flashes down on unscaled time, so slowed or stopped game time does not stretch them.
void PlayerController::UpdateHitFlash() {
    const float dt = engine::Time::UnscaledDeltaTime();
    if (hitFlashLeft > 0) {
        hitFlashLeft -= dt;
        // The state check keeps the alive material off a dead player.
        if (hitFlashLeft <= 0 && state == PlayerState::Alive)
            if (engine::Renderer* r = skin.Get()) r->SetMaterial(aliveMaterial.Get());
    }
    if (healthbarFlashLeft > 0) {
        healthbarFlashLeft -= dt;
        if (healthbarFlashLeft <= 0)
            if (engine::Image* fill = healthbarForeground.Get()) fill->color = healthbarColor;
    }
}

void PlayerController::Health_OnValueUpdated(std::int32_t value) {
    engine::Image* fill = healthbarForeground.Get();
    if (!fill) return;
    // The casts matter: 30 of 120 health must give 0.25, where integer division would give 0. A
    // maxHealth of 0 or less shows an empty bar.
    const float target = maxHealth > 0 ? static_cast<float>(value) / static_cast<float>(maxHealth) : 0.0f;
    engine::UiTweens::FillAmount(*fill, target, kHealthbarTweenDuration);
}

void PlayerController::GetHit(int damage, const engine::Vector3& direction) {
    const float now = engine::Time::GameTime();
    // A hit inside the window is ignored whole, with no damage, sound or flash, and does not
    // extend it. With a window of 0.5 s and a hit at 10.0, one at 10.4 is dropped and one at 10.6
    // counts.
    if (now - lastHitTime <= invincibilityDutation) return;
    lastHitTime = now;
    health.Value(health.Value() - damage);
    const engine::Vector3 at = mainBody ? mainBody->HostTransform().Position() : HostTransform().Position();
    GameAudio::Play(health.Value() <= 0 ? Cue::PlayerDeath : Cue::PlayerHit, at);
    if (health.Value() <= 0) {
        Die(direction);
        return;
    }
    GameFeel* feel = GameFeel::Instance();
    // Damage and death are already settled here; without a GameFeel only the feedback is lost.
    if (!feel) return;
    if (hitMaterial && feel->hitFlashSeconds > 0) {
        hitFlashLeft = feel->hitFlashSeconds;
        if (engine::Renderer* r = skin.Get()) r->SetMaterial(hitMaterial.Get());
    }
    if (engine::Image* fill = healthbarForeground.Get(); fill && feel->healthbarFlashSeconds > 0) {
        // A second hit during a flash would otherwise record the flash's white as the bar's own
        // colour, and the bar would stay white.
        if (healthbarFlashLeft <= 0) healthbarColor = fill->color;
        healthbarFlashLeft = feel->healthbarFlashSeconds;
        fill->color = engine::Color(1, 1, 1, healthbarColor.a);
    }
    const float fraction = maxHealth > 0 ? std::clamp(static_cast<float>(health.Value()) / maxHealth, 0.0f, 1.0f) : 0;
    feel->PlayerHit(damage, fraction);
}

// The state changes before the game controller hears of the defeat, so whatever Defeat() sets off
// already finds the player dead. The push grows with the length of direction, which is not
// normalized here.
void PlayerController::Die(const engine::Vector3& direction) {
    state = PlayerState::Dead;
    // Ends the body flash, so its countdown does not swap the material again after the dead one is
    // set. A health bar flash still runs out normally.
    hitFlashLeft = 0;
    if (engine::Renderer* r = skin.Get()) r->SetMaterial(deadMaterial.Get());
    if (GameFeel* feel = GameFeel::Instance())
        feel->PlayerDied(mainBody ? mainBody->HostTransform().Position() : HostTransform().Position());
    if (engine::RigidBody* body = mainBody.Get())
        body->AddForce(direction * kDeathPush, engine::ForceKind::VelocityChange);
    if (GameController* game = GameController::Instance()) game->Defeat();
}

TOLM_REFLECT_ENUM(ControlMode, "ControlMode") {
    e.Value("ShootAtPoint", ControlMode::ShootAtPoint).Value("Joystick", ControlMode::Joystick);
}
TOLM_REFLECT_ENUM(PlayerState, "PlayerState") { e.Value("Alive", PlayerState::Alive).Value("Dead", PlayerState::Dead); }

// The quoted names are what content addresses these fields by, so a changed string, even the
// spelling of invincibilityDutation, no longer matches content written with the old one.
TOLM_REFLECT(PlayerController, "PlayerController") {
    t.Field<&PlayerController::controlMode>("controlMode");
    t.Field<&PlayerController::joystick>("joystick");
    t.Field<&PlayerController::state>("state");
    t.Field<&PlayerController::health>("health");
    t.Field<&PlayerController::maxHealth>("maxHealth");
    t.Field<&PlayerController::invincibilityDutation>("invincibilityDutation");
    t.Field<&PlayerController::healthbarParent>("healthbarParent");
    t.Field<&PlayerController::healthbarForeground>("healthbarForeground");
    // Applies to authored content; CheckMoveSpeed() still handles a zero or negative axis set from
    // code.
    t.Field<&PlayerController::maxSpeed>("maxSpeed").Tag(engine::MustBePositive());
    t.Field<&PlayerController::skin>("skin");
    t.Field<&PlayerController::aliveMaterial>("aliveMaterial");
    t.Field<&PlayerController::deadMaterial>("deadMaterial");
    t.Field<&PlayerController::hitMaterial>("hitMaterial");
    t.Field<&PlayerController::mainBody>("mainBody");
    t.Field<&PlayerController::upperArm>("upperArm");
    t.Field<&PlayerController::lowerArm>("lowerArm");
    t.Field<&PlayerController::muzzle>("muzzle");
    t.Field<&PlayerController::muzzleFlashFX>("muzzleFlashFX");
    t.Field<&PlayerController::shootLine>("shootLine");
    t.Field<&PlayerController::shootDistance>("shootDistance");
    t.Field<&PlayerController::shootLayerMask>("shootLayerMask");
    t.Field<&PlayerController::firstShootForce>("firstShootForce");
    t.Field<&PlayerController::shootForce>("shootForce");
    t.Field<&PlayerController::shootCooldown>("shootCooldown");
    t.Field<&PlayerController::shootInterval>("shootInterval");
    t.Method("Init", &PlayerController::Init);
    t.Method("GetHit", &PlayerController::GetHit);
    t.Method("Die", &PlayerController::Die);
}
