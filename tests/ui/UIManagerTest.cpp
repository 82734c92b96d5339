// The HUD: labels and onboarding per level, door markers along the
// progress bar, the bar's fill per kill, and the end screens' reload
// sequence behind the screen transition.

#include "ui/UIManager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/UiEvents.h"
#include "game/GameController.h"
#include "level/Door.h"
#include "level/LevelChunk.h"
#include "level/TolmLevel.h"
#include "tests/support/UiFixture.h"
#include "tools/tweens/TransformTweens.h"
#include "ui/UITransition.h"

namespace {

using engine::SceneObject;
using engine::Vector2;

// Builds a small HUD around a real game controller. Tests make a level with MakeLevel, hand it to
// UIManager::Init, then raise game events or kills and read the bar, markers and labels. The
// controller, the HUD parts and the manager are shared through the members set in the constructor.
class UIManagerTest : public ui_test::UiFixture {
protected:
    UIManagerTest() {
        game = Make("Game").Add<GameController>();
        engine::Canvas& canvas = MakeCanvas();
        canvasObject = &canvas.Host();
        // The width of 400 matters: a marker's expected x is 400 times its door's fraction of the
        // bar.
        bar = &MakeImage(canvas.Host(), {270, 900}, {400, 20}, engine::Color::white, "Bar");
        marker = &MakeRect(canvas.Host(), {0, 0}, {10, 30}, {0, 0}, "Marker");
        ui = canvas.Host().Add<UIManager>();
        ui->levelProgressBar = bar;
        ui->doorMarkerTemplate = marker;
        auto* hint = Make("Onboarding", &canvas.Host()).Add<PellkinTools::TweenAnimations::ScaleTween>();
        hint->endScale = {2, 2, 2};
        ui->onboardingHide = hint;
        // The order fixes the indices used later: labels[0] is the title, labels[1] the level
        // number and labels[2] the next level's number.
        for (const char* name : {"Title", "Index", "Next"}) {
            labels.push_back(
                    MakeRect(canvas.Host(), {100, 100}, {100, 30}, {0, 0}, name).Host().Add<engine::TextLabel>());
        }
        ui->levelTexts = {labels[0]};
        ui->levelIndexTexts = {labels[1]};
        ui->nextLevelIndexTexts = {labels[2]};
        Frames(1);  // the controller's first frame (it finds no level manager, so it loads nothing)
    }

    // A level with the spawn at height 5 (so the bar starts at 0) and one
    // chunk per (door height, kills needed).
    TolmLevel& MakeLevel(const std::vector<std::pair<float, int>>& doors) {
        SceneObject& root = Make("Level");
        auto* level = root.Add<TolmLevel>();
        SceneObject& spawn = Make("Spawn", &root);
        spawn.GetTransform().Position({0, 5, 0.5f});
        level->playerSpawn = &spawn.GetTransform();
        // Chunks are added in the order given, and the kill counts are summed in that order, so
        // the doors should be listed from the lowest up.
        for (const auto& [height, kills] : doors) {
            SceneObject& chunkObject = Make("Chunk", &root);
            SceneObject& doorObject = Make("Door", &chunkObject);
            doorObject.GetTransform().Position({0, height, 0.5f});
            auto* door = doorObject.Add<Door>();
            door->neededKillCount = kills;
            auto* chunk = chunkObject.Add<LevelChunk>();
            chunk->exitDoor = door;
            level->chunks.push_back(chunk);
        }
        return *level;
    }

    // The markers standing under the bar (not those being destroyed), left to right.
    std::vector<float> MarkerXs() {
        std::vector<float> xs;
        // The template marker hangs under the canvas, not the bar, so it isn't counted. Markers
        // from an earlier Init may still be children while they wait to be destroyed, hence the
        // filter. The values come in child order, unsorted.
        for (engine::Transform* child : bar->HostTransform().Children())
            if (!child->Host().DestroyPending())
                xs.push_back(child->Host().Get<engine::UiRect>()->AnchoredPosition().x);
        return xs;
    }
    // Takes a total, not a number of further kills: going from 5 to 10 makes five kills, and a
    // total already reached makes none.
    void KillUntil(int count) {
        while (game->killCount < count) game->EnemyKilled(nullptr);
    }

    GameController* game = nullptr;
    SceneObject* canvasObject = nullptr;
    engine::Image* bar = nullptr;
    engine::UiRect* marker = nullptr;
    UIManager* ui = nullptr;
    std::vector<engine::TextLabel*> labels;
};

TEST_F(UIManagerTest, TheBarReachesEachDoorsMarkerWhenThatDoorsKillsAreDone) {
    TolmLevel& level = MakeLevel({{10, 10}, {20, 5}, {30, 5}});
    ui->Init(3, &level);
    // Each door's own count is added to those before it: 10, 10 + 5, 10 + 5 + 5.
    EXPECT_EQ(ui->doorsKillCount, (std::vector<int>{10, 15, 20}));
    ASSERT_EQ(ui->doorsUIPercent.size(), 3u);
    const float fractions[] = {0.3f, 0.6f, 0.9f};
    const std::vector<float> xs = MarkerXs();
    ASSERT_EQ(xs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ui->doorsUIPercent[i], fractions[i], 1e-5f);
        // On the 400-wide bar the markers stand at 120, 240 and 360.
        EXPECT_NEAR(xs[i], 400 * fractions[i], 1e-3f);
    }
    EXPECT_EQ(bar->FillAmount(), 0);

