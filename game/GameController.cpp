/*
 * Runs one level after another as a state machine: None while loading, Home until the first tap,
 * Playing, then Victory or Defeat. Init asks the level manager for a level, and its callback
 * LevelLoaded wires up the doors, player, camera and UI. Kills are counted against a queue of exit
 * doors, and the closing of the last chunk's door calls Victory. Both endings go through
 * FinishResult, which records the score before the delayed end screen. Update also drives pausing,
 * the time effects and the values tuned from the console.
 */
#include "game/GameController.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/content/FieldCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Haptics.h"
#include "engine/tween/Tweens.h"
#include "game/GameAudio.h"
#include "game/GameFeel.h"
#include "level/Door.h"
#include "level/LevelChunk.h"
#include "level/TolmLevel.h"
#include "player/CameraSystem.h"
#include "player/PlayerController.h"
#include "publisher/AnalyticsManager.h"
#include "publisher/Level.h"
#include "publisher/PellkinSDK.h"
#include "tools/console/Command.h"
#include "tools/core/TransformX.h"
#include "tools/levels/LevelManager.h"
#include "ui/UIManager.h"
#include "ui/Utils.h"

namespace {
constexpr int kTargetFrameRate = 60;
// Unscaled seconds from the end of play to the end screen.
constexpr float kEndScreenDelay = 1;
// Below this squared distance two speed limits count as the same.
constexpr float kMaxSpeedEpsilon = 1e-10f;

using PellkinTools::LevelManager::LevelManager;

// The analytics tracker of a level number; none when the publisher layer
// has not started (the reports are fire-and-forget either way).
Pellkin::VorloSDK::Analytics::ILevel* AnalyticsLevel(int levelNumber) {
    auto* analytics = Pellkin::VorloSDK::PellkinSDK::Analytics();
    return analytics ? &analytics->GetLevel(levelNumber) : nullptr;
}

void PlayHaptic(engine::services::HapticKind kind) { engine::services::Haptics::Current().Play(kind); }
}  // namespace

TolmLevel* GameController::CurrentLevel() const { return currentLevel.Get(); }

void GameController::OnCreate() {
    // Replaces the singleton base's creation step on purpose: the instance
    // registers on the first access to Instance().
    engine::Time::TargetFrameRate(kTargetFrameRate);
    // Takes the player's own values as the starting point. CheckNimbelChanges pushes these fields
    // onto the player each frame, so without this copy it would overwrite the player's settings at
    // once.
    if (PlayerController* p = player.Get()) {
        firstShootForce = p->firstShootForce;
        shootForce = p->shootForce;
        maxSpeed = p->maxSpeed;
    }
    yGravity = engine::PhysicsWorld::Current().Gravity2D().y;
}

void GameController::OnFirstFrame() {
    // Clears what already hangs under the manager before the first level is loaded there.
    if (LevelManager* manager = LevelManager::Instance())
        PellkinTools::Core::Extensions::TransformX::SafeDestroyChildren(manager->HostTransform(), false);
    Init();
}

void GameController::ReloadGame() { Init(); }

void GameController::Init() {
    // Lifts a pause first, so a reload asked for while paused does not start with the time scale
    // still at 0.
    Resume();
    gameState = GameState::None;
    timeEffects.Clear();
    if (GameFeel* feel = GameFeel::Instance()) feel->Reset();
    killCount = 0;
    playStart = 0;
    // Negative means that play has not ended; PlaySeconds then measures up to the current time.
    playEnd = -1;
    LevelManager* manager = LevelManager::Instance();
    if (!manager) return;
    // Level n is index n − 1; the lowest int has none below it and stays.
    const int index = static_cast<int>(std::max<std::int64_t>(std::int64_t{level.Value()} - 1, INT_MIN));
    // Level 1 loads index 0. The callback holds a Ref and not a bare pointer, so a controller
    // destroyed before the load finishes is skipped.
    manager->LoadLevel(
            index, {}, {},
            [self = engine::Ref<GameController>(this)] {
                if (GameController* game = self.Get()) game->LevelLoaded();
            },
            true);
}

