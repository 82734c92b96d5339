#pragma once
// A TestWorld stepped one physics step per frame, with builders for the
// bodies the tests drop, and a component that writes down every physics
// message its object receives.

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "tests/support/TestWorld.h"

namespace physics_test {

// Writes "Kind:OtherObject" for every message ("CollisionBegin:Floor").
class MessageLog : public engine::Component {
    TOLM_CLASS(MessageLog, engine::Component)
public:
    // What each OnCollisionBegin said (its contacts copied: they live only for the call).
    struct Begin {
        engine::Collider* collider;
        engine::RigidBody* rigidBody;
        engine::Collider* ownCollider;
        std::vector<engine::ContactPoint> contacts;
        engine::Vector3 relativeVelocity;
    };
    std::vector<std::string> entries;
    std::vector<Begin> begins;
    std::function<void(const std::string& kind, engine::Collider& other)> action;

    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : entries) n += e == entry;
        return n;
    }

protected:
    void OnCollisionBegin(const engine::Collision& c) override {
        begins.push_back(
                {c.collider, c.rigidBody, c.ownCollider, {c.contacts.begin(), c.contacts.end()}, c.relativeVelocity});
        Note("CollisionBegin", *c.collider);
    }
    void OnCollisionStay(const engine::Collision& c) override { Note("CollisionStay", *c.collider); }
    void OnCollisionEnd(const engine::Collision& c) override { Note("CollisionEnd", *c.collider); }
    void OnTriggerBegin(engine::Collider& other) override { Note("TriggerBegin", other); }
    void OnTriggerStay(engine::Collider& other) override { Note("TriggerStay", other); }
    void OnTriggerEnd(engine::Collider& other) override { Note("TriggerEnd", other); }

private:
    void Note(const std::string& kind, engine::Collider& other) {
        entries.push_back(kind + ":" + std::string(other.Name()));
        if (action) action(kind, other);
    }
};

class PhysicsTest : public tolm::testing::TestWorld {
protected:
    PhysicsTest() { Physics().Apply(engine::PhysicsSettings()); }

    engine::PhysicsWorld& Physics() { return engine::PhysicsWorld::Of(World()); }

    // Runs n frames of exactly one physics step each.
    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) World().Frame(World().GetClock().fixedDelta);
    }

    engine::SceneObject& Box(std::string_view name, engine::Vector3 position, engine::Vector3 size = {1, 1, 1},
                             engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = Make(name, parent);
        o.GetTransform().Position(position);
        o.Add<engine::BoxCollider>()->size = size;
        return o;
    }
    engine::RigidBody& DynamicBox(std::string_view name, engine::Vector3 position, engine::Vector3 size = {1, 1, 1}) {
        return *Box(name, position, size).Add<engine::RigidBody>();
    }
    // A static floor 20 × 1 × 20 whose top is at y = 0.
    engine::SceneObject& Floor() { return Box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }

    // Five bones, each a child of the one it hangs from: a pelvis at `at`, a
    // spine on it (character joint), a head on the spine (fixed joint) and
    // two legs below the pelvis (hinges with limits).
    struct Ragdoll {
        engine::RigidBody *pelvis, *spine, *head, *leftLeg, *rightLeg;
        std::vector<engine::Joint*> joints;
        std::vector<engine::RigidBody*> Bones() const { return {pelvis, spine, head, leftLeg, rightLeg}; }
    };
    Ragdoll MakeRagdoll(engine::Vector3 at, bool kinematic, engine::SceneObject* parent = nullptr);
};

}  // namespace physics_test
