#pragma once
// UIManager: the HUD and the end screens.
//
// After every level load Init writes the level number into the labels,
// shows the onboarding on level 1 only, and places one marker per chunk door
// along the progress bar at the door's relative height (scaled so the last
// door sits at maxProgressBarFillAmount). Each counted kill then moves the
// bar so that it reaches a door's marker exactly when that door's kills are
// done; the player's height plays no part after the markers are placed.
// The retry and next buttons run the reload sequence: the transition
// closes, 0.1 s later the game reloads the stored level, 0.1 s after that
// the transition opens (all on unscaled time).
//
// The win screen shows the play-through's kills, time, accuracy and the
// level's best time (GameController::LastResult) with its stars lit; the
// lose screen how far the bar got towards the last door and the kills. The
// pause button (shown while playing) pauses the game; the pause screen's
// buttons resume, restart through the reload sequence, or open the
// settings panel over it.
//
// A singleton with the default settings; its creation step runs the base's
// first. Main thread only.

#include <vector>

#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"
#include "tools/core/Singleton.h"
#include "tools/tweens/TweenAnimation.h"

class TolmLevel;
class SettingsPanel;

class UIManager : public PellkinTools::Core::DesignPatterns::Singleton<UIManager> {
    TOLM_CLASS(UIManager, PellkinTools::Core::DesignPatterns::Singleton<UIManager>)
public:
    // Hides the onboarding hint; its object is the hint.
    engine::Ref<PellkinTools::TweenAnimations::TweenAnimation> onboardingHide;
    engine::Ref<PellkinTools::TweenAnimations::TweenAnimation> loseScreenDisplay;
    engine::Ref<PellkinTools::TweenAnimations::TweenAnimation> winScreenDisplay;
    // The bar (fill amount 0..1); the door markers are its children.
    engine::Ref<engine::Image> levelProgressBar;
    // The bar fraction that stands for the last door, in [0, 1].
    float maxProgressBarFillAmount = 0.9f;
    engine::Ref<engine::UiRect> doorMarkerTemplate;
    // Receive "Level " + the level number.
    std::vector<engine::Ref<engine::TextLabel>> levelTexts;
    // Receive the level number.
    std::vector<engine::Ref<engine::TextLabel>> levelIndexTexts;
    // Receive the number of the level a victory leads to (the level number
    // + 1, GameController::NextLevel).
    std::vector<engine::Ref<engine::TextLabel>> nextLevelIndexTexts;

    // The end screens' figures (multi-line labels).
    engine::Ref<engine::TextLabel> winStatsText;
    engine::Ref<engine::TextLabel> loseStatsText;
    // The win screen's stars, first to third: lit ones take starLitColor.
    std::vector<engine::Ref<engine::Image>> winStars;
    engine::Color starLitColor{1, 0.78f, 0.24f, 1};
    engine::Color starDimColor{0.23f, 0.25f, 0.36f, 1};
    // Shown while playing and not paused; pauses the game.
    engine::Ref<engine::SceneObject> pauseButton;
    // Shown while paused.
    engine::Ref<engine::SceneObject> pauseScreen;
    // Opened over the pause screen by its settings button.
    engine::Ref<SettingsPanel> settingsPanel;

    // Bar fraction of each chunk door's marker, in chunk order.
    std::vector<float> doorsUIPercent;
    // Cumulative kills needed up to and including each chunk's door.
    std::vector<int> doorsKillCount;

    // Rebuilds the HUD for a loaded level (1-based number): end screens to
    // their hidden start, onboarding (on level 1 back at its shown start,
    // its hide animation stopped), labels, door markers, empty bar.
    // Linear in the chunks and labels.
    void Init(int level, TolmLevel* currentLevel);
    // Fill the win / lose screen's figures from the game's last result and
    // play its show animation.
    void DisplayWinScreen();
    void DisplayLoseScreen();
    // Shows or hides the pause screen (the game controller's Pause and
    // Resume call it).
    void ShowPauseScreen(bool shown);
    // How far the bar is towards the last door's marker, 0..1 (the target
    // of a fill still running).
    float Progress() const;
    // The pause button and the pause screen's buttons.
    void PauseClicked();
    void ResumeClicked();
    void RestartClicked();
    void SettingsClicked();
    // The end screens' buttons: both run the reload sequence.
    void RetryClicked();
    void NextClicked();

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

private:
    // World height where the bar starts, and from there to the last door.
    float startY = 0;
    float levelLength = 0;
    engine::TweenHandle fillTween;
    float fillTarget = 0;

    void PlaceDoorMarkers(TolmLevel& currentLevel);
    void GameController_OnLevelStarted();
    void GameController_OnEnemyKilled();
    void ReloadGame();
};
