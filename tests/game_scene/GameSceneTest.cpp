// The shipped game, headless, through the real content: the main scene, its
// first level, pressing to start, climbing by recoil, winning, the stored
// level number, the reload through the end screen's button, and the tweak
// console with the hand it switches on.

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/content/Resources.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/math/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/services/EventFile.h"
#include "engine/services/Haptics.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "game/GameBoot.h"
#include "game/GameController.h"
#include "level/Door.h"
#include "level/EnemyController.h"
#include "level/EnemySpawner.h"
#include "level/LevelChunk.h"
#include "level/TolmLevel.h"
#include "player/BlobShadow.h"
#include "player/FollowPlayerX.h"
#include "player/PlayerController.h"
#include "player/ScrollMaterial.h"
#include "player/SetLossyScale.h"
#include "tests/support/UiFixture.h"
#include "tools/console/Agents.h"
#include "tools/console/Command.h"
#include "tools/console/NimbelGUI.h"
#include "tools/levels/LevelManager.h"
#include "tools/persistence/SingleProperties.h"
#include "ui/NiceToggle.h"
#include "ui/SizeAnimation.h"
#include "ui/UAHand.h"
#include "ui/UIManager.h"

namespace {

using engine::InputEvent;
using engine::InputEventType;
using engine::Vector2;
using PellkinTools::Nimbel::NimbelGUI;

// Tagged values of the kinds the game's own tuning does not have: a switch
// and a whole number with a range.
class Switchboard : public engine::Component {
    TOLM_CLASS(Switchboard, engine::Component)
public:
    bool lit = false;
    int notches = 0;
};
TOLM_REFLECT(Switchboard, "test.game_scene.Switchboard") {
    t.Field<&Switchboard::lit>("lit").Tag(PellkinTools::Nimbel::Command::Make(""));
    t.Field<&Switchboard::notches>("notches").Tag(PellkinTools::Nimbel::Command::Make(0, 20));
}

class GameSceneTest : public ui_test::UiFixture {
protected:
    GameSceneTest() {
        engine::LogCapture quiet;  // the publisher layer's start-up chatter
        m_scene = &GameBoot::Boot(World(), TOLM_SOURCE_DIR "/content");
    }
    ~GameSceneTest() override { engine::Time::TimeScale(1); }

