// Doors: counting kills down, opening, closing behind the player, the
// counter's punch, and the game controller charging kills to the first
// unopened door.

#include <gtest/gtest.h>

#include "tests/level/LevelFixture.h"

namespace level_test {
namespace {

// The return value of EnemyKilled and the OnOpen event are checked separately: both must report
// the opening once, on the same run of five kills.
TEST_F(LevelTest, ADoorOpensOnTheKillThatBringsItsCountToZeroAndIgnoresLaterOnes) {
    struct Case {
        int authored;
        int killsToOpen;  // the call that returns true
        int countAfterFiveKills;
    };
    // Authored 3 goes 2, 1, 0, opens on the third kill and stays at 0 for the last two. Authored 0
    // drops to -1 on the first kill and opens there, and -2 opens at -3. So a door opens once the
    // lowered count is zero or less, and the count then stops.
    for (Case c : {Case{1, 1, 0}, Case{3, 3, 0}, Case{0, 1, -1}, Case{-2, 1, -3}}) {
        SCOPED_TRACE(c.authored);
        Door* door = MakeDoor(c.authored).door;
        int opens = 0;
        door->OnOpen.Add([&] { ++opens; });
        for (int kill = 1; kill <= 5; ++kill) EXPECT_EQ(door->EnemyKilled(), kill == c.killsToOpen) << kill;
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(door->neededKillCount, c.countAfterFiveKills);
    }
}

TEST_F(LevelTest, ADoorLooksClosedUntilItOpensAndTheCounterFollowsTheCount) {
    DoorParts d = MakeDoor(2);
    // The closed look at once, without an OnClose.
    int closes = 0;
    d.door->OnClose.Add([&] { ++closes; });
    // A leaf's local x scale shows its state: 5 is closed, 1 is open.
    for (engine::Transform* leaf : d.leaves) EXPECT_FLOAT_EQ(leaf->LocalScale().x, 5);
    EXPECT_TRUE(d.blocker->ActiveSelf());
    EXPECT_TRUE(d.canvas->ActiveSelf());
    EXPECT_EQ(d.text->Text(), "2");

    // No frame runs between a kill and the checks after it, so the text, blocker and canvas must
    // change inside the call itself. The leaves alone take time.
    d.door->EnemyKilled();
    EXPECT_EQ(d.text->Text(), "1");
    EXPECT_TRUE(d.blocker->ActiveSelf());
    d.door->EnemyKilled();
    EXPECT_EQ(d.text->Text(), "0");
    EXPECT_FALSE(d.blocker->ActiveSelf());
    EXPECT_FALSE(d.canvas->ActiveSelf());
    // At 0.25 s the leaves must still be on their way between 5 and 1. The further 0.3 s makes
    // 0.55 s, by which time they must have arrived.
    Seconds(0.25);
    for (engine::Transform* leaf : d.leaves) {
        EXPECT_GT(leaf->LocalScale().x, 1);
        EXPECT_LT(leaf->LocalScale().x, 5);
    }
    Seconds(0.3);
    for (engine::Transform* leaf : d.leaves) EXPECT_FLOAT_EQ(leaf->LocalScale().x, 1);
    EXPECT_EQ(closes, 0);
}

TEST_F(LevelTest, RapidKillsRestartThePunchFromTheAuthoredScaleInsteadOfStackingIt) {
    // Ten kills in one frame, and ten kills one frame apart (each landing in
    // the middle of the last punch).
    for (int framesBetweenKills : {0, 1}) {
        SCOPED_TRACE(framesBetweenKills);
        RebuildWorld();
        // Ten kills leave 40 of 50, so the door stays shut and its opening cannot disturb the
        // counter's scale.
        DoorParts d = MakeDoor(50);
        float largest = 0;
        for (int kill = 0; kill < 10; ++kill) {
            d.door->EnemyKilled();
            EXPECT_FLOAT_EQ(d.frame->LocalScale().x, 2);  // reset before every punch
            for (int f = 0; f < framesBetweenKills; ++f) {
                Frames(1);
                largest = std::max(largest, d.frame->LocalScale().x);
            }
        }
        // With no frames between kills this is the first time the scale is sampled. The 30 frames
        // must also be enough for the last punch to end, as checked below.
        for (int f = 0; f < 30; ++f) {
            Frames(1);
            largest = std::max(largest, d.frame->LocalScale().x);
        }
        // The frame rests at 2. Exceeding 2.01 proves that a punch really played, and staying
        // within 2.5 allows the swing of one punch; punches started from an already enlarged scale
        // would add up past it.
        EXPECT_GT(largest, 2.01f);
        EXPECT_LE(largest, 2.5f + 1e-4f);
        EXPECT_FALSE(d.door->PunchScaleTween().IsActive());
        engine::Vector3 scale = d.frame->LocalScale();
        EXPECT_FLOAT_EQ(scale.x, 2);
        EXPECT_FLOAT_EQ(scale.y, 2);
        EXPECT_FLOAT_EQ(scale.z, 2);
    }
}

TEST_F(LevelTest, ThePlayerEnteringTheTriggerClosesTheDoorOnceEvenIfItNeverOpened) {
    PlayerController& player = Player({0, 0, 0.5f});
    // The trigger reaches from y = 4 to 6, clear of the player's unit box at the origin, so
    // nothing touches it until the player is moved.
    DoorParts d = MakeDoor(10, {0, 5, 0.5f});
    int closes = 0;
    d.door->OnClose.Add([&] { ++closes; });
    // Something else passing through does not close it.
    engine::SceneObject& stranger = Make("Stranger");
    stranger.GetTransform().Position({0, 5, 0.5f});
    stranger.Add<engine::BoxCollider>();
    // Like the player's body, the stranger is a kinematic box, so the door has to tell them apart
    // by more than the contact.
    stranger.Add<engine::RigidBody>()->isKinematic = true;
    Frames(5);
    EXPECT_EQ(closes, 0);
    Destroy(&stranger);

    MovePlayer(player, {0, 5, 0.5f});
    Frames(5);
    EXPECT_EQ(closes, 1);
    // Closed and opened are separate facts: this door still needs ten kills, so it is closed
    // without having been opened.
    EXPECT_TRUE(d.door->IsClosed());
    EXPECT_FALSE(d.door->IsOpened());
    EXPECT_TRUE(d.blocker->ActiveSelf());

    // Out and in again: nothing more.
    MovePlayer(player, {0, 0, 0.5f});
    // The player has to be seen outside first; otherwise the return would not be a new entry and
    // the test would prove nothing.
    Frames(5);
    MovePlayer(player, {0, 5, 0.5f});
    Frames(5);
    EXPECT_EQ(closes, 1);
}

TEST_F(LevelTest, ClosingAnOpenedDoorBehindThePlayerBringsItsLeavesBack) {
    PlayerController& player = Player({0, 0, 0.5f});
    DoorParts d = MakeDoor(1, {0, 5, 0.5f});
    d.door->EnemyKilled();
    Seconds(0.6);
    // Without fully open leaves, finding them at 5 later would not show that they came back.
    ASSERT_FLOAT_EQ(d.leaves[0]->LocalScale().x, 1);
    MovePlayer(player, {0, 5, 0.5f});
    // The blocker has to return within three frames, while the leaves get 0.6 s to grow from 1 to
    // 5 again.
    Frames(3);
    EXPECT_TRUE(d.blocker->ActiveSelf());
    Seconds(0.6);
    for (engine::Transform* leaf : d.leaves) EXPECT_FLOAT_EQ(leaf->LocalScale().x, 5);
    // The counter stays hidden, the count where it was.
    EXPECT_FALSE(d.canvas->ActiveSelf());
    EXPECT_EQ(d.door->neededKillCount, 0);
}

TEST_F(LevelTest, CountedKillsAreChargedToTheFirstUnopenedDoor) {
    PlayerController& player = Player({0, 0, 0.5f});
    GameController& game = Game(&player);
    Door* first = MakeDoor(3, {0, 10, 0.5f}).door;
    Door* second = MakeDoor(2, {0, 20, 0.5f}).door;
    // The order of this list decides which door is charged.
    game.levelDoors = {first, second};
    EnemyController& tmpl = EnemyTemplate();
    engine::SceneObject& chunk = Make("Chunk");

    // Counts after each kill. The first three take the first door from 3 to 0 while the second
    // stays at 2; the fourth and fifth take the second to 0; the sixth changes neither.
    const int firstAfter[] = {2, 1, 0, 0, 0, 0};
    const int secondAfter[] = {2, 2, 2, 1, 0, 0};
    for (int kill = 0; kill < 6; ++kill) {
        EnemyController* enemy = engine::Spawn(tmpl, &chunk, engine::Vector3{5, 0, 0.5f});
        ASSERT_NE(enemy, nullptr);
        enemy->Killed({1, 0}, true);
        EXPECT_EQ(first->neededKillCount, firstAfter[kill]) << kill;
        EXPECT_EQ(second->neededKillCount, secondAfter[kill]) << kill;
    }
    EXPECT_TRUE(first->IsOpened());
    EXPECT_TRUE(second->IsOpened());
    EXPECT_EQ(game.killCount, 6);  // the sixth counts for the bar, for no door
    // Doors leave the list as they open, so it is empty once both have.
    EXPECT_TRUE(game.levelDoors.empty());
}

}  // namespace
}  // namespace level_test
