// The game flow over small level content: the first load, starting play
// (not from a press on UI), kills charged to the doors in order, victory and
// defeat with their analytics, stored level, end screen and haptics,
// reloading after each, and the tuning values that win over the player's.

#include "game/GameController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputEvent.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleEffect.h"
#include "engine/services/EventFile.h"
#include "engine/services/Haptics.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/TextLabel.h"
#include "game/GameFeel.h"
#include "level/Door.h"
#include "level/LevelChunk.h"
#include "level/TolmLevel.h"
#include "player/CameraSystem.h"
#include "player/PlayerController.h"
#include "publisher/SDKSetup.h"
#include "tests/support/UiFixture.h"
#include "tools/console/Command.h"
#include "tools/levels/LevelManager.h"
#include "tools/tweens/TransformTweens.h"
#include "ui/UIManager.h"

namespace {

using engine::InputEvent;
using engine::InputEventType;
using engine::SceneObject;
using engine::services::HapticKind;
using PellkinTools::TweenAnimations::ScaleTween;

// Plays the whole game loop on two tiny levels that are written to disk as JSON and loaded through
// the real content system. The constructor writes the content, sets up the SDK and then builds the
// scene, in that order, because building the scene loads what was written. Tests then run a frame
// to load the first level, press to start, and drive the controller directly with EnemyKilled,
// Door::Close and Player Die. Results are read from the controller's state, the HUD, the analytics
// file, the haptic requests and the global time scale.
class GameControllerTest : public ui_test::UiFixture {
protected:
    GameControllerTest() {
        UseContent(DataDir() / "content");
        WriteContent();
        {
            // Captures what the setup logs, and only that: the scope ends before the scene is
            // built.
            engine::LogCapture quiet;
            Pellkin::VorloSDK::SDKSetup::SetupSDK();
        }
        BuildScene();
    }
    // The time scale is global, and tests leave it at 0 or in slow motion, which would carry over
    // into the next test.
    ~GameControllerTest() override { engine::Time::TimeScale(1); }

    // The path is relative to the content folder and has no extension, the same form in which
    // content is loaded and referred to.
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path file = DataDir() / "content" / (path + ".json");
        // An output stream does not create folders, so without this line the first file in a new
        // folder would not be written.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything loads it.
        std::ofstream(file) << text;
    }