void GameController::LevelLoaded() {
    // Takes the handler off the old level's last door before currentLevel is replaced, since
    // afterwards that door could no longer be reached. Left on, it could report a victory for a
    // level no longer played.
    if (TolmLevel* previous = currentLevel.Get()) {
        if (LevelChunk* last = previous->LastChunk())
            if (Door* door = last->exitDoor.Get()) door->OnClose.Remove(this, &GameController::Victory);
    }
    LevelManager* manager = LevelManager::Instance();
    TolmLevel* loaded = manager ? manager->GetActiveLevel<TolmLevel>() : nullptr;
    currentLevel = loaded;
    // A level that is not a TolmLevel, or one without chunks, was refused as
    // content with its file and place; there is nothing to play then.
    if (!loaded) return;
    if (LevelChunk* last = loaded->LastChunk())
        if (Door* door = last->exitDoor.Get()) door->OnClose.Add(this, &GameController::Victory);
    ParseLevelDoors();
    // The sum over all doors sets the par time in FinishResult: doors that need 3, 4 and 5 kills
    // give 12.
    neededKills = 0;
    for (const engine::Ref<Door>& door : levelDoors)
        if (const Door* d = door.Get()) neededKills += d->neededKillCount;

    if (PlayerController* p = player.Get()) {
        // A level without a spawn point places the player at the level's own position.
        engine::Transform* spawn = loaded->playerSpawn.Get();
        p->Init(spawn ? spawn->Position() : loaded->HostTransform().Position());
    }
    if (CameraSystem* camera = CameraSystem::Instance()) camera->Init();
    if (UIManager* ui = UIManager::Instance()) ui->Init(level.Value(), loaded);
    // Set only once everything is wired up, as Update accepts the starting tap in this state
    // alone. A load that returned early above stays in None.
    gameState = GameState::Home;
    GameAudio::Music(MusicCue::Home);
}

void GameController::ParseLevelDoors() {
    levelDoors.clear();
    TolmLevel* current = currentLevel.Get();
    if (!current) return;
    // Queued in chunk order, because kills count towards the front door alone.
    for (const engine::Ref<LevelChunk>& chunk : current->chunks)
        if (LevelChunk* c = chunk.Get()) levelDoors.push_back(c->exitDoor);
}

void GameController::Update() {
    // A pause holds the time effects where they are: their spans run on
    // unscaled time, and the scale the pause put back must be the one it found.
    if (!paused) timeEffects.Tick(engine::Time::UnscaledDeltaTime());
    // Escape toggles the pause, but losing the focus can only pause: Pause ignores a second call,
    // and the game does not resume by itself.
    if (gameState == GameState::Playing) {
        if (engine::Input::KeyPressed(engine::Key::Escape)) {
            if (paused)
                Resume();
            else
                Pause();
        } else if (engine::Input::FocusLost()) {
            Pause();
        }
    }
    // A press on the UI is left to the UI, so using a button on the home screen does not start the
    // level.
    if (gameState == GameState::Home && engine::Input::PointerWentDown() && !Utils::IsPointerOverUI()) StartPlaying();
    // Runs in every state, also under a pause, so a tuned value takes hold on the next update.
    CheckNimbelChanges();
}

void GameController::StartPlaying() {
    gameState = GameState::Playing;
    // Must be set before the handlers and any call to PlaySeconds, which subtracts it.
    playStart = engine::Time::GameTime();
    GameAudio::Music(MusicCue::Play);
    OnLevelStarted.Raise();
    LevelStarted();
}

void GameController::LevelStarted() {
    if (auto* tracker = AnalyticsLevel(level.Value())) tracker->ProgressionStart();
}

void GameController::EnemyKilled(EnemyController*) {
    ++killCount;
    // Handlers see the new kill count, but the door queue has not yet taken this kill.
    OnEnemyKilled.Raise();
    const bool last = HandleDoorsKillCount();
    if (GameFeel* feel = GameFeel::Instance()) feel->EnemyKilled(last);
}

