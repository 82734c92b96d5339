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

    // Bar fraction of each chunk door's marker, in chunk order.
    std::vector<float> doorsUIPercent;
    // Cumulative kills needed up to and including each chunk's door.
    std::vector<int> doorsKillCount;

    // Rebuilds the HUD for a loaded level (1-based number): end screens to
    // their hidden start, onboarding (on level 1 back at its shown start,
    // its hide animation stopped), labels, door markers, empty bar.
    // Linear in the chunks and labels.
    void Init(int level, TolmLevel* currentLevel);
    // Play the win / lose screen's show animation.
    void DisplayWinScreen();
    void DisplayLoseScreen();
    // The end screens' buttons: both run the reload sequence.
    void RetryClicked();
    void NextClicked();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // World height where the bar starts, and from there to the last door.
    float startY = 0;
    float levelLength = 0;
    engine::TweenHandle fillTween;

    void PlaceDoorMarkers(TolmLevel& currentLevel);
    void GameController_OnLevelStarted();
    void GameController_OnEnemyKilled();
    void ReloadGame();
};