    // A chunk object with its exit door `height` units up, needing `kills`.
    static std::string Chunk(const std::string& name, float height, int kills) {
        // The exit door is found by a path from the template's root, such as #Chunk1/Door, so the
        // name given here must be the one the level lists.
        return R"({"name": ")" + name + R"(", "components": [{"type": "LevelChunk", "exitDoor": "#)" + name +
               R"(/Door"}], "children": [{"name": "Door", "transform": {"position": [0, )" + std::to_string(height) +
               R"(, 0.5]}, "components": [{"type": "Door", "neededKillCount": )" + std::to_string(kills) + "}]}]}";
    }
    // References are made from positions, so the chunk at index i must have been built with the
    // name Chunk followed by i + 1. Another name would leave a reference without a target.
    static std::string LevelTemplate(const std::string& name, const std::vector<std::string>& chunks) {
        std::string refs, children;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            // The list of references has a comma only between entries, while the children take one
            // before each chunk, because Spawn already stands in front of them.
            refs += (i ? ", " : "") + std::string("\"#Chunk") + std::to_string(i + 1) + "\"";
            children += ", " + chunks[i];
        }
        return R"({"kind": "template", "root": {"name": ")" + name +
               R"(", "components": [{"type": "TolmLevel", "playerSpawn": "#Spawn", "chunks": [)" + refs +
               R"(]}], "children": [{"name": "Spawn", "transform": {"position": [0, 5, 0.5]}})" + children + "]}}";
    }

    // Level 1 has doors needing 3 and 2 kills; level 2 has one door needing 1.
    void WriteContent() {
        Write("BannerBackground", R"({"kind": "template", "root": {"name": "BannerBackground",
            "components": [{"type": "Canvas"}],
            "children": [{"name": "Strip", "components": [
                {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [0, 50]},
                {"type": "Image"}]}]}})");
        Write("templates/TwoDoors", LevelTemplate("TwoDoors", {Chunk("Chunk1", 10, 3), Chunk("Chunk2", 20, 2)}));
        Write("templates/OneDoor", LevelTemplate("OneDoor", {Chunk("Chunk1", 10, 1)}));
        for (const char* name : {"TwoDoors", "OneDoor"})
            Write(std::string("levels/") + name, R"({"kind": "asset", "type": "TemplateLevelData", "name": ")" +
                                                         std::string(name) + R"(", "fields": {"m_id": ")" + name +
                                                         R"(", "m_levelRef": "@templates/)" + name + R"("}})");
        // Level number 1 plays index 0, TwoDoors, and level number 2 plays index 1, OneDoor.
        Write("levels/Sequence", R"({"kind": "asset", "type": "LevelSequenceByLoop", "name": "Sequence",
            "fields": {"m_levelsData": ["@levels/TwoDoors", "@levels/OneDoor"], "m_resetIndex": 0}})");
        Write("templates/Levels", R"({"kind": "template", "root": {"name": "Levels", "components": [
            {"type": "LevelManager", "m_levelSequence": "@levels/Sequence"}]}})");
    }

    void BuildScene() {
        engine::ContentErrors errors;
        // The cast gives null both for a failed load and for content of another kind. The manager
        // then stays null, and the errors collected during loading are reported as test failures.
        auto* levels = dynamic_cast<SceneObject*>(engine::Resources::Load("templates/Levels", errors));
        for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
        if (levels) manager = engine::Spawn(*levels)->Get<PellkinTools::LevelManager::LevelManager>();

        SceneObject& playerObject = Make("Player");
        auto* body = Make("Body", &playerObject).Add<engine::RigidBody>();
        body->useGravity = false;
        player = playerObject.Add<PlayerController>();
        player->mainBody = body;
        // Uneven values, so that a test can tell they were copied from this player.
        player->maxSpeed = {5, 10};

        // The HUD: a button in the bottom-left corner, one label, two end
        // screens and the onboarding hint.
        engine::Canvas& canvas = MakeCanvas();
        // Covers 0..100 on both axes, so a press at (50, 50) lands on it and one at (300, 600)
        // does not.
        MakeImage(canvas.Host(), {50, 50}, {100, 100}, engine::Color::white, "Button");
        ui = canvas.Host().Add<UIManager>();
        label = MakeRect(canvas.Host(), {270, 900}, {200, 40}).Host().Add<engine::TextLabel>();
        ui->levelTexts = {label};
        // Goes through pointers to the UIManager's fields, so all three screens get the same
        // half-second animation and no field stays unset.
        for (auto* field : {&ui->winScreenDisplay, &ui->loseScreenDisplay, &ui->onboardingHide}) {
            auto* tween = Make("Screen", &canvas.Host()).Add<ScaleTween>();
            tween->endScale = {1, 1, 1};
            tween->duration = 0.5f;
            *field = tween;
        }

        SceneObject& gameObject = Make("Game");
        // The object is inactive while the controller is added, so the player is already assigned
        // when activation starts it.
        gameObject.SetActive(false);
        game = gameObject.Add<GameController>();
        game->player = player;
        gameObject.SetActive(true);
    }

    // Needs a loaded level, so it is valid from the first frame on. A reload replaces the level,
    // so a reference taken before it must not be used afterwards.
    TolmLevel& Level() { return *game->CurrentLevel(); }
    // The at() throws for a chunk the current level does not have, for example index 1 in OneDoor.
    Door& DoorOf(std::size_t chunk) { return *Level().chunks.at(chunk)->exitDoor; }
    // "Start Level_0001", "Complete Level_0001", ...: the progression reports so far.
    std::vector<std::string> Progression() {
        // Reads the file again on each call, so the result holds the reports up to that moment, in
        // the order they were written.
        std::vector<std::string> out;
        for (const auto& e : engine::services::ReadEventFile(DataDir() / "analytics" / "events.jsonl").events)
            if (e.value("event", "") == "progression")
                out.push_back(e.value("status", "") + " " + e.value("level", ""));
        return out;
    }
    // Takes the latest request, so at least one must have been made before the call.
    HapticKind LastHaptic() { return engine::services::Haptics::Current().Requests().back().kind; }
    void Press(engine::Vector2 at) {
        // Events are placed relative to the current frame: down on the next one, up on the one
        // after. The two frames run below deliver both.
        const std::int64_t f = engine::Time::FrameCount();
        At(f + 1, InputEvent::Mouse(InputEventType::MouseDown, at));
        At(f + 2, InputEvent::Mouse(InputEventType::MouseUp, at));
        Frames(2);
    }
    // Loads the first level and starts playing it.
    void Play() {
        // The first frame loads the level and brings the game to Home, the state from which a
        // press starts play.
        Frames(1);
        Press({300, 600});
        ASSERT_EQ(game->gameState, GameState::Playing);
    }
    bool Shown(const engine::Ref<PellkinTools::TweenAnimations::TweenAnimation>& screen) {
        // True only while the animation runs. It is false before the start and again about half a
        // second later, so a test has to look within that time.
        return screen->activeTween.IsActive();
    }

    PellkinTools::LevelManager::LevelManager* manager = nullptr;
    PlayerController* player = nullptr;
    UIManager* ui = nullptr;
    engine::TextLabel* label = nullptr;
    GameController* game = nullptr;
};