// Gives the kill to the front door and returns true only when that finishes the last door in the
// queue. With two doors waiting, the kill that finishes the first returns false and moves the
// count on to the second.
bool GameController::HandleDoorsKillCount() {
    if (levelDoors.empty()) return false;
    Door* head = levelDoors.front().Get();
    // A door destroyed under the queue (its level went) can count nothing.
    if (!head) {
        levelDoors.pop_front();
        return false;
    }
    if (!head->EnemyKilled()) return false;
    levelDoors.pop_front();
    return levelDoors.empty();
}

void GameController::Victory() {
    // The report and the result both read the level number, so they must come before it advances.
    // Winning level 4 stores its time under "bestTime_4"; after the change it would go to the next
    // level's key.
    LevelComplete();
    gameState = GameState::Victory;
    FinishResult(true);
    level.Value(NextLevel(level.Value()));

    TolmLevel* current = currentLevel.Get();
    engine::ParticleEffect* confetti = confettiFXTemplate.Get();
    PlayerController* p = player.Get();
    if (confetti && current) {
        engine::RigidBody* body = p ? p->mainBody.Get() : nullptr;
        // Bursts at the player's body, or at the level's position when there is no player or body.
        const engine::Vector3 at = body ? body->HostTransform().Position() : current->HostTransform().Position();
        engine::World::Current().Spawn(*confetti, &current->Host(), at, confetti->HostTransform().LocalRotation());
    }

    // The UI is looked up when the delay ends and not captured now, so one that has gone by then
    // is skipped. Unscaled time lets the screen appear even if an effect slows the game.
    engine::Tweens::Current().DelayedCall(
            kEndScreenDelay,
            [] {
                if (UIManager* ui = UIManager::Instance()) ui->DisplayWinScreen();
            },
            true);
    GameAudio::Play(Cue::Victory);
    PlayHaptic(engine::services::HapticKind::Success);
}

void GameController::LevelComplete() {
    if (auto* tracker = AnalyticsLevel(level.Value())) tracker->ProgressionComplete();
}

void GameController::Defeat() {
    // Unlike Victory, this leaves the level number alone, so ReloadGame plays the same level
    // again.
    LevelFailed();
    gameState = GameState::Defeat;
    FinishResult(false);
    engine::Tweens::Current().DelayedCall(
            kEndScreenDelay,
            [] {
                if (UIManager* ui = UIManager::Instance()) ui->DisplayLoseScreen();
            },
            true);
    GameAudio::Play(Cue::Defeat);
    PlayHaptic(engine::services::HapticKind::Failure);
}

void GameController::Pause() {
    // A second pause would save the scale of 0 as the one to restore, and Resume would then leave
    // the game frozen.
    if (gameState != GameState::Playing || paused) return;
    scaleBeforePause = engine::Time::TimeScale();
    engine::Time::TimeScale(0);
    paused = true;
    if (UIManager* ui = UIManager::Instance()) ui->ShowPauseScreen(true);
}

void GameController::Resume() {
    // Checks only the flag and not the game state, so Init and FinishResult can call it whatever
    // state they are in.
    if (!paused) return;
    paused = false;
    engine::Time::TimeScale(scaleBeforePause);
    if (UIManager* ui = UIManager::Instance()) ui->ShowPauseScreen(false);
}

float GameController::PlaySeconds() const {
    if (gameState == GameState::None || gameState == GameState::Home) return 0;
    // Runs on during play and stands still once playEnd is set: a start at 12 and an end at 47.5
    // give 35.5 from then on.
    return (playEnd >= 0 ? playEnd : engine::Time::GameTime()) - playStart;
}

int GameController::Stars(float seconds, float parSeconds, int damage, int starDamage) {
    // One star for winning and one for each limit kept, limits included, so the result is 1 to 3.
    // With a par of 45 seconds and a damage limit of 1, a win in 40 seconds with 2 damage earns 2.
    return 1 + (seconds <= parSeconds ? 1 : 0) + (damage <= starDamage ? 1 : 0);
}

