/*
 * Feeds the HUD and the end screens from the game controller's events and last result. Init
 * prepares the labels and lays out the bar for a level; that layout fills two parallel lists, a
 * bar fraction and a running kill total per chunk, which the kill handler interpolates between.
 * The lists must keep the same length and order. The aimed-at fill is stored apart from the bar's
 * animated one, and the lose screen's percentage is read from it. Button handlers pass requests on
 * to the game controller, the settings panel or the shared reload sequence.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiTweens.h"
#include "game/GameAudio.h"
#include "game/GameController.h"
#include "level/Door.h"
#include "level/LevelChunk.h"
#include "level/TolmLevel.h"
#include "tools/core/TransformX.h"
#include "ui/SettingsPanel.h"
#include "ui/UITransition.h"

namespace {
// World units below the player spawn where the bar starts.
constexpr float kBarStartBelowSpawn = 5;
// Seconds the bar takes to reach a new fill.
constexpr float kFillDuration = 0.25f;
// Unscaled seconds between the steps of the reload sequence.
constexpr float kReloadStepDelay = 0.1f;

// References that yield no label are skipped, so a list may have gaps.
void SetTexts(const std::vector<engine::Ref<engine::TextLabel>>& labels, const std::string& text) {
    for (const engine::Ref<engine::TextLabel>& label : labels)
        if (engine::TextLabel* l = label.Get()) l->Text(text);
}

// "12.3 s".
std::string SecondsText(float seconds) {
    char buffer[32];
    // A text too long for the buffer is cut off but still terminated.
    std::snprintf(buffer, sizeof buffer, "%.1f s", static_cast<double>(seconds));
    return buffer;
}

// Clamps before scaling, so the result stays within 0% and 100%, then rounds to the nearest whole
// number: 0.856 gives "86%".
std::string PercentText(float fraction) {
    return std::to_string(static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 100))) + "%";
}

// The world height of a chunk's exit door; a chunk without a door sits at
// the bar's start, so its marker shows at the left end.
float DoorY(const LevelChunk* chunk, float fallback) {
    const Door* door = chunk ? chunk->exitDoor.Get() : nullptr;
    return door ? door->HostTransform().Position().y : fallback;
}
}  // namespace

void UIManager::OnCreate() {
    Singleton::OnCreate();
    // Both screens are kept active from here on; their animations decide what is visible. Init
    // puts them at their start value and the Display methods play them.
    if (auto* lose = loseScreenDisplay.Get()) lose->Host().SetActive(true);
    if (auto* win = winScreenDisplay.Get()) win->Host().SetActive(true);
    GameController::OnLevelStarted.Add(this, &UIManager::GameController_OnLevelStarted);
    GameController::OnEnemyKilled.Add(this, &UIManager::GameController_OnEnemyKilled);
}

void UIManager::OnDestroy() {
    // The events are static members of GameController and can outlive this object, so each Add in
    // OnCreate needs its matching Remove here.
    GameController::OnLevelStarted.Remove(this, &UIManager::GameController_OnLevelStarted);
    GameController::OnEnemyKilled.Remove(this, &UIManager::GameController_OnEnemyKilled);
    Singleton::OnDestroy();
}

void UIManager::Init(int level, TolmLevel* currentLevel) {
    if (auto* lose = loseScreenDisplay.Get()) lose->SetToStartValue();
    if (auto* win = winScreenDisplay.Get()) win->SetToStartValue();
    if (auto* onboarding = onboardingHide.Get()) {
        // The hint faded out when the last play started: level 1 shows it
        // again as authored, also while that fade still runs.
        if (level == 1) onboarding->Stop(true);
        onboarding->Host().SetActive(level == 1);
    }

    SetTexts(levelTexts, "Level " + std::to_string(level));
    SetTexts(levelIndexTexts, std::to_string(level));
    SetTexts(nextLevelIndexTexts, std::to_string(GameController::NextLevel(level)));

    // Without a level only the screens, hint and labels change; the previous markers, lists and
    // fill stay.
    if (currentLevel) PlaceDoorMarkers(*currentLevel);
}

// Works in two passes: first the numbers for each chunk, then the marker objects. Example: a spawn
// at height 10 puts the start at 5; doors at 25 and 45 give a length of 40, so with a maximum of
// 0.9 the fractions are 0.45 and 0.9. If the doors need 3 and 5 kills, the running totals are 3
// and 8.
void UIManager::PlaceDoorMarkers(TolmLevel& currentLevel) {
    engine::Image* bar = levelProgressBar.Get();
    // The previous level's markers are children of the bar and have to go before new ones are
    // spawned there.
    if (bar) PellkinTools::Core::Extensions::TransformX::SafeDestroyChildren(bar->HostTransform(), false);

    const engine::Transform* spawn = currentLevel.playerSpawn.Get();
    // A level without a spawn point measures from its own position instead.
    startY = (spawn ? spawn->Position().y : currentLevel.HostTransform().Position().y) - kBarStartBelowSpawn;
    // Passing startY as the fallback makes the length 0 when there is no last chunk or it has no
    // door.
    const float endY = DoorY(currentLevel.LastChunk(), startY);
    levelLength = endY - startY;

    const engine::UiRect* barRect = bar ? bar->Host().Get<engine::UiRect>() : nullptr;
    const float w = barRect ? barRect->LocalRect().width : 0;

    const std::size_t n = currentLevel.chunks.size();
    doorsUIPercent.assign(n, 0);
    doorsKillCount.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const LevelChunk* chunk = currentLevel.chunks[i].Get();
        // A level whose last door is at (or below) the bar's start has no
        // length to divide by: every marker then sits at the bar's start.
        doorsUIPercent[i] =
                levelLength != 0 ? (DoorY(chunk, startY) - startY) / levelLength * maxProgressBarFillAmount : 0;
        const Door* door = chunk ? chunk->exitDoor.Get() : nullptr;
        // A chunk without a door adds nothing, so its total repeats the one before. The totals are
        // cumulative because the kill handler compares them with the kill count of the whole
        // level.
        doorsKillCount[i] = (door ? door->neededKillCount : 0) + (i > 0 ? doorsKillCount[i - 1] : 0);
    }

    // Stopped before the reset, since a fill still running from the last level would write over
    // the zero.
    fillTween.Kill();
    fillTarget = 0;
    if (bar) bar->FillAmount(0);

    const engine::UiRect* marker = doorMarkerTemplate.Get();
    // The lists are complete by now, so a missing marker template costs just the marker objects:
    // kills still move the bar.
    if (!bar || !marker) return;
    for (std::size_t i = 0; i < n; ++i) {
        // The fraction becomes an offset in the bar's own width: 0.45 on a bar 400 wide is 180.
        if (engine::UiRect* copy = engine::World::Current().Spawn(*marker, &bar->Host()))
            copy->AnchoredPosition(engine::Vector2(w * doorsUIPercent[i], 0));
    }
}

// Finds the door being worked towards and interpolates between the previous marker and its own.
// With totals 3 and 8 at fractions 0.45 and 0.9, the fifth kill is 2 of the 5 kills in the second
// stretch, so t is 0.4 and the fill 0.45 + 0.45 * 0.4 = 0.63.
void UIManager::GameController_OnEnemyKilled() {
    GameController* game = GameController::Instance();
    engine::Image* bar = levelProgressBar.Get();
    if (!game || !bar) return;
    const int k = game->killCount;
    // The first total not below k is the current door, so a kill that completes a door still
    // counts towards it and lands on its marker. Past the last total, or with no chunks, the bar
    // stays where it is.
    const auto found = std::find_if(doorsKillCount.begin(), doorsKillCount.end(), [k](int need) { return k <= need; });
    if (found == doorsKillCount.end()) return;
    const std::size_t i = static_cast<std::size_t>(found - doorsKillCount.begin());
    const int lowKills = i > 0 ? doorsKillCount[i - 1] : 0;
    const float lowFill = i > 0 ? doorsUIPercent[i - 1] : 0;
    const int span = doorsKillCount[i] - lowKills;
    // The zero check guards the division when the first door needs no kills.
    const float t = span != 0 ? std::clamp(static_cast<float>(k - lowKills) / static_cast<float>(span), 0.0f, 1.0f) : 0;
    const float fill = lowFill + (doorsUIPercent[i] - lowFill) * t;

    // The old fill is stopped so that two tweens never drive the bar at once. Quick kills each
    // replace the target.
    fillTween.Kill();
    fillTarget = fill;
    fillTween = engine::UiTweens::FillAmount(*bar, fill, kFillDuration);
}

// Plays on every level start; whether the hint's object is active at all was settled by Init.
void UIManager::GameController_OnLevelStarted() {
    if (auto* onboarding = onboardingHide.Get()) onboarding->Play(true, true);
}

// Divides the maximum back out: a target of 0.63 with a maximum of 0.9 is 0.7 of the way. A
// maximum of 0 or less yields 0 instead of a division.
float UIManager::Progress() const {
    return maxProgressBarFillAmount > 0 ? std::clamp(fillTarget / maxProgressBarFillAmount, 0.0f, 1.0f) : 0;
}

void UIManager::DisplayWinScreen() {
    // Without a game controller the figures keep their old content, but the screen still plays.
    if (const GameController* game = GameController::Instance()) {
        const LevelResult& r = game->LastResult();
        if (engine::TextLabel* label = winStatsText.Get()) {
            label->Text("Kills " + std::to_string(r.kills) + "\nTime " + SecondsText(r.seconds) + "\nAccuracy " +
                        PercentText(r.accuracy) + "\n" +
                        (r.newBest ? "New best time!" : "Best " + SecondsText(r.bestSeconds)));
        }
        // Both colours are written each time, because an earlier win may have lit more stars. With
        // 2 stars, indexes 0 and 1 are lit.
        for (std::size_t i = 0; i < winStars.size(); ++i)
            if (engine::Image* star = winStars[i].Get())
                star->color = static_cast<int>(i) < r.stars ? starLitColor : starDimColor;
    }
    if (auto* win = winScreenDisplay.Get()) win->Play(true, true);
}

void UIManager::DisplayLoseScreen() {
    if (const GameController* game = GameController::Instance()) {
        // Progress uses the fill's target, so a bar still moving when the player loses does not
        // lower the figure.
        if (engine::TextLabel* label = loseStatsText.Get())
            label->Text("Reached " + PercentText(Progress()) + "\nKills " + std::to_string(game->LastResult().kills));
    }
    if (auto* lose = loseScreenDisplay.Get()) lose->Play(true, true);
}

// Polls the game state, so no pause or end path has to tell the button. SetActive is called just
// when the wanted state differs from the current one.
void UIManager::Update() {
    const GameController* game = GameController::Instance();
    const bool shown = game && game->gameState == GameState::Playing && !game->IsPaused();
    if (engine::SceneObject* button = pauseButton.Get(); button && button->ActiveSelf() != shown)
        button->SetActive(shown);
}

void UIManager::ShowPauseScreen(bool shown) {
    if (engine::SceneObject* screen = pauseScreen.Get()) screen->SetActive(shown);
    // The settings panel opens over the pause screen, so it is closed along with it rather than
    // left open over the game.
    if (!shown)
        if (SettingsPanel* settings = settingsPanel.Get()) settings->Close();
}

void UIManager::PauseClicked() {
    GameAudio::Play(Cue::Button);
    // The pause screen is not touched here; it follows when the game calls ShowPauseScreen.
    if (GameController* game = GameController::Instance()) game->Pause();
}

void UIManager::ResumeClicked() {
    GameAudio::Play(Cue::Button);
    if (GameController* game = GameController::Instance()) game->Resume();
}

void UIManager::RestartClicked() {
    GameAudio::Play(Cue::Button);
    // Resumes first because the cover closes on game time, which a pause could hold still, and the
    // reload waits for that closing.
    if (GameController* game = GameController::Instance()) game->Resume();
    ReloadGame();
}

void UIManager::SettingsClicked() {
    if (SettingsPanel* settings = settingsPanel.Get()) settings->Open();
}

void UIManager::RetryClicked() {
    GameAudio::Play(Cue::Button);
    ReloadGame();
}
// Runs the same steps as retry; which level comes up is the game controller's matter.
void UIManager::NextClicked() {
    GameAudio::Play(Cue::Button);
    ReloadGame();
}

// Needs a UITransition instance, as the reload hangs on its closing callback. The lambdas capture
// nothing and look up their singletons when they run, so they do not depend on this object
// surviving the reload.
void UIManager::ReloadGame() {
    UITransition::TransitionIn([] {
        engine::Tweens::Current().DelayedCall(
                kReloadStepDelay,
                [] {
                    if (GameController* game = GameController::Instance()) game->ReloadGame();
                    // Scheduled even if no game controller was found, so the cover opens again
                    // either way.
                    engine::Tweens::Current().DelayedCall(
                            kReloadStepDelay, [] { UITransition::TransitionOut({}); }, true);
                },
                true);
    });
}

// The bar's private state is left out: PlaceDoorMarkers computes it anew for each level.
TOLM_REFLECT(UIManager, "UIManager") {
    t.Field<&UIManager::onboardingHide>("onboardingHide");
    t.Field<&UIManager::loseScreenDisplay>("loseScreenDisplay");
    t.Field<&UIManager::winScreenDisplay>("winScreenDisplay");
    t.Field<&UIManager::levelProgressBar>("levelProgressBar");
    t.Field<&UIManager::maxProgressBarFillAmount>("maxProgressBarFillAmount");
    t.Field<&UIManager::doorMarkerTemplate>("doorMarkerTemplate");
    t.Field<&UIManager::levelTexts>("levelTexts");
    t.Field<&UIManager::levelIndexTexts>("levelIndexTexts");
    t.Field<&UIManager::nextLevelIndexTexts>("nextLevelIndexTexts");
    t.Field<&UIManager::winStatsText>("winStatsText");
    t.Field<&UIManager::loseStatsText>("loseStatsText");
    t.Field<&UIManager::winStars>("winStars");
    t.Field<&UIManager::starLitColor>("starLitColor");
    t.Field<&UIManager::starDimColor>("starDimColor");
    t.Field<&UIManager::pauseButton>("pauseButton");
    t.Field<&UIManager::pauseScreen>("pauseScreen");
    t.Field<&UIManager::settingsPanel>("settingsPanel");
    t.Field<&UIManager::doorsUIPercent>("doorsUIPercent");
    t.Field<&UIManager::doorsKillCount>("doorsKillCount");
    // The strings are independent of the C++ identifiers: renaming a handler leaves its registered
    // name as it was.
    t.Method("RetryClicked", &UIManager::RetryClicked);
    t.Method("NextClicked", &UIManager::NextClicked);
    t.Method("PauseClicked", &UIManager::PauseClicked);
    t.Method("ResumeClicked", &UIManager::ResumeClicked);
    t.Method("RestartClicked", &UIManager::RestartClicked);
    t.Method("SettingsClicked", &UIManager::SettingsClicked);
}