TEST_F(GameControllerTest, AFirstLaunchLoadsLevelOneAndWaitsAtHomeWithThePlayerFrozenAtTheSpawn) {
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    // The scene is built, but no frame has run yet, so no level is loaded.
    EXPECT_EQ(game->gameState, GameState::None);
    Frames(1);
    EXPECT_EQ(game->gameState, GameState::Home);
    EXPECT_EQ(Level().Host().Name(), "TwoDoors") << "index 0 for level number 1";
    EXPECT_EQ(label->Text(), "Level 1");
    EXPECT_TRUE(ui->onboardingHide->Host().ActiveSelf());
    // This is the position of the Spawn object in the level template.
    EXPECT_EQ(player->HostTransform().Position(), engine::Vector3(0, 5, 0.5f));
    EXPECT_TRUE(player->mainBody->isKinematic);
    ASSERT_EQ(game->levelDoors.size(), 2u);
    EXPECT_EQ(game->levelDoors.front(), Level().chunks[0]->exitDoor);
}

TEST_F(GameControllerTest, APressOnUiDoesNotStartPlayAndTheNextPressElsewhereDoes) {
    Frames(1);
    Press({50, 50});
    EXPECT_EQ(game->gameState, GameState::Home);
    // The start report belongs to the start of play, so a press taken by the UI must not send one.
    EXPECT_TRUE(Progression().empty());

    Press({300, 600});
    EXPECT_EQ(game->gameState, GameState::Playing);
    EXPECT_FALSE(player->mainBody->isKinematic) << "play makes the body dynamic";
    EXPECT_TRUE(Shown(ui->onboardingHide));
    EXPECT_EQ(Progression(), std::vector<std::string>{"Start Level_0001"});
}

TEST_F(GameControllerTest, KillsAreChargedToTheFirstUnopenedDoorOnly) {
    Play();
    struct Step {
        int kill;
        bool firstOpen, secondOpen;
    };
    // The doors need 3 and 2 kills, so they open at kills 3 and 3 + 2 = 5. The 6th kill is still
    // counted but finds no door left.
    for (const Step s : {Step{1, false, false}, Step{2, false, false}, Step{3, true, false}, Step{4, true, false},
                         Step{5, true, true}, Step{6, true, true}}) {
        SCOPED_TRACE(s.kill);
        game->EnemyKilled(nullptr);
        EXPECT_EQ(game->killCount, s.kill);
        EXPECT_EQ(DoorOf(0).IsOpened(), s.firstOpen);
        EXPECT_EQ(DoorOf(1).IsOpened(), s.secondOpen);
    }
    // A door leaves the list when it opens, which is how the next kill reaches the door after it.
    EXPECT_TRUE(game->levelDoors.empty());
    EXPECT_EQ(DoorOf(1).neededKillCount, 0) << "the 6th kill changed no door";
}