    struct Step {
        int kills;
        float fill;
    };
    // Between two markers the fill grows evenly with the kills. Five of the first ten give half of
    // 0.3; at 12, two of the next five are done, so 0.3 + 2/5 × 0.3 = 0.42. Kills beyond the last
    // door leave it at 0.9.
    for (const Step s : {Step{5, 0.15f}, Step{10, 0.3f}, Step{12, 0.42f}, Step{20, 0.9f}, Step{21, 0.9f}}) {
        SCOPED_TRACE(s.kills);
        KillUntil(s.kills);
        Seconds(0.4);  // the fill's tween runs on game time, which a kill's hit-stop slows
        EXPECT_NEAR(bar->FillAmount(), s.fill, 1e-4f);
    }
}

TEST_F(UIManagerTest, EachInitReplacesTheMarkersAndShowsTheLevelNumbers) {
    struct Case {
        int level;
        bool onboarding;
        const char* title;
        const char* index;
        const char* next;
    };
    for (const Case c : {Case{1, true, "Level 1", "1", "2"}, Case{2, false, "Level 2", "2", "3"},
                         Case{10, false, "Level 10", "10", "11"}}) {
        SCOPED_TRACE(c.level);
        ui->Init(c.level, &MakeLevel({{10, 1}, {20, 1}}));
        Frames(1);
        EXPECT_EQ(MarkerXs().size(), 2u) << "markers never accumulate";
        EXPECT_EQ(ui->onboardingHide->Host().ActiveSelf(), c.onboarding);
        EXPECT_EQ(labels[0]->Text(), c.title);
        EXPECT_EQ(labels[1]->Text(), c.index);
        EXPECT_EQ(labels[2]->Text(), c.next);
    }
}

TEST_F(UIManagerTest, StartingPlayHidesTheOnboarding) {
    ui->Init(1, &MakeLevel({{10, 1}}));
    GameController::OnLevelStarted.Raise();
    // Only the start of the hide animation is checked here; the hint itself is still visible at
    // this point.
    EXPECT_TRUE(ui->onboardingHide->activeTween.IsActive());
}

// A reload of level 1 shows the hint as authored, whether its hide
// animation ran to the end or is still running.
TEST_F(UIManagerTest, ReloadingTheFirstLevelShowsTheHiddenHintAgain) {
    // Valid because the constructor stored a ScaleTween in this field; the cast gives access to
    // its scales.
    auto& hint = static_cast<PellkinTools::TweenAnimations::ScaleTween&>(*ui->onboardingHide);
    hint.startScale = {1, 1, 1};
    for (const double hiddenFor : {1.1, 0.5}) {
        SCOPED_TRACE(hiddenFor);
        ui->Init(1, &MakeLevel({{10, 1}}));
        GameController::OnLevelStarted.Raise();
        Seconds(hiddenFor);
        ui->Init(1, &MakeLevel({{10, 1}}));
        // Long enough for a hide animation left running by the reload to finish and hide the hint
        // again, which the checks below would then catch.
        Seconds(1);
        EXPECT_TRUE(hint.Host().ActiveSelf());
        EXPECT_EQ(hint.HostTransform().LocalScale(), hint.startScale);
    }
}

TEST_F(UIManagerTest, BothEndScreenButtonsCloseTheTransitionReloadBehindItThenOpenIt) {
    // A full-screen cover with a hole, as the scene has it.
    engine::Image& cover = MakeImage(*canvasObject, {270, 480}, {540, 960}, engine::Color::black, "Cover");
    cover.raycastTarget = false;
    engine::UiRect& hole = MakeRect(cover.Host(), {0, 0}, {50, 50}, {0.5f, 0.5f}, "Hole");
    hole.Host().Add<engine::HoleMask>();
    auto* transition = cover.Host().Add<UITransition>();
    transition->inDuration = 0.5f;
    transition->outDuration = 0.5f;
    // The corner lies well outside the hole, so the answer depends on whether the cover takes
    // raycasts and not on how far the hole has closed.
    const auto blocked = [&] { return engine::UiEventSystem::Of(World()).Raycast({20, 20}) == &cover.Host(); };
    const auto holeScale = [&] { return hole.HostTransform().LocalScale().x; };

    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "next");
        game->level.Value(4);
        game->killCount = 7;  // ReloadGame sets it back to 0
        // A state other than None, so that the reset done by the reload can be seen.
        game->gameState = GameState::Victory;
        if (retry)
            ui->RetryClicked();
        else
            ui->NextClicked();
        // Asked before a frame has run, so the click itself has to block input; otherwise a second
        // click could get in.
        EXPECT_TRUE(blocked()) << "input is blocked from the start of the closing";
        Seconds(0.45);
        EXPECT_EQ(game->killCount, 7) << "not reloaded before the screen is covered";
        Seconds(0.15);  // closed at 0.5 s, reload at 0.6 s
        EXPECT_EQ(game->killCount, 0);
        EXPECT_EQ(game->gameState, GameState::None);
        EXPECT_EQ(holeScale(), 0) << "the transition waits another 0.1 s";
        // Now 0.8 s after the click: opening began at 0.7 s and ends at 1.2 s, so the hole is
        // partly open. The next wait goes to 1.3 s, past the end.
        Seconds(0.2);
        EXPECT_GT(holeScale(), 0) << "opening";
        EXPECT_TRUE(blocked());
        Seconds(0.5);
        EXPECT_NEAR(holeScale(), transition->maxScale, 1e-4f);
        EXPECT_FALSE(blocked()) << "input is free once the transition has opened";
        EXPECT_EQ(game->level.Value(), 4) << "the buttons never change the level number";
    }
}

}  // namespace