    GameController& Game() { return *World().FindFirst<GameController>(); }
    PlayerController& Player() { return *Game().player; }
    // An object of the main scene by its path from a root ("HUD/TopBar").
    // The singletons' objects live in the keep-alive scene.
    engine::SceneObject& Find(const std::string& path) {
        const std::string rootName = path.substr(0, path.find('/'));
        engine::SceneObject* found = nullptr;
        std::vector<engine::SceneObject*> roots = m_scene->Roots();
        roots.push_back(&World().FindFirst<UIManager>()->Host());
        for (engine::SceneObject* root : roots) {
            if (root->Name() != rootName) continue;
            if (rootName.size() == path.size()) {
                found = root;
            } else if (engine::Transform* t = root->GetTransform().Find(path.substr(rootName.size() + 1))) {
                found = &t->Host();
            }
        }
        EXPECT_NE(found, nullptr) << path;
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    std::string Text(const std::string& path) { return Find(path).Get<engine::TextLabel>()->text; }

    void Down(Vector2 at) { At(engine::Time::FrameCount() + 1, InputEvent::Mouse(InputEventType::MouseDown, at)); }
    void Up(Vector2 at) { At(engine::Time::FrameCount() + 1, InputEvent::Mouse(InputEventType::MouseUp, at)); }
    void Press(Vector2 at) {
        Down(at);
        Frames(1);
        Up(at);
        Frames(1);
    }
    // The middle of a UI element on the screen, where a finger presses it.
    Vector2 CentreOf(const std::string& path) { return Find(path).Get<engine::UiRect>()->ScreenRect().center(); }
    // The shots fired so far (each plays a light haptic).
    int Shots() {
        int n = 0;
        for (const auto& r : engine::services::Haptics::Current().Requests())
            n += r.kind == engine::services::HapticKind::LightImpact;
        return n;
    }
    // The screen point straight below the player's shoulder: holding it
    // fires downwards, so the recoil lifts the body.
    Vector2 BelowPlayer() {
        const engine::Vector3 s = engine::Camera::Main()->WorldToScreen(Player().upperArm->Position());
        return {s.x, 40};
    }
    std::vector<std::string> Progression() {
        std::vector<std::string> out;
        for (const auto& e : engine::services::ReadEventFile(DataDir() / "analytics" / "events.jsonl").events)
            if (e.value("event", "") == "progression")
                out.push_back(e.value("status", "") + " " + e.value("level", ""));
        return out;
    }

    NimbelGUI* Console() { return World().FindFirst<NimbelGUI>(); }
    void PressKey(engine::Key key) {
        At(engine::Time::FrameCount() + 1, InputEvent::KeyEvent(InputEventType::KeyDown, key));
        At(engine::Time::FrameCount() + 2, InputEvent::KeyEvent(InputEventType::KeyUp, key));
        Frames(3);
    }
    void TapThreeFingers() {
        const std::int64_t f = engine::Time::FrameCount();
        for (int finger = 0; finger < 3; ++finger) {
            const Vector2 at{150.0f + 120 * finger, 500};
            At(f + 1, InputEvent::Touch(InputEventType::TouchDown, finger, at));
            At(f + 4, InputEvent::Touch(InputEventType::TouchUp, finger, at));
        }
        Frames(5);
    }
    // The console's agent for a field (or method) of a component; nullptr
    // when its page shows none.
    template <class T>
    T* AgentFor(const engine::Component& component, std::string_view field) {
        for (const auto& m : Console()->minions)
            if (m.Get() && m->mono.Get() == &component)
                for (const auto& a : m->agents)
                    if (a.Get() && a->field == field) return dynamic_cast<T*>(a.Get());
        return nullptr;
    }
    void Click(const engine::UiRect& rect) {
        const engine::Rect r = rect.ScreenRect();
        const Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        Press(at);
    }

    engine::Scene* m_scene = nullptr;
};

TEST_F(GameSceneTest, FirstLaunchLoadsTheFirstLevelWithTheOnboardingHint) {
    EXPECT_EQ(m_scene->Name(), "Main");
    EXPECT_EQ(m_scene->BuildIndex(), 0);
    Frames(2);
    auto* manager = PellkinTools::LevelManager::LevelManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->ActiveLevelData(), nullptr);
    EXPECT_EQ(manager->ActiveLevelData()->Id(), "Level01");
    EXPECT_EQ(Game().gameState, GameState::Home);
    EXPECT_EQ(Game().level.Value(), 1);
    EXPECT_EQ(Text("HUD/TopBar/LevelLabel"), "Level 1");
    EXPECT_EQ(Text("HUD/TopBar/Progress/Current/Text"), "1");
    EXPECT_EQ(Text("HUD/TopBar/Progress/Next/Text"), "2");
    EXPECT_TRUE(Find("HUD/Onboarding").ActiveInHierarchy());
    // One marker per door on the bar; the player hangs still at the spawn.
    EXPECT_EQ(Find("HUD/TopBar/Progress/Fill").GetTransform().Children().size(), 1u);
    EXPECT_TRUE(Player().mainBody->isKinematic);
}

TEST_F(GameSceneTest, APressOnTheHudDoesNotStartPlayTheNextOneElsewhereDoes) {
    Frames(2);
    Press({270, 960 - 108});  // on the progress bar
    EXPECT_EQ(Game().gameState, GameState::Home);
    Press({270, 300});
    EXPECT_EQ(Game().gameState, GameState::Playing);
    EXPECT_FALSE(Player().mainBody->isKinematic);
    EXPECT_EQ(Progression(), std::vector<std::string>{"Start Level_0001"});
}

TEST_F(GameSceneTest, F3ShowsAndHidesTheFrameTimeDisplay) {
    Frames(2);
    ASSERT_FALSE(Find("FPS").ActiveSelf());
    for (bool shown : {true, false}) {
        At(engine::Time::FrameCount() + 1, InputEvent::KeyEvent(InputEventType::KeyDown, engine::Key::F3));
        At(engine::Time::FrameCount() + 2, InputEvent::KeyEvent(InputEventType::KeyUp, engine::Key::F3));
        Frames(2);
        EXPECT_EQ(Find("FPS").ActiveSelf(), shown);
    }
}

// Level 1 played the short way: hold fire downwards to climb, and count the
// enemies that come out as the player's shots would (a counted kill each),
// until the opened door lets the player through to the top.
TEST_F(GameSceneTest, ClimbingThroughTheLastDoorWinsAndStoresTheNextLevel) {
    Frames(2);
    Down(BelowPlayer());
    Frames(1);
    ASSERT_EQ(Game().gameState, GameState::Playing);
    Door& door = *Game().CurrentLevel()->LastChunk()->exitDoor;
    int kills = 0;
    for (int frame = 0; frame < 60 * 40 && Game().gameState == GameState::Playing; ++frame) {
        for (EnemyController* enemy : World().FindAll<EnemyController>()) {
            if (enemy->state != EnemyState::Alive) continue;
            enemy->Killed({0, -1}, true);
            ++kills;
        }
        At(engine::Time::FrameCount() + 1, InputEvent::Mouse(InputEventType::MouseMove, BelowPlayer()));
        Frames(1);
    }
    ASSERT_EQ(Game().gameState, GameState::Victory) << "kills " << kills << ", door needs " << door.neededKillCount
                                                    << ", player at " << Player().mainBody->Position().y;
    EXPECT_GE(kills, 4);
    EXPECT_EQ(Game().level.Value(), 2);
    EXPECT_EQ(Progression(), (std::vector<std::string>{"Start Level_0001", "Complete Level_0001"}));
    // The player keeps firing after the win, so the success is not the last request.
    bool success = false;
    for (const auto& r : engine::services::Haptics::Current().Requests())
        success = success || r.kind == engine::services::HapticKind::Success;
    EXPECT_TRUE(success);

    // The result: the kills, the play time, the shots, and the level's best
    // time and stars, stored.
    const LevelResult& result = Game().LastResult();
    EXPECT_EQ(result.level, 1);
    EXPECT_EQ(result.kills, kills);
    EXPECT_GT(result.seconds, 1.0f);
    EXPECT_GT(result.shots, 0);
    EXPECT_GE(result.stars, 1);
    EXPECT_TRUE(result.newBest);
    EXPECT_EQ(PellkinTools::PrefsProperty::Float("bestTime_1", 0).Value(), result.seconds);
    EXPECT_EQ(PellkinTools::PrefsProperty::Int("stars_1", 0).Value(), result.stars);

    Up(BelowPlayer());
    Seconds(1.6);
    EXPECT_GT(Find("HUD/WinScreen").Get<engine::UiGroup>()->alpha, 0.9f);
    EXPECT_EQ(Text("HUD/WinScreen/Stats").rfind("Kills " + std::to_string(kills) + "\nTime ", 0), 0u)
            << Text("HUD/WinScreen/Stats");
    EXPECT_NE(Text("HUD/WinScreen/Stats").find("New best time!"), std::string::npos);
    for (int star = 1; star <= 3; ++star) {
        const engine::Color lit = Find("HUD").Get<UIManager>()->starLitColor;
        EXPECT_EQ(Find("HUD/WinScreen/Stars/Star" + std::to_string(star)).Get<engine::Image>()->color == lit,
                  star <= result.stars);
    }
    Find("HUD/WinScreen/NextButton").Get<engine::Button>()->Click();
    Seconds(1.5);
    EXPECT_EQ(PellkinTools::LevelManager::LevelManager::Instance()->ActiveLevelData()->Id(), "Level02");
    EXPECT_EQ(Game().gameState, GameState::Home);
    EXPECT_EQ(Text("HUD/TopBar/LevelLabel"), "Level 2");
    EXPECT_FALSE(Find("HUD/Onboarding").ActiveInHierarchy());
    EXPECT_LT(Find("HUD/WinScreen").Get<engine::UiGroup>()->alpha, 0.01f);
}

// Enemies fly in the plane z = 0.5 and every touch nudges the ragdoll
// towards the camera; the glass in front of the shaft keeps it from drifting
// out past the front of the walls and the door blockers (they reach z = -1).
TEST_F(GameSceneTest, TheGlassKeepsThePlayerInTheShaft) {
    Frames(2);
    Down(BelowPlayer());
    Frames(1);
    ASSERT_EQ(Game().gameState, GameState::Playing);
    for (int frame = 0; frame < 90; ++frame) {
        Player().mainBody->Velocity({0, 0, -8});
        Frames(1);
    }
    EXPECT_GT(Player().mainBody->Position().z, -1.0f);
}

// Ten hits a second apart kill the player (the spawners are off, so that no
// enemy's hit falls between them); the lose screen's retry runs the
// transition (which blocks presses while it covers the screen) and loads the
// same level again.
TEST_F(GameSceneTest, DyingKeepsTheLevelAndRetryReloadsItThroughTheTransition) {
    Frames(2);
    for (EnemySpawner* spawner : World().FindAll<EnemySpawner>()) spawner->Enabled(false);
    Press({270, 300});
    ASSERT_EQ(Game().gameState, GameState::Playing);
    Seconds(1.05);  // past the invulnerability counted from game time 0
    for (int hit = 0; hit < 10; ++hit) {
        Player().GetHit(10, {1, 0, 0});
        Seconds(1.05);
    }
    ASSERT_EQ(Game().gameState, GameState::Defeat);
    EXPECT_EQ(Player().state, PlayerState::Dead);
    EXPECT_EQ(Game().level.Value(), 1);
    EXPECT_EQ(Progression(), (std::vector<std::string>{"Start Level_0001", "Fail Level_0001"}));
    Seconds(0.5);
    EXPECT_GT(Find("HUD/LoseScreen").Get<engine::UiGroup>()->alpha, 0.9f);
    EXPECT_EQ(Text("HUD/LoseScreen/Stats"), "Reached 0%\nKills 0");
    EXPECT_EQ(Game().LastResult().stars, 0);
    EXPECT_EQ(PellkinTools::PrefsProperty::Float("bestTime_1", 0).Value(), 0) << "a defeat sets no best time";

    Find("HUD/LoseScreen/RetryButton").Get<engine::Button>()->Click();
    Seconds(0.3);
    EXPECT_TRUE(Find("Transition/Cover").Get<engine::Image>()->raycastTarget);
    Seconds(1.5);
    EXPECT_FALSE(Find("Transition/Cover").Get<engine::Image>()->raycastTarget);
    EXPECT_EQ(PellkinTools::LevelManager::LevelManager::Instance()->ActiveLevelData()->Id(), "Level01");
    EXPECT_EQ(Game().gameState, GameState::Home);
    EXPECT_EQ(Player().state, PlayerState::Alive);
    EXPECT_EQ(Player().health.Value(), 100);
}

// One star for every victory, one for the par time (parSecondsPerKill for
// each kill the doors need) and one for little damage; both limits count.
TEST(LevelStars, TimeAndDamageEachEarnAStar) {
    struct Case {
        float seconds, par;
        int damage, limit, stars;
    };
    const Case cases[] = {
            {10, 20, 0, 30, 3}, {20, 20, 30, 30, 3}, {21, 20, 30, 30, 2}, {10, 20, 31, 30, 2}, {40, 20, 90, 30, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(GameController::Stars(c.seconds, c.par, c.damage, c.limit), c.stars)
                << c.seconds << " s of " << c.par << ", damage " << c.damage;
}

// The pause button stops game time and Resume puts back exactly the scale it
// found (here a slow motion); Escape and the window losing the focus pause
// too, the pause screen opens the settings panel over itself, and Restart
// reloads the level on the time scale that was there.
TEST_F(GameSceneTest, PauseStopsGameTimeAndResumesItExactly) {
    Frames(2);
    EXPECT_FALSE(Find("HUD/PauseButton").ActiveInHierarchy()) << "not before play";
    Press({270, 300});
    ASSERT_EQ(Game().gameState, GameState::Playing);
    Frames(1);
    ASSERT_TRUE(Find("HUD/PauseButton").ActiveInHierarchy());
    engine::Time::TimeScale(0.25f);
    Frames(5);

    Press(CentreOf("HUD/PauseButton"));
    ASSERT_TRUE(Game().IsPaused());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(Find("HUD/PauseScreen").ActiveInHierarchy());
    const float gameTime = engine::Time::GameTime();
    const engine::Vector3 body = Player().mainBody->Position();
    const int shots = Shots();
    Down(CentreOf("HUD/PauseScreen/Title"));  // a press on the pause screen is no shot
    Seconds(1);
    Up(CentreOf("HUD/PauseScreen/Title"));
    Frames(1);
    EXPECT_EQ(engine::Time::GameTime(), gameTime);
    EXPECT_EQ(Player().mainBody->Position(), body);
    EXPECT_EQ(Shots(), shots);
    EXPECT_FALSE(Find("HUD/PauseButton").ActiveInHierarchy());

    Press(CentreOf("HUD/PauseScreen/SettingsButton"));
    Frames(2);
    EXPECT_TRUE(Find("HUD/Settings/Panel").ActiveInHierarchy()) << "open over the pause screen";
    PressKey(engine::Key::Escape);
    EXPECT_FALSE(Game().IsPaused());
    EXPECT_EQ(engine::Time::TimeScale(), 0.25f);
    EXPECT_FALSE(Find("HUD/PauseScreen").ActiveInHierarchy());
    EXPECT_FALSE(Find("HUD/Settings/Panel").ActiveInHierarchy());
    EXPECT_GT(engine::Time::GameTime(), gameTime);

    InputEvent lost;
    lost.type = InputEventType::FocusLost;
    At(engine::Time::FrameCount() + 1, lost);
    Frames(1);
    ASSERT_TRUE(Game().IsPaused()) << "the window lost the focus";
    Press(CentreOf("HUD/PauseScreen/ResumeButton"));
    EXPECT_FALSE(Game().IsPaused());
    EXPECT_EQ(engine::Time::TimeScale(), 0.25f);

    PressKey(engine::Key::Escape);
    ASSERT_TRUE(Game().IsPaused());
    Press(CentreOf("HUD/PauseScreen/RestartButton"));
    EXPECT_EQ(engine::Time::TimeScale(), 0.25f);
    Seconds(6);  // the transition runs on game time, slowed four times here
    EXPECT_EQ(Game().gameState, GameState::Home);
    EXPECT_FALSE(Find("HUD/PauseScreen").ActiveInHierarchy());
}

// Level 1 retried after a defeat shows the onboarding hint again, as the
// first launch does, although starting play had faded it out.
TEST_F(GameSceneTest, RetryingTheFirstLevelShowsTheOnboardingHintAgain) {
    Frames(2);
    const engine::UiGroup& hint = *Find("HUD/Onboarding").Get<engine::UiGroup>();
    ASSERT_EQ(hint.alpha, 1);
    Press({270, 300});
    Seconds(0.5);
    ASSERT_LT(hint.alpha, 0.01f) << "hidden once play starts";
    Player().Die({1, 0, 0});
    Seconds(1.5);
    ASSERT_GT(Find("HUD/LoseScreen").Get<engine::UiGroup>()->alpha, 0.9f);

    Press(CentreOf("HUD/LoseScreen/RetryButton"));
    Seconds(1.5);
    ASSERT_EQ(Game().gameState, GameState::Home);
    EXPECT_EQ(PellkinTools::LevelManager::LevelManager::Instance()->ActiveLevelData()->Id(), "Level01");
    EXPECT_TRUE(Find("HUD/Onboarding").ActiveInHierarchy());
    EXPECT_EQ(hint.alpha, 1);
}

// A press on the win screen's Next is the button's: it fires no shot behind
// the screen, and it reloads the level once. A second press while the
// transition closes lands inside its still open hole, where the transition
// catches it, so it reaches neither the button nor the game.
TEST_F(GameSceneTest, APressOnNextReloadsOnceAndFiresNoShot) {
    Frames(2);
    Press({270, 300});
    ASSERT_EQ(Game().gameState, GameState::Playing);
    Game().CurrentLevel()->LastChunk()->exitDoor->Close();  // as passing it does
    ASSERT_EQ(Game().gameState, GameState::Victory);
    Seconds(1.6);
    ASSERT_GT(Find("HUD/WinScreen").Get<engine::UiGroup>()->alpha, 0.9f);
    ASSERT_EQ(Player().state, PlayerState::Alive) << "a player that won still fires";

    const Vector2 next = CentreOf("HUD/WinScreen/NextButton");
    const int shots = Shots();
    Down(next);
    Frames(1);
    EXPECT_FALSE(Player().shootLine->Enabled()) << "no shot line behind the screen";
    Up(next);
    Frames(1);
    EXPECT_EQ(Shots(), shots);

    Seconds(0.2);
    ASSERT_TRUE(Find("Transition/Cover/Hole").Get<engine::HoleMask>()->Covers(next)) << "still in the hole";
    Press(next);
    EXPECT_EQ(Shots(), shots);

    // Every level that is current from here until well after the sequence.
    std::set<std::uint64_t> levels;
    for (int frame = 0; frame < 60 * 3; ++frame) {
        if (TolmLevel* level = Game().CurrentLevel()) levels.insert(engine::Ref<TolmLevel>(level).Id());
        Frames(1);
    }
    EXPECT_EQ(levels.size(), 2u) << "the level won, and the one loaded once";
    EXPECT_EQ(PellkinTools::LevelManager::LevelManager::Instance()->ActiveLevelData()->Id(), "Level02");
    EXPECT_EQ(Game().gameState, GameState::Home);
    EXPECT_EQ(Game().level.Value(), 2);
    EXPECT_FALSE(Find("Transition/Cover").Get<engine::Image>()->raycastTarget);
}

// A shot through the shipped layers and mask: an enemy in the open dies and
// counts for the door; one behind a wall (enemies fly through walls, shots
// do not) is untouched.
TEST_F(GameSceneTest, AShotKillsAnEnemyInTheOpenButNotOneBehindAWall) {
    struct Case {
        const char* where;
        float dx;  // from the shoulder, world units
        bool killed;
    };
    const Case cases[] = {{"in the open", 2.5f, true}, {"inside the right wall", 4.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Seconds(0.3);  // the level is in place and the last case's shot has cooled down
        auto* tmpl = engine::Resources::Load<engine::SceneObject>("templates/Enemy");
        ASSERT_NE(tmpl, nullptr);
        const engine::Vector3 shoulder = Player().upperArm->Position();
        const engine::Vector3 at{shoulder.x + c.dx, shoulder.y, 0.5f};
        engine::SceneObject* enemy = engine::Spawn(*tmpl, &Game().CurrentLevel()->Host(), at);
        ASSERT_NE(enemy, nullptr);
        engine::Ref<EnemyController> controller = enemy->Get<EnemyController>();
        const int doorNeeds = Game().CurrentLevel()->LastChunk()->exitDoor->neededKillCount;
        const engine::Vector3 screen = engine::Camera::Main()->WorldToScreen(at);
        Press({screen.x, screen.y});
        // The shot fired and its line ends on the enemy or at the wall's face.
        engine::LineRenderer& line = *Player().shootLine;
        ASSERT_TRUE(line.Enabled());
        EXPECT_LT(line.points.at(1).x, c.killed ? at.x : 3.85f);
        EXPECT_GT(line.points.at(1).x, c.killed ? at.x - 0.5f : 3.7f);
        EXPECT_EQ(controller == nullptr || controller->state == EnemyState::Dead, c.killed);
        EXPECT_EQ(Game().killCount, c.killed ? 1 : 0);
        EXPECT_EQ(Game().CurrentLevel()->LastChunk()->exitDoor->neededKillCount, doorNeeds - (c.killed ? 1 : 0));
        Game().ReloadGame();
    }
}

// Shots run in the play plane. Enemies crowded together where a spawner
// releases them and then shoved along z by a heavy body on the player's
// layer (as the ragdoll shoves them) stay in the plane, so a shot aimed at
// each of them, on screen, kills it.
// A ragdoll knocked towards the viewer stops at the glass, as the player does.
TEST_F(GameSceneTest, TheGlassKeepsDeadEnemiesInTheShaft) {
    Frames(2);
    auto* tmpl = engine::Resources::Load<engine::SceneObject>("templates/Enemy");
    ASSERT_NE(tmpl, nullptr);
    engine::SceneObject& level = Game().CurrentLevel()->Host();
    const engine::Vector3 shoulder = Player().upperArm->Position();
    engine::SceneObject* enemy = engine::Spawn(
            *tmpl, &level, engine::Vector3{shoulder.x + 2, shoulder.y + 3, PlayerController::kPlayPlaneZ});
    ASSERT_NE(enemy, nullptr);
    auto* controller = enemy->Get<EnemyController>();
    controller->Init(&Player());
    Frames(3);
    engine::Ref<engine::Transform> ragdoll = controller->ragdollParent;
    controller->Killed({}, false);
    Frames(1);
    ASSERT_TRUE(ragdoll);
    std::vector<engine::Ref<engine::RigidBody>> bones;
    for (engine::RigidBody* b : ragdoll->Host().GetAllInChildren<engine::RigidBody>()) bones.emplace_back(b);
    ASSERT_GT(bones.size(), 5u);
    for (int frame = 0; frame < 40; ++frame) {
        for (const auto& bone : bones) bone->Velocity({0, bone->Velocity().y, -8});
        Frames(1);
    }
    Frames(60);
    for (const auto& bone : bones) EXPECT_GT(bone->Position().z, -1.3f) << bone->Name();
}

TEST_F(GameSceneTest, ShovedEnemiesStayInThePlayPlaneWhereShotsReachThem) {
    Frames(2);
    auto* tmpl = engine::Resources::Load<engine::SceneObject>("templates/Enemy");
    ASSERT_NE(tmpl, nullptr);
    engine::SceneObject& level = Game().CurrentLevel()->Host();
    const engine::Vector3 shoulder = Player().upperArm->Position();
    const engine::Vector3 at{shoulder.x + 2, shoulder.y + 2, PlayerController::kPlayPlaneZ};
    std::vector<engine::Ref<EnemyController>> enemies;
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject* enemy = engine::Spawn(*tmpl, &level, at);
        ASSERT_NE(enemy, nullptr);
        enemies.emplace_back(enemy->Get<EnemyController>());
        enemies.back()->Init(&Player());
    }
    engine::SceneObject& shover = World().CreateObject("Shover", &level);
    shover.Layer(engine::Layers::FromName("Player").value_or(0));
    shover.GetTransform().Position({at.x, at.y, -0.6f});
    shover.Add<engine::BoxCollider>()->size = {1.5f, 1.5f, 0.5f};
    auto* body = shover.Add<engine::RigidBody>();
    body->mass = 20;
    body->useGravity = false;
    for (int frame = 0; frame < 30; ++frame) {
        body->Velocity({0, 0, 4});
        Frames(1);
    }
    engine::Destroy(&shover);
    Frames(1);

    for (const engine::Ref<EnemyController>& enemy : enemies) {
        ASSERT_TRUE(enemy);
        EXPECT_FLOAT_EQ(enemy->HostTransform().Position().z, PlayerController::kPlayPlaneZ);
    }
    for (const engine::Ref<EnemyController>& enemy : enemies) {
        if (!enemy) continue;  // a shot at another went through this one first
        const engine::Vector3 screen = engine::Camera::Main()->WorldToScreen(enemy->HostTransform().Position());
        ASSERT_GT(screen.y, 0);
        ASSERT_LT(screen.y, 960);
        Press({screen.x, screen.y});
        EXPECT_TRUE(!enemy || enemy->state == EnemyState::Dead);
        Seconds(0.15);  // the gun has cooled down
    }
    EXPECT_EQ(Game().killCount, 3);
}

// The main body's velocity at every physics step, as the player's own step
// leaves it (clamped to the speed limit): made after the player, it is
// stepped after it.
class StepVelocityLog : public engine::Component {
    TOLM_CLASS(StepVelocityLog, engine::Component)
public:
    engine::Ref<engine::RigidBody> body;
    std::vector<engine::Vector3> seen;

protected:
    void PhysicsStep() override {
        if (body) seen.push_back(body->Velocity());
    }
};

// With the shipped tuning the first shot of a press pushes harder than the
// later ones, speed limit and all: each shot fires straight down at the
// ragdoll brought to rest, and the torso's velocity is read as the speed
// clamp of the next physics step leaves it.
TEST_F(GameSceneTest, TheFirstShotOfAPressLiftsHarderThanTheLaterOnes) {
    Frames(2);
    Press({270, 300});  // starts play
    Seconds(1.5);       // back at rest on the ground
    ASSERT_EQ(Game().gameState, GameState::Playing);
    auto* log = World().CreateObject("StepVelocityLog").Add<StepVelocityLog>();
    log->body = Player().mainBody;
    std::vector<engine::RigidBody*> parts = Player().Host().GetAllInChildren<engine::RigidBody>();
    // The upward speed the shot about to fire gives, from rest.
    auto climbOfNextShot = [&] {
        for (engine::RigidBody* part : parts) {
            part->Velocity({});
            part->AngularVelocity({});
        }
        At(engine::Time::FrameCount() + 1, InputEvent::Mouse(InputEventType::MouseMove, BelowPlayer()));
        Frames(1);  // the shot fires in this frame's update, after its physics
        EXPECT_GT(Player().shootCooldown, Player().shootInterval - 0.02f) << "no shot this frame";
        const std::size_t before = log->seen.size();
        while (log->seen.size() == before) Frames(1);
        return log->seen[before].y;
    };

    Down(BelowPlayer());
    const float first = climbOfNextShot();
    std::vector<float> later;
    for (int shot = 0; shot < 3; ++shot) {
        while (Player().shootCooldown > engine::Time::DeltaTime() + 1e-4f) Frames(1);
        later.push_back(climbOfNextShot());
    }
    Up(BelowPlayer());
    Frames(1);

    const engine::Vector2 limit = Player().maxSpeed;
    EXPECT_LE(first, limit.y + 1e-3f);
    for (float climb : later) {
        EXPECT_GT(climb, 1);  // a later shot still lifts
        EXPECT_GT(first, climb * 1.3f) << "first " << first << ", later " << climb;
    }
}

// The scene's followers at work in the shipped game: the player's shadow
// keeps to the floor under the torso, the lamps at the shaft's edges scroll
// their own copies of the lamp material, and the slots on the door leaves
// keep their width while the leaves open.
TEST_F(GameSceneTest, TheFollowersDressTheShippedScene) {
    Frames(2);
    std::vector<FollowPlayerX*> followers = World().FindAll<FollowPlayerX>();
    std::vector<ScrollMaterial*> scrollers = World().FindAll<ScrollMaterial>();
    std::vector<SetLossyScale*> scaled = World().FindAll<SetLossyScale>();
    ASSERT_EQ(followers.size(), 1u);
    ASSERT_EQ(scrollers.size(), 2u);  // the one chunk's two lamps
    ASSERT_EQ(scaled.size(), 2u);     // the one door's two slots
    engine::Transform& shadow = followers[0]->HostTransform();
    ASSERT_EQ(followers[0]->target.Get(), &Player().mainBody->HostTransform());
    const float floorY = shadow.Position().y;
    // The hero's blob on the back wall follows the torso.
    std::vector<BlobShadow*> blobs = World().FindAll<BlobShadow>();
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_EQ(blobs[0]->target.Get(), &Player().mainBody->HostTransform());

    // Fired down and to the left: the body climbs and drifts right.
    Down({0, 40});
    Seconds(1);
    Up({0, 40});
    Frames(1);
    const engine::Vector3 torso = Player().mainBody->HostTransform().Position();
    ASSERT_GT(torso.x, 0.3f);
    EXPECT_FLOAT_EQ(shadow.Position().x, torso.x);
    EXPECT_FLOAT_EQ(shadow.Position().y, floorY);

    for (ScrollMaterial* scroll : scrollers) {
        engine::Renderer& renderer = *scroll->Renderer();
        ASSERT_TRUE(renderer.HasOwnMaterial());
        const engine::Vector2 offset = renderer.DrawnMaterial()->TextureOffset(engine::Material::kBaseMap);
        EXPECT_NEAR(offset.y, scroll->scrollSpeed.y * engine::Time::GameTime(), 0.05f);
        EXPECT_LT(offset.y, -0.2f);
        EXPECT_EQ(renderer.material->TextureOffset(engine::Material::kBaseMap), engine::Vector2());
    }

    Door& door = *Game().CurrentLevel()->LastChunk()->exitDoor;
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        if (open) {
            door.Open(0);
            Frames(2);
        }
        for (SetLossyScale* slot : scaled) {
            const float leafWidth = slot->HostTransform().Parent()->WorldScale().x;
            EXPECT_NEAR(leafWidth, open ? 1 : 5, 1e-4f);
            EXPECT_NEAR(slot->HostTransform().WorldScale().x, slot->targetX, 1e-4f);
        }
    }
}

// The shipped sequence as a player meets it: level 1 is one chunk with one
// spawner; from there the chunks, the kills and the spawners never go down,
// up to five chunks or more; after the twelfth level the tail loops.
TEST_F(GameSceneTest, TheShippedLevelsRiseInLengthKillsAndSpawners) {
    Frames(2);
    struct Shape {
        std::size_t chunks = 0;
        int kills = 0, spawners = 0;
    };
    std::vector<Shape> shapes;
    std::vector<std::string> ids;
    for (int number = 1; number <= 13; ++number) {
        Game().level.Value(number);
        Game().ReloadGame();
        Frames(1);
        TolmLevel& level = *Game().CurrentLevel();
        Shape shape;
        shape.chunks = level.chunks.size();
        for (const auto& chunk : level.chunks) {
            shape.kills += chunk->exitDoor->neededKillCount;
            shape.spawners += static_cast<int>(chunk->EnemySpawners().size());
        }
        shapes.push_back(shape);
        ids.push_back(PellkinTools::LevelManager::LevelManager::Instance()->ActiveLevelData()->Id());
    }
    EXPECT_EQ(shapes[0].chunks, 1u);
    EXPECT_EQ(shapes[0].spawners, 1);
    EXPECT_GE(shapes[11].chunks, 5u);
    for (std::size_t i = 1; i < 12; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_GE(shapes[i].chunks, shapes[i - 1].chunks);
        EXPECT_GT(shapes[i].kills, shapes[i - 1].kills);
        EXPECT_GE(shapes[i].spawners, shapes[i - 1].spawners);
    }
    EXPECT_EQ(ids[11], "Level12");
    EXPECT_EQ(ids[12], "Level05");  // the loop's first level
}

TEST_F(GameSceneTest, TheConsoleIsThereHiddenWithASmallOpenerBesideTheHud) {
    Frames(2);
    NimbelGUI* console = Console();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->Host().GetScene()->IsKeepAlive()) << "it outlives scene loads";
    EXPECT_FALSE(console->shown);
    EXPECT_FALSE(console->header->Host().ActiveInHierarchy());
    EXPECT_FALSE(console->background->Host().ActiveInHierarchy());
    // The opener is all there is of it on screen, and it covers none of the
    // HUD (the end screens' dims, which fill the screen, aside).
    engine::Transform* open = console->HostTransform().Find("Open");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->Host().ActiveInHierarchy());
    const engine::Rect opener = open->Host().Get<engine::UiRect>()->ScreenRect();
    EXPECT_LE(opener.width * opener.height, 64.0f * 32.0f);
    const engine::Rect screen{0, 0, 540, 960};
    int checked = 0;
    for (engine::Graphic* g : World().FindFirst<UIManager>()->Host().GetAllInChildren<engine::Graphic>(true)) {
        const engine::Rect r = g->HostRect()->ScreenRect();
        if (r.width >= screen.width && r.height >= screen.height) continue;
        EXPECT_FALSE(r.Overlaps(opener)) << g->Host().Name() << " under the opener";
        ++checked;
    }
    EXPECT_GT(checked, 10);
    // The hand is on the HUD, switched off and hidden.
    UAHand* hand = World().FindFirst<UAHand>();
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->active);
    EXPECT_FALSE(hand->pivot->Host().ActiveInHierarchy());
}