TEST_F(GameControllerTest, VictoryAdvancesTheStoredLevelReportsTheLevelWonAndShowsTheWinScreenAfterOneUnscaledSecond) {
    auto* confetti = Make("Confetti").Add<engine::ParticleEffect>();
    // Set before the victory, which makes its copy from this template.
    game->confettiFXTemplate = confetti;
    Play();
    // Moves the body away from the spawn, so the confetti's position shows that it follows the
    // body.
    player->mainBody->HostTransform().Position({1, 8, 0.5f});
    engine::Time::TimeScale(0);  // the end screen waits on unscaled time
    DoorOf(0).Close();
    EXPECT_EQ(game->gameState, GameState::Playing) << "only the last chunk's door ends the level";
    DoorOf(1).Close();
    EXPECT_EQ(game->gameState, GameState::Victory);
    // The stored number has moved on to 2, yet the report below must still name level 1, the one
    // that was won.
    EXPECT_EQ(game->level.Value(), 2);
    EXPECT_EQ(Progression(), (std::vector<std::string>{"Start Level_0001", "Complete Level_0001"}));
    EXPECT_EQ(LastHaptic(), HapticKind::Success);
    const auto* copy = Level().Host().GetInChildren<engine::ParticleEffect>();
    ASSERT_NE(copy, nullptr) << "confetti under the level, so it goes with it";
    // The copy must be a new object, because the template has to survive the unloading of the
    // level.
    EXPECT_NE(copy, confetti);
    EXPECT_EQ(copy->HostTransform().Position(), engine::Vector3(1, 8, 0.5f));

    // 0.9 s is short of the one-second wait, and 0.9 + 0.15 = 1.05 s is just past it.
    Seconds(0.9);
    EXPECT_FALSE(Shown(ui->winScreenDisplay));
    Seconds(0.15);
    EXPECT_TRUE(Shown(ui->winScreenDisplay));
    EXPECT_FALSE(Shown(ui->loseScreenDisplay));
    engine::Time::TimeScale(1);
    Seconds(0.6);  // the screen's animation ends
    EXPECT_EQ(ui->winScreenDisplay->HostTransform().LocalScale(), engine::Vector3(1, 1, 1));

    // Reloading now plays the next level, a single chunk whose door both
    // opens after its kill and wins when it closes.
    game->ReloadGame();
    EXPECT_EQ(game->gameState, GameState::Home);
    EXPECT_EQ(Level().Host().Name(), "OneDoor");
    EXPECT_EQ(label->Text(), "Level 2");
    // The hint belongs to the first level alone, so it stays hidden from level 2 on.
    EXPECT_FALSE(ui->onboardingHide->Host().ActiveSelf());
    EXPECT_EQ(ui->winScreenDisplay->HostTransform().LocalScale(), engine::Vector3()) << "the HUD was rebuilt";
    // The old level is gone only after a frame; the child count would not be settled right after
    // the reload.
    Frames(1);
    EXPECT_EQ(manager->HostTransform().ChildCount(), 1) << "the level won was unloaded";
    Press({300, 600});
    game->EnemyKilled(nullptr);
    EXPECT_TRUE(DoorOf(0).IsOpened());
    DoorOf(0).Close();
    EXPECT_EQ(game->gameState, GameState::Victory);
    EXPECT_EQ(game->level.Value(), 3);
}

