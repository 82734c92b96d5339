#pragma once
// A TestWorld with small code-built pieces of a level: the game controller,
// a player whose main body is a kinematic box, doors with leaves, blocker
// and counter, enemy templates with a two-bone ragdoll, and spawners.

#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/GameController.h"
#include "level/Door.h"
#include "level/EnemyController.h"
#include "level/EnemySpawner.h"
#include "level/LevelChunk.h"
#include "player/PlayerController.h"
#include "tests/support/TestWorld.h"

namespace level_test {

class LevelTest : public tolm::testing::TestWorld {
protected:
    LevelTest() {
        engine::PhysicsWorld::Of(World()).Apply(engine::PhysicsSettings());
        EnemySpawner::ResetPlayer();
    }

    // The game controller with `player`, past its first frame (its level
    // load finds no sequence), then put in `state`.
    GameController& Game(PlayerController* player, GameState state = GameState::Playing) {
        auto* game = Make("Game").Add<GameController>();
        game->player = player;
        Frames(1);
        game->gameState = state;
        return *game;
    }

    // A player at `at` whose main body is a kinematic 1 × 1 × 1 box child.
    PlayerController& Player(engine::Vector3 at) {
        engine::SceneObject& root = Make("Player");
        root.GetTransform().Position(at);
        engine::SceneObject& body = Make("Body", &root);
        body.Add<engine::BoxCollider>();
        auto* rb = body.Add<engine::RigidBody>();
        rb->isKinematic = true;
        auto* player = root.Add<PlayerController>();
        player->mainBody = rb;
        return *player;
    }

    // Moves the player (its kinematic body follows its transform).
    void MovePlayer(PlayerController& player, engine::Vector3 to) { player.HostTransform().Position(to); }

    struct DoorParts {
        Door* door;
        engine::SceneObject* canvas;
        engine::Transform* frame;
        engine::TextLabel* text;
        std::vector<engine::Transform*> leaves;
        engine::SceneObject* blocker;
    };
    // A door at `at` with a 2 × 2 × 2 trigger, two leaves, a blocker and a
    // counter whose frame is authored at scale 2.
    DoorParts MakeDoor(int neededKillCount, engine::Vector3 at = {0, 10, 0.5f}, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& root = Make("Door", parent);
        root.GetTransform().Position(at);
        auto* trigger = root.Add<engine::BoxCollider>();
        trigger->size = {2, 2, 2};
        trigger->isTrigger = true;
        DoorParts parts{};
        parts.canvas = &Make("Canvas", &root);
        engine::SceneObject& frame = Make("Frame", parts.canvas);
        frame.GetTransform().LocalScale({2, 2, 2});
        parts.frame = &frame.GetTransform();
        parts.text = Make("Count", &frame).Add<engine::TextLabel>();
        parts.leaves = {&Make("LeafL", &root).GetTransform(), &Make("LeafR", &root).GetTransform()};
        parts.blocker = &Make("Blocker", &root);
        // Fields first, then the component's creation (an inactive object
        // creates its components when it is activated).
        root.SetActive(false);
        parts.door = root.Add<Door>();
        parts.door->neededKillCount = neededKillCount;
        parts.door->canvas = parts.canvas;
        parts.door->killCountFrame = parts.frame;
        parts.door->killCountText = parts.text;
        for (engine::Transform* leaf : parts.leaves) parts.door->doors.emplace_back(leaf);
        parts.door->blocker = parts.blocker;
        root.SetActive(true);
        return parts;
    }

    // An enemy template: a flying body (no gravity, a 0.5 sphere) and a
    // ragdoll of two kinematic bones under it.
    EnemyController& EnemyTemplate() {
        engine::SceneObject& root = World().CreateTemplate("Enemy");
        auto* body = root.Add<engine::RigidBody>();
        body->useGravity = false;
        root.Add<engine::SphereCollider>();
        engine::SceneObject& ragdoll = World().CreateObject("Ragdoll", &root);
        for (const char* name : {"Pelvis", "Head"}) {
            engine::SceneObject& bone = World().CreateObject(name, &ragdoll);
            bone.Add<engine::RigidBody>()->isKinematic = true;
        }
        auto* enemy = root.Add<EnemyController>();
        enemy->ragdollParent = &ragdoll.GetTransform();
        return *enemy;
    }

    // A spawner at `at` under `parent` with a 2 × 2 × 2 trigger; fields
    // are set before its creation through `setup`.
    template <class F>
    EnemySpawner& Spawner(engine::SceneObject* parent, engine::Vector3 at, F&& setup) {
        engine::SceneObject& o = Make("Spawner", parent);
        o.GetTransform().Position(at);
        auto* trigger = o.Add<engine::BoxCollider>();
        trigger->size = {2, 2, 2};
        trigger->isTrigger = true;
        o.SetActive(false);
        auto* spawner = o.Add<EnemySpawner>();
        setup(*spawner);
        o.SetActive(true);
        return *spawner;
    }
};

}  // namespace level_test