TEST_F(GameSceneTest, BackquoteAThreeFingerTapAndTheOpenerShowAndHideTheConsole) {
    Frames(2);
    NimbelGUI* console = Console();
    ASSERT_NE(console, nullptr);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
            {"backquote", [&] { PressKey(engine::Key::Backquote); }},
            {"three-finger tap", [&] { TapThreeFingers(); }},
            {"the opener, then the window's close button",
             [&] {
                 const std::string button = console->shown ? "Window/Header/Close" : "Open";
                 Click(*console->HostTransform().Find(button)->Host().Get<engine::UiRect>());
             }},
    };
    for (const Case& c : cases) {
        for (bool shown : {true, false}) {
            c.act();
            EXPECT_EQ(console->shown, shown) << c.what;
            EXPECT_EQ(console->background->Host().ActiveInHierarchy(), shown) << c.what;
        }
    }
    // Shown, it lists the game's tuning and the hand, and the hand goes on
    // from there.
    PressKey(engine::Key::Backquote);
    ASSERT_TRUE(console->shown);
    for (const char* field : {"firstShootForce", "shootForce", "maxSpeed", "yGravity"})
        EXPECT_NE(AgentFor<PellkinTools::Nimbel::Agent>(Game(), field), nullptr) << field;
    UAHand* hand = World().FindFirst<UAHand>();
    auto* activate = AgentFor<PellkinTools::Nimbel::MethodAgent>(*hand, "Activate");
    ASSERT_NE(activate, nullptr);
    Click(*activate->executeButton->Host().Get<engine::UiRect>());
    EXPECT_TRUE(hand->active);
    PressKey(engine::Key::Backquote);
    ASSERT_FALSE(console->shown);
    Down({270, 300});
    Frames(2);
    EXPECT_TRUE(hand->pivot->Host().ActiveInHierarchy()) << "the hand follows the finger";
}