void GameController::FinishResult(bool won) {
    // The level ended under a pause (a hit already on its way): the end
    // screen plays on the time that was there.
    Resume();
    // Must precede PlaySeconds below, which then returns the final time.
    playEnd = engine::Time::GameTime();
    LevelResult r;
    r.level = level.Value();
    r.won = won;
    r.kills = killCount;
    r.seconds = PlaySeconds();
    if (const PlayerController* p = player.Get()) {
        r.shots = p->shotsFired;
        // The health missing at the end, so health regained lowers it; health above the maximum
        // counts as no damage.
        r.damage = std::max(0, p->maxHealth - p->health.Value());
    }
    // Capped because one shot can go with several kills: 5 kills from 4 shots give 1, not 1.25. No
    // shots gives 0 and avoids the division.
    r.accuracy = r.shots > 0 ? std::min(1.0f, static_cast<float>(r.kills) / static_cast<float>(r.shots)) : 0;
    if (won) {
        // The par grows with the kills the doors ask for, not those made: at 3 seconds a kill, 12
        // needed kills allow 36 seconds.
        r.stars = Stars(r.seconds, parSecondsPerKill * static_cast<float>(neededKills), r.damage, starDamage);
        const std::string n = std::to_string(r.level);
        PellkinTools::PrefsProperty::Float best("bestTime_" + n, 0);
        PellkinTools::PrefsProperty::Int bestStars("stars_" + n, 0);
        // A stored 0 means no time yet, so a first win is a new best. An equal time is not.
        r.newBest = best.Value() <= 0 || r.seconds < best.Value();
        if (r.newBest) best.Value(r.seconds);
        if (r.stars > bestStars.Value()) bestStars.Value(r.stars);
        // Read back after the writes, so both bests include this run. Time and stars are kept
        // apart and may come from different wins.
        r.bestSeconds = best.Value();
        r.bestStars = bestStars.Value();
    }
    lastResult = r;
}

void GameController::LevelFailed() {
    if (auto* tracker = AnalyticsLevel(level.Value())) tracker->ProgressionFailed();
}

// This controller's copies win: a value changed directly on the player is put back on the next
// update.
void GameController::CheckNimbelChanges() {
    if (PlayerController* p = player.Get()) {
        if (p->firstShootForce != firstShootForce) p->firstShootForce = firstShootForce;
        if (p->shootForce != shootForce) p->shootForce = shootForce;
        // Compares squared lengths, so the limit of 1e-10 is a distance of 0.00001.
        if ((p->maxSpeed - maxSpeed).SqrMagnitude() >= kMaxSpeedEpsilon) p->maxSpeed = maxSpeed;
    }
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Current();
    // Replaces the whole vector when y differs, which also sets x to 0: a yGravity of -20 gives
    // (0, -20).
    if (physics.Gravity2D().y != yGravity) physics.Gravity2D(engine::Vector2(0, 1) * yGravity);
}

TOLM_REFLECT_ENUM(GameState, "GameState") {
    e.Value("None", GameState::None)
            .Value("Home", GameState::Home)
            .Value("Playing", GameState::Playing)
            .Value("Victory", GameState::Victory)
            .Value("Defeat", GameState::Defeat);
}

TOLM_REFLECT(GameController, "GameController") {
    using PellkinTools::Nimbel::Command;
    t.Field<&GameController::level>("level");
    t.Field<&GameController::gameState>("gameState");
    t.Field<&GameController::player>("player");
    t.Field<&GameController::confettiFXTemplate>("confettiFXTemplate");
    t.Field<&GameController::killCount>("killCount");
    // The four fields tagged as commands are the ones CheckNimbelChanges passes on; another
    // tunable value needs a line there too.
    t.Field<&GameController::firstShootForce>("firstShootForce").Tag(Command::Make(""));
    t.Field<&GameController::shootForce>("shootForce").Tag(Command::Make(""));
    t.Field<&GameController::maxSpeed>("maxSpeed").Tag(Command::Make(""));
    t.Field<&GameController::yGravity>("yGravity").Tag(Command::Make(""));
    t.Field<&GameController::parSecondsPerKill>("parSecondsPerKill").Tag(engine::MustBeNonNegative());
    t.Field<&GameController::starDamage>("starDamage").Tag(engine::MustBeNonNegative());
    t.Method("Defeat", &GameController::Defeat);
    t.Method("ReloadGame", &GameController::ReloadGame);
    t.Method("Pause", &GameController::Pause);
    t.Method("Resume", &GameController::Resume);
}
