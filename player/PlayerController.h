#pragma once
// PlayerController: the player, a ragdoll of rigid bodies holding a gun.
//
// While the primary pointer is held the arm points along the aim and the gun
// fires every shootInterval seconds: each shot casts a ray in the play plane
// (z = 0.5) that kills the first enemy it meets, draws the shot line for
// half an interval, and pushes mainBody the opposite way at the shoulder,
// harder for the first shot of a press. mainBody's speed is clamped to the
// ellipse of semi-axes maxSpeed every physics step. Hits lower the persisted
// health, with invulnerability for invincibilityDutation seconds after each;
// at 0 the player dies and the game controller declares defeat.
//
// An accepted hit that leaves the player alive shows hitMaterial on the skin
// and the health bar's fill in white for GameFeel's spans (unscaled time),
// and hands the hit to GameFeel (vignette, camera shake); a death hands the
// body's position to GameFeel (burst, slow motion, the camera holding). The
// shot line fades out over the half interval it shows.
//
// A press that lands on a UI element (Utils::IsPointerOverUI when it goes
// down: a button, the progress bar, an end screen) is the element's: until
// it is lifted the player neither aims nor fires, wherever the pointer
// moves. Any other press is the player's, even when it moves over UI.
// It does not look at the game state: in Home a press aims and fires too,
// but the kinematic main body does not move.
//
// Callbacks: OnCreate records the body parts' local poses and subscribes to
// health and to GameController::OnLevelStarted; Update aims and fires;
// PhysicsStep clamps the speed; LateFrame moves the health bar onto the
// body. Main thread only.

#include <cstdint>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "tools/input/VirtualJoystick.h"
#include "tools/persistence/SingleProperties.h"

// How the aim direction is taken.
enum class ControlMode : std::int32_t {
    ShootAtPoint = 0,  // from the shoulder towards the pointer's screen position
    Joystick = 1,      // along the on-screen joystick's vector
};
TOLM_ENUM(ControlMode)

enum class PlayerState : std::int32_t { Alive = 0, Dead = 1 };
TOLM_ENUM(PlayerState)

class PlayerController : public engine::Component {
    TOLM_CLASS(PlayerController, engine::Component)
public:
    // The depth (world z) of the play plane: shots start there, enemies are
    // spawned and fly there.
    static constexpr float kPlayPlaneZ = 0.5f;

    ControlMode controlMode = ControlMode::ShootAtPoint;
    // The on-screen joystick read in Joystick mode: while the pointer is
    // held the gun aims along its normalised input (a centred joystick, or
    // none, neither aims nor fires).
    engine::Ref<PellkinTools::VirtualJoysticks::VirtualJoystick> joystick;
    PlayerState state = PlayerState::Alive;
    // Current health, stored under "health" on every change.
    PellkinTools::PrefsProperty::Int health{"health", 100};
    // Health after every level load; the bar's denominator.
    int maxHealth = 100;
    // Seconds after an accepted hit during which further hits are ignored.
    float invincibilityDutation = 1;
    // The health bar's root, moved onto mainBody after every frame.
    engine::Ref<engine::Transform> healthbarParent;
    engine::Ref<engine::Image> healthbarForeground;
    // Semi-axes of the speed ellipse (x and y speed limits, units/s); both
    // must be positive (content is checked at load; a zero set at run time
    // leaves that axis unclamped rather than producing a non-finite speed).
    engine::Vector2 maxSpeed;
    engine::Ref<engine::Renderer> skin;
    engine::Ref<engine::Material> aliveMaterial;
    engine::Ref<engine::Material> deadMaterial;
    // Shown on the skin for a moment after a hit; none: no flash.
    engine::Ref<engine::Material> hitMaterial;
    // The torso: recoil, death push and speed clamp act on it.
    engine::Ref<engine::RigidBody> mainBody;
    // The shoulder: aim origin and recoil point.
    engine::Ref<engine::RigidBody> upperArm;
    engine::Ref<engine::RigidBody> lowerArm;
    // Start of the shot line.
    engine::Ref<engine::Transform> muzzle;
    engine::Ref<engine::ParticleEffect> muzzleFlashFX;
    engine::Ref<engine::LineRenderer> shootLine;
    // Ray length, world units.
    float shootDistance = 10;
    // Layers the ray can hit (bit n is layer n).
    std::int32_t shootLayerMask = -1;
    // Recoil (velocity change, units/s) of the first shot of a press and of
    // every later one.
    float firstShootForce = 200;
    float shootForce = 100;
    // Seconds left before the next shot may fire; may go below zero.
    float shootCooldown = 0;
    // Shots fired since the last Init (the end screen's accuracy).
    int shotsFired = 0;
    // Seconds between shots while the pointer is held.
    float shootInterval = 0.1f;

    // shootForce once a shot has fired during this press, else firstShootForce.
    float ShootForce() const { return firstShot ? shootForce : firstShootForce; }

    // Resets the player for a new level at a world position: velocity zero,
    // full health (stored), body parts back to their authored local poses,
    // Alive with the alive material, mainBody kinematic until play starts.
    void Init(const engine::Vector3& position);
    // An enemy's hit: ignored within the invulnerability window, otherwise
    // health − damage and, at 0 or below, Die(direction).
    void GetHit(int damage, const engine::Vector3& direction);
    // Whether the skin shows the hit flash now.
    bool Flashing() const { return hitFlashLeft > 0; }
    // Dead, dead material, GameFeel's death at mainBody, a velocity change
    // of direction × 100 on mainBody, then the game controller's Defeat.
    void Die(const engine::Vector3& direction);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;
    void PhysicsStep() override;
    void LateFrame() override;

private:
    engine::Vector3 shootFrom;
    engine::Vector3 shootDirection;
    bool firstShot = false;
    // The current press went down over a UI element: it is not the player's.
    bool pressOnUi = false;
    // Game time (s) of the last accepted hit.
    float lastHitTime = 0;
    // Unscaled seconds left of the skin's and the health bar's hit flash.
    float hitFlashLeft = 0;
    float healthbarFlashLeft = 0;
    // The bar fill's colour before its flash, and the shot line's authored colour.
    engine::Color healthbarColor = engine::Color::white;
    engine::Color shootLineColor = engine::Color::white;
    // Authored local poses of every body part, by the part's handle id.
    std::unordered_map<std::uint64_t, engine::Vector3> bodyPartsPositions;
    std::unordered_map<std::uint64_t, engine::Quaternion> bodyPartsRotations;
    // The parts themselves, in the order they were found.
    std::vector<engine::Ref<engine::RigidBody>> bodyParts;

    void ParseBodyParts();
    void ResetBodyParts();
    void Health_OnValueUpdated(std::int32_t value);
    void GameController_OnLevelStarted();
    void RotateArm();
    void Shoot();
    void CheckMoveSpeed();
    void UpdateHealthbarPosition();
    void UpdateHitFlash();
    void FadeShootLine();
};