TEST_F(GameSceneTest, TheOptionOrTheContentSettingLeavesTheConsoleOut) {
    // The shipped content with the setting switched off.
    const std::filesystem::path off = DataDir() / "content-without-console";
    std::filesystem::copy(TOLM_SOURCE_DIR "/content", off, std::filesystem::copy_options::recursive);
    std::ofstream(off / "GameSettings.json")
            << R"({"kind": "asset", "type": "GameSettings", "name": "GameSettings", "fields": {"console": false}})";
    struct Case {
        const char* what;
        std::filesystem::path content;
        GameOptions options;
    };
    const Case cases[] = {{"--no-console", TOLM_SOURCE_DIR "/content", GameOptions{false}},
                          {"the content's setting", off, GameOptions{}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RebuildWorld();
        UseScreen(540, 960);
        {
            engine::LogCapture quiet;
            GameBoot::Boot(World(), c.content, c.options);
        }
        Frames(2);
        EXPECT_EQ(Console(), nullptr);
        bool anyOpener = false;
        World().ForEachObject(
                [&](engine::SceneObject& o) {
                    anyOpener = anyOpener || o.Name() == "Console";
                    return true;
                },
                true);
        EXPECT_FALSE(anyOpener);
        EXPECT_NE(World().FindFirst<GameController>(), nullptr) << "the rest of the game is there";
    }
}

// The gear on the home screen opens the settings; a switch changes the sound
// at once and the choice is stored, so a restart keeps it. Presses on the
// panel never start play, and the gear is gone once play starts.
TEST_F(GameSceneTest, TheSettingsPanelSwitchesSoundAndTheChoiceSurvivesARestart) {
    Frames(2);
    ASSERT_TRUE(Find("HUD/Settings/Gear").ActiveInHierarchy());
    EXPECT_FALSE(Find("HUD/Settings/Panel").ActiveInHierarchy());
    Click(*Find("HUD/Settings/Gear").Get<engine::UiRect>());
    ASSERT_TRUE(Find("HUD/Settings/Panel").ActiveInHierarchy());
    auto* sound = Find("HUD/Settings/Panel/Card/Sound/Switch").Get<engine::Toggle>();
    auto* vibration = Find("HUD/Settings/Panel/Card/Vibration/Switch").Get<engine::Toggle>();
    ASSERT_TRUE(sound && vibration);
    EXPECT_TRUE(sound->On());
    Click(*Find("HUD/Settings/Panel/Card/Sound/Switch").Get<engine::UiRect>());
    Click(*Find("HUD/Settings/Panel/Card/Vibration/Switch").Get<engine::UiRect>());
    EXPECT_FALSE(sound->On());
    EXPECT_FALSE(engine::audio::Audio::Current().EffectsOn());
    EXPECT_TRUE(engine::audio::Audio::Current().MusicOn());
    EXPECT_FALSE(engine::services::Haptics::Current().Enabled());
    EXPECT_EQ(engine::StoredSettings::Shared().GetInt("sound", 1), 0);
    EXPECT_EQ(engine::StoredSettings::Shared().GetInt("vibration", 1), 0);
    Click(*Find("HUD/Settings/Panel/Card/Done").Get<engine::UiRect>());
    EXPECT_FALSE(Find("HUD/Settings/Panel").ActiveInHierarchy());
    EXPECT_EQ(Game().gameState, GameState::Home) << "presses on the settings are the UI's";

    RebuildWorld();
    {
        engine::LogCapture quiet;
        m_scene = &GameBoot::Boot(World(), TOLM_SOURCE_DIR "/content");
    }
    Frames(2);
    EXPECT_FALSE(engine::audio::Audio::Current().EffectsOn());
    EXPECT_FALSE(engine::services::Haptics::Current().Enabled());
    EXPECT_FALSE(Find("HUD/Settings/Panel/Card/Sound/Switch").Get<engine::Toggle>()->On());
    EXPECT_TRUE(Find("HUD/Settings/Panel/Card/Music/Switch").Get<engine::Toggle>()->On());

    Press(BelowPlayer());
    Frames(2);
    EXPECT_EQ(Game().gameState, GameState::Playing);
    EXPECT_FALSE(Find("HUD/Settings/Gear").ActiveSelf());
    EXPECT_EQ(Shots(), 0) << "no haptic plays while vibration is off";
}

// A pause in the middle of a hit-stop keeps it: time stands still while
// paused, the hit-stop's scale is back on resume and it then runs out.
TEST_F(GameSceneTest, APauseDuringAHitStopHoldsItAndResumeLetsItFinish) {
    Frames(2);
    Press(BelowPlayer());
    ASSERT_EQ(Game().gameState, GameState::Playing);
    Game().timeEffects.Push(0.05f, 0.2f);
    Frames(1);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.05f);
    Game().Pause();
    Seconds(1);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    Game().Resume();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.05f);
    Seconds(0.3);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(GameSceneTest, TheConsolesTogglesSlideAndAConvertedWritePulses) {
    Switchboard& board = *Make("Switchboard").Add<Switchboard>();
    Frames(2);
    PressKey(engine::Key::Backquote);
    ASSERT_TRUE(Console()->shown);

    auto* toggle = AgentFor<PellkinTools::Nimbel::ToggleAgent>(board, "lit");
    ASSERT_NE(toggle, nullptr);
    NiceToggle* nice = toggle->niceToggle->Host().Get<NiceToggle>();
    ASSERT_NE(nice, nullptr) << "the toggle widget is the sliding switch";
    EXPECT_FALSE(nice->Value());
    const float offX = nice->centerRT->AnchoredPosition().x;
    // Its section is the last of the page.
    Console()->agentsPanel->Host().Get<engine::ScrollView>()->ScrollToBottom();
    Click(*toggle->niceToggle->Host().Get<engine::UiRect>());
    EXPECT_TRUE(board.lit);
    EXPECT_TRUE(nice->Value());
    Seconds(0.5);
    EXPECT_GT(nice->centerRT->AnchoredPosition().x, offX + 40) << "the knob slid right";
    // Shown again, the page is built anew: the new switch shows the field's
    // value, which its toggle was given silently.
    PressKey(engine::Key::Backquote);
    PressKey(engine::Key::Backquote);
    toggle = AgentFor<PellkinTools::Nimbel::ToggleAgent>(board, "lit");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->niceToggle->Host().Get<NiceToggle>()->Value());

    // A whole number written from the slider's position is converted, and
    // the widget pulses; a float written as it stands does not.
    auto* notches = AgentFor<PellkinTools::Nimbel::SliderAgent>(board, "notches");
    ASSERT_NE(notches, nullptr);
    auto* pulse = notches->Host().Get<SizeAnimation>();
    ASSERT_NE(pulse, nullptr) << "the widget has its pulse";
    EXPECT_FALSE(pulse->IsPlaying());
    notches->slider->Position(0.53f);
    EXPECT_EQ(board.notches, 11);
    EXPECT_TRUE(pulse->IsPlaying());
    Frames(6);
    EXPECT_GT(notches->HostTransform().LocalScale().x, 1.01f) << "half way through the pulse";
    Seconds(0.5);
    EXPECT_FALSE(pulse->IsPlaying());
    EXPECT_FLOAT_EQ(notches->HostTransform().LocalScale().x, 1.0f);

    auto* size = AgentFor<PellkinTools::Nimbel::SliderAgent>(*World().FindFirst<UAHand>(), "size");
    ASSERT_NE(size, nullptr);
    size->slider->Position(0.25f);
    EXPECT_FLOAT_EQ(World().FindFirst<UAHand>()->size, 5.0f);
    EXPECT_FALSE(size->Host().Get<SizeAnimation>()->IsPlaying());
}

TOLM_REFLECT(StepVelocityLog, "test.game_scene.StepVelocityLog") {}

}  // namespace