// The stored level is a 32-bit int: a victory on the highest one keeps it
// there (no wrap to a negative level) and the HUD's next level says so.
TEST_F(GameControllerTest, AVictoryOnTheHighestLevelNumberKeepsIt) {
    engine::TextLabel* next = MakeRect(ui->Host(), {270, 800}, {200, 40}).Host().Add<engine::TextLabel>();
    // Assigned before the first frame, so the load that fills the HUD includes this label.
    ui->nextLevelIndexTexts = {next};
    constexpr int kHighest = 2147483647;
    // Stored before the first frame, so the first load already uses it. The sequence loops over
    // its two levels, and 2147483646 % 2 = 0 gives TwoDoors, which is why two doors are closed
    // below.
    game->level.Value(kHighest);
    Play();
    EXPECT_EQ(label->Text(), "Level 2147483647");
    // The label for the next level would need 2147483648, which does not fit in an int, so it
    // shows the highest number too.
    EXPECT_EQ(next->Text(), "2147483647");
    DoorOf(0).Close();
    DoorOf(1).Close();
    ASSERT_EQ(game->gameState, GameState::Victory);
    EXPECT_EQ(game->level.Value(), kHighest);
    // Reads the store itself, so the kept value is checked where the next launch would find it and
    // not just in the controller.
    EXPECT_EQ(engine::StoredSettings::Shared().GetInt("level"), kHighest);
    EXPECT_EQ(Progression(), (std::vector<std::string>{"Start Level_2147483647", "Complete Level_2147483647"}));
    game->ReloadGame();
    EXPECT_EQ(game->gameState, GameState::Home) << "the same level again";
    EXPECT_EQ(label->Text(), "Level 2147483647");
}

TEST_F(GameControllerTest, DefeatKeepsTheLevelAndReloadingPlaysItAgain) {
    Play();
    // One kill gives the reload something to undo: the count becomes 1 and the first door's need
    // falls from 3 to 2.
    game->EnemyKilled(nullptr);
    player->Die({1, 0, 0});
    EXPECT_EQ(game->gameState, GameState::Defeat);
    EXPECT_EQ(game->level.Value(), 1);
    EXPECT_EQ(Progression(), (std::vector<std::string>{"Start Level_0001", "Fail Level_0001"}));
    EXPECT_EQ(LastHaptic(), HapticKind::Failure);
    // The lose screen waits about a second, as the win screen does, and the extra 0.05 s steps
    // past that moment.
    Seconds(1.05);
    EXPECT_TRUE(Shown(ui->loseScreenDisplay));

    game->ReloadGame();
    EXPECT_EQ(game->gameState, GameState::Home);
    EXPECT_EQ(game->killCount, 0);
    EXPECT_EQ(Level().Host().Name(), "TwoDoors");
    EXPECT_EQ(DoorOf(0).neededKillCount, 3) << "a fresh copy of the level";
    EXPECT_EQ(game->levelDoors.size(), 2u);
}

