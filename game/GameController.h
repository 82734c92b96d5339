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
// Pause (the HUD's pause button, Escape, the window losing the focus while
// playing) sets the time scale to 0 and Resume puts back exactly the scale
// Pause found, so a slow motion or hit stop running at that moment goes on
// where it was. Anything else that sets the time scale leaves it alone
// while IsPaused().
//
// Each finished play-through leaves its LevelResult: kills, seconds of game
// time, accuracy, damage, stars, and on victory the level's best time and
// stars, stored under "bestTime_N" and "stars_N" (N the level number).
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

// What one play-through of a level came to, for the end screens.
struct LevelResult {
    int level = 0;  // the level number played
    bool won = false;
    int kills = 0;
    float seconds = 0;  // game time from the first press to the end
    int shots = 0;
    float accuracy = 0;     // kills per shot, 0..1 (0 without shots)
    int damage = 0;         // health lost
    int stars = 0;          // 1..3 on a victory, 0 on a defeat
    float bestSeconds = 0;  // the level's best time after this one (0: none yet)
    int bestStars = 0;      // the level's best stars after this one
    bool newBest = false;   // this victory set bestSeconds
};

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

    // A victory in at most parSecondsPerKill × the level's needed kills
    // earns a star, and one with at most starDamage health lost another;
    // every victory earns one.
    float parSecondsPerKill = 3;
    int starDamage = 30;
    // Stars for a victory: 1..3 (pure; parSeconds as above).
    static int Stars(float seconds, float parSeconds, int damage, int starDamage);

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

    // Stops game time while playing (time scale 0), keeping the scale it
    // found; does nothing in any other state or when already paused.
    void Pause();
    // Puts back the time scale Pause found; does nothing when not paused.
    void Resume();
    bool IsPaused() const { return paused; }
    // The last finished play-through (level 0: none since the start).
    const LevelResult& LastResult() const { return lastResult; }
    // Game seconds since play started (0 before the first press).
    float PlaySeconds() const;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void Update() override;

private:
    engine::Ref<TolmLevel> currentLevel;
    bool paused = false;
    float scaleBeforePause = 1;
    // Game time when play started, and when it ended (negative: not yet).
    float playStart = 0;
    float playEnd = -1;
    // Kills all the level's doors need, counted when it loaded.
    int neededKills = 0;
    LevelResult lastResult;

    void FinishResult(bool won);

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
