#pragma once
// GameController: runs one play-through of a level and strings them together.
//
// Road of a level: Init asks the level manager for level `level` (1-based,
// persisted) → LevelLoaded hooks Victory to the last chunk's exit door,
// queues every exit door in chunk order, resets the player, snaps the camera
// and rebuilds the HUD → Home → the first press not over UI → Playing →
// kills are charged to the first unopened door → Victory (the last door
// closed behind the player: level + 1, up to kMaxLevel) or Defeat (health reached 0) → the
// end screen after 1 s of unscaled time → ReloadGame → Init.
//
// Time-scale effects (hit-stops, slow motion) all go through `timeEffects`,
// which it ages every frame on unscaled time and clears on every load, so a
// level always starts at full speed.
//
// Every frame it also pushes its four tuning values (tagged for the tweak
// console) to the player and to the 2D gravity, so they always win over
// values set on the player directly.
//
// A singleton with the default settings. Its creation step replaces the
// base's and does not call it: the instance registers on the first access
// to Instance(), by the singleton's lookup. Main thread only.

#include <deque>
#include <limits>

#include "engine/core/Event.h"
#include "engine/math/Vector.h"
#include "engine/render/ParticleEffect.h"
#include "game/GameState.h"
#include "game/TimeEffects.h"
#include "tools/core/Singleton.h"
#include "tools/persistence/SingleProperties.h"

class PlayerController;
class TolmLevel;
class Door;
class EnemyController;

class GameController : public PellkinTools::Core::DesignPatterns::Singleton<GameController> {
    TOLM_CLASS(GameController, PellkinTools::Core::DesignPatterns::Singleton<GameController>)
public:
    // The highest level number: the stored level is a 32-bit int, so a
    // victory there keeps the number where it is.
    static constexpr int kMaxLevel = std::numeric_limits<int>::max();
    // The level a victory on `level` leads to: level + 1, or kMaxLevel itself.
    static int NextLevel(int level) { return level < kMaxLevel ? level + 1 : kMaxLevel; }

    // The 1-based number of the current level, stored under "level".
    PellkinTools::PrefsProperty::Int level{"level", 1};
    GameState gameState = GameState::None;
    // The scene's player (authored).
    engine::Ref<PlayerController> player;
    // Spawned at the player's main body on victory, under the level; none:
    // no confetti.
    engine::Ref<engine::ParticleEffect> confettiFXTemplate;
    // Kills counted since the level was (re)loaded.
    int killCount = 0;

    // Raised when play starts (Home → Playing). Class-wide: subscribers need
    // no instance. Handlers run in subscription order.
    static inline engine::Event<> OnLevelStarted;
    // Raised for every counted kill, after killCount has grown.
    static inline engine::Event<> OnEnemyKilled;

    // The one owner of the time scale during play: push an effect here,
    // never set Time::TimeScale directly.
    TimeEffects timeEffects;

    // Exit doors of the current level not yet opened, in chunk order.
    std::deque<engine::Ref<Door>> levelDoors;

    // Tuning mirrors of the player's fields and of the vertical 2D gravity
    // (m/s²); edited live through the tweak console.
    float firstShootForce = 0;
    float shootForce = 0;
    engine::Vector2 maxSpeed;
    float yGravity = 0;

    // Counts one kill: killCount + 1, OnEnemyKilled, then charges it to the
    // head of levelDoors (removing the head when that kill opened it), then
    // the kill's feel (GameFeel: a hit-stop, or slow motion when it opened
    // the last door). The enemy is not used. Constant time plus the handlers.
    void EnemyKilled(EnemyController* enemy);
    // Ends the level as lost: analytics failure, Defeat, the lose screen
    // after 1 s of unscaled time, a failure haptic. Looks at no state.
    void Defeat();
    // Loads the current level number again (the previous level unloads).
    void ReloadGame();

    // The level being played; none before the first load finishes.
    TolmLevel* CurrentLevel() const;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void Update() override;

private:
    engine::Ref<TolmLevel> currentLevel;

    void Init();
    void LevelLoaded();
    void ParseLevelDoors();
    void StartPlaying();
    void LevelStarted();
    // True when the kill opened the last door of the level.
    bool HandleDoorsKillCount();
    void Victory();
    void LevelComplete();
    void LevelFailed();
    void CheckNimbelChanges();
};