TEST_F(GameControllerTest, AKillStopsTimeForItsSpanACrowdOnlyOnceAndTheLastKillSlowsIt) {
    Play();
    const GameFeel& feel = *GameFeel::Instance();
    ASSERT_FLOAT_EQ(feel.hitStopSeconds, 0.06f) << "the frame counts below assume the default span";
    game->EnemyKilled(nullptr);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), feel.hitStopScale);
    Frames(3);  // 0.05 s of unscaled time
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), feel.hitStopScale);
    // The fourth frame brings the time to about 0.067 s, past the span of 0.06.
    Frames(1);
    EXPECT_EQ(engine::Time::TimeScale(), 1) << "restored once the span ran out";

    game->EnemyKilled(nullptr);
    EXPECT_EQ(engine::Time::TimeScale(), 1) << "a kill inside the cooldown does not stop time again";
    // Waiting a full cooldown from here is enough, since the stop it counts from began before this
    // point.
    Seconds(feel.hitStopCooldown);
    game->EnemyKilled(nullptr);  // opens the first door
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), feel.hitStopScale);
    // Longer than the 0.06 s span, so the stop is over before the next kill.
    Seconds(0.1);

    game->EnemyKilled(nullptr);
    Seconds(0.1);
    game->EnemyKilled(nullptr);  // opens the last door
    // The last kill takes the slow-motion scale and not that of a normal hit stop.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), feel.lastKillSlowScale);
    // Looks 0.05 s before the end of the span and then 0.05 s after it, so the length is checked
    // and not just the return to normal.
    Seconds(feel.lastKillSlowSeconds - 0.05);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), feel.lastKillSlowScale);
    Seconds(0.1);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(GameControllerTest, DeathSlowsTimeForItsSpanHoldsTheCameraAndAReloadDuringItRestoresFullSpeed) {
    auto* camera = Make("Rig").Add<CameraSystem>();
    // The camera follows the body, the part that moves, and not the player object.
    camera->target = &player->mainBody->HostTransform();
    Play();
    player->mainBody->HostTransform().Position({1, 7, 0.5f});
    player->Die({1, 0, 0});
    const GameFeel& feel = *GameFeel::Instance();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), feel.deathSlowScale);
    EXPECT_TRUE(camera->Holding());
    Seconds(feel.deathSlowSeconds - 0.05);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), feel.deathSlowScale);
    Seconds(0.1);
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    game->ReloadGame();
    Frames(1);
    player->Die({1, 0, 0});
    // Makes sure the slow motion is running again; otherwise the check after the reload would pass
    // without testing anything.
    ASSERT_LT(engine::Time::TimeScale(), 1);
    game->ReloadGame();
    EXPECT_EQ(engine::Time::TimeScale(), 1) << "a level load ends every time effect";
    // The camera is checked after a frame of the new level, whereas the time scale above is back
    // as soon as the reload returns.
    Frames(1);
    EXPECT_FALSE(camera->Holding()) << "the new level's camera follows the player again";
}

TEST_F(GameControllerTest, TheControllersTuningValuesWinOverThePlayersEveryFrame) {
    Frames(1);
    EXPECT_EQ(game->shootForce, 100) << "copied from the player at creation";
    EXPECT_EQ(game->maxSpeed, engine::Vector2(5, 10));
    // Writes to the player are overwritten by the controller on the next frame, so tuning has to
    // be changed on the controller.
    player->shootForce = 5;
    player->maxSpeed = {1, 1};
    game->firstShootForce = 300;
    game->yGravity = -3;
    Frames(1);
    EXPECT_EQ(player->shootForce, 100);
    EXPECT_EQ(player->maxSpeed, engine::Vector2(5, 10));
    EXPECT_EQ(player->firstShootForce, 300);
    // The y value becomes the gravity of the whole physics world, with x at 0.
    EXPECT_EQ(engine::PhysicsWorld::Current().Gravity2D(), engine::Vector2(0, -3));
}

// Needs no scene, because it only reads the type's reflected fields and methods.
TEST(GameControllerTags, TheTweakConsoleSeesExactlyTheFourTuningValuesWithoutStepOrRange) {
    std::vector<std::string> tagged;
    for (const engine::FieldInfo* f : GameController::StaticType().Fields()) {
        if (const auto* tag = f->Tag<PellkinTools::Nimbel::Command>()) {
            tagged.push_back(f->name);
            // A step or a range on the tag would change what the console offers for the value, so
            // none may be present.
            EXPECT_FALSE(tag->HasStepFloat() || tag->HasRangeFloat() || tag->HasStepInt() || tag->HasRangeInt());
        }
    }
    for (const engine::MethodInfo* m : GameController::StaticType().Methods())
        EXPECT_EQ(m->Tag<PellkinTools::Nimbel::Command>(), nullptr) << m->name;
    // The comparison covers the order too, so adding, removing or reordering a tagged field means
    // updating this list.
    EXPECT_EQ(tagged, (std::vector<std::string>{"firstShootForce", "shootForce", "maxSpeed", "yGravity"}));
}

}  // namespace
