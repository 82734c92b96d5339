// Trigger and collision messages: when they come, to whom, and handlers
// that destroy or disable what they touch.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using namespace engine;

// Drops boxes onto floors and through triggers one physics step at a time, then checks the
// "Kind:Name" strings that logging components collected on the way. The steps come from the
// fixture's Steps, and messages arrive inside them, so setup such as an action or a disabled flag
// has to be in place before the call. Two local component classes widen the picture: one counts
// step and frame callbacks beside its messages, the other receives collisions as a collider
// subclass.
class MessagesTest : public PhysicsTest {};

TEST_F(MessagesTest, ATriggerRaisesBeginOnceAndStayEveryStepWhileABodyIsInside) {
    SceneObject& trigger = Box("Trigger", {0, 0, 0}, {2, 2, 2});
    trigger.Get<Collider>()->isTrigger = true;
    auto* triggerLog = trigger.Add<MessageLog>();
    RigidBody& mover = DynamicBox("Mover", {0, 2, 0});
    mover.useGravity = false;
    mover.Velocity({0, -1, 0});
    auto* moverLog = mover.Host().Add<MessageLog>();
    std::vector<std::int64_t> steps;
    // Note appends the entry before it runs the action, so steps[i] is the step count at which
    // entries[i] was written. The loop below relies on the two lists staying in line.
    triggerLog->action = [&](const std::string&, Collider&) { steps.push_back(Physics().StepCount()); };

    Steps(250);  // 5 m at 1 m/s: in at y = 1.5, out at y = −1.5

    EXPECT_EQ(triggerLog->Count("TriggerBegin:Mover"), 1);
    EXPECT_EQ(triggerLog->Count("TriggerEnd:Mover"), 1);
    EXPECT_EQ(moverLog->Count("TriggerBegin:Trigger"), 1);
    EXPECT_EQ(moverLog->Count("TriggerEnd:Trigger"), 1);
    // Guards front() and back(), and makes sure the loop over the middle entries has at least one
    // to look at.
    ASSERT_GE(triggerLog->entries.size(), 3u);
    EXPECT_EQ(triggerLog->entries.front(), "TriggerBegin:Mover");
    EXPECT_EQ(triggerLog->entries.back(), "TriggerEnd:Mover");
    // A stay at every step in between, and about 3 s of them.
    for (std::size_t i = 1; i + 1 < triggerLog->entries.size(); ++i) {
        EXPECT_EQ(triggerLog->entries[i], "TriggerStay:Mover");
        EXPECT_EQ(steps[i], steps[i - 1] + 1);
    }
    // The trigger spans y from -1 to 1 and the mover is 0.5 to each side, so they overlap for 3 m.
    // At 1 m/s and 0.02 s a step that is 150 steps; the margin of 3 covers the edges.
    EXPECT_NEAR(static_cast<double>(triggerLog->Count("TriggerStay:Mover")), 150, 3);
    // No contact response: the mover went through at its own speed.
    EXPECT_NEAR(mover.Velocity().y, -1, 1e-5f);
    EXPECT_TRUE(moverLog->begins.empty());
}

TEST_F(MessagesTest, ABodyAtRestInATriggerKeepsGettingStay) {
    Floor();
    SceneObject& trigger = Box("Trigger", {0, 1, 0}, {4, 2, 4});
    trigger.Get<Collider>()->isTrigger = true;
    auto* log = trigger.Add<MessageLog>();
    RigidBody& box = DynamicBox("Box", {0, 0.5f, 0});
    Steps(200);
    // The sleep has to be real before the stays are counted again, or the ten further steps would
    // only show what an awake body gets.
    ASSERT_TRUE(box.Sleeping());
    int stays = log->Count("TriggerStay:Box");
    Steps(10);
    // Counts entries for the box by name, so messages about other colliders, such as the floor,
    // would not disturb the sum.
    EXPECT_EQ(log->Count("TriggerStay:Box"), stays + 10);
}

TEST_F(MessagesTest, HandlersMayDestroyOrDisableWhatTheyTouch) {
    enum class Act { DestroyOther, DestroyOtherNow, DestroySelfNow, DisableOther };
    for (Act act : {Act::DestroyOther, Act::DestroyOtherNow, Act::DestroySelfNow, Act::DisableOther}) {
        SCOPED_TRACE(static_cast<int>(act));
        RebuildWorld();
        // The fixture's constructor applies the default settings only once, so they are applied
        // again to the world just rebuilt.
        Physics().Apply(PhysicsSettings());
        SceneObject& floorA = Box("FloorA", {-2, -0.5f, 0}, {3, 1, 3});
        // The log sits on a floor without a rigid body, so the count below also shows that a
        // static collider hears the collision.
        auto* floorLog = Box("FloorB", {2, -0.5f, 0}, {3, 1, 3}).Add<MessageLog>();
        RigidBody& a = DynamicBox("A", {-2, 1, 0});
        RigidBody& b = DynamicBox("B", {2, 1, 0});
        auto* aLog = a.Host().Add<MessageLog>();
        auto* bLog = b.Host().Add<MessageLog>();
        aLog->action = [&, act](const std::string& kind, Collider& other) {
            // Acts on the first contact only; stays and ends that follow pass through without
            // touching anything again.
            if (kind != "CollisionBegin") return;
            if (act == Act::DestroyOther) Destroy(&other.Host());
            if (act == Act::DestroyOtherNow) DestroyNow(&other.Host());
            if (act == Act::DestroySelfNow) DestroyNow(&a.Host());
            if (act == Act::DisableOther) other.Host().SetActive(false);
        };
        Steps(60);
        // The other pair is untouched by it.
        EXPECT_EQ(bLog->Count("CollisionBegin:FloorB"), 1);
        EXPECT_EQ(floorLog->Count("CollisionBegin:B"), 1);
        EXPECT_NEAR(b.HostTransform().Position().y, 0.5f, 0.02f);
        // Only this case may read floorA and a afterwards: the first two destroy floorA, and
        // DestroySelfNow destroys the object that a belongs to.
        if (act == Act::DisableOther) {
            EXPECT_FALSE(floorA.ActiveInHierarchy());
            EXPECT_LT(a.HostTransform().Position().y, 0);  // its floor is gone
        }
    }
}

// A message log that also counts its per-step and per-frame callbacks.
class SteppedLog : public MessageLog {
    TOLM_CLASS(SteppedLog, MessageLog)
public:
    int physicsSteps = 0, updates = 0;

protected:
    void PhysicsStep() override { ++physicsSteps; }
    void Update() override { ++updates; }
};

TEST_F(MessagesTest, ADisabledComponentStillHearsTriggersAndCollisionsButIsNotStepped) {
    Floor();
    SceneObject& trigger = Box("Trigger", {0, 2, 0}, {2, 1, 2});
    trigger.Get<Collider>()->isTrigger = true;
    auto* triggerLog = trigger.Add<SteppedLog>();
    RigidBody& box = DynamicBox("Box", {0, 4, 0});
    auto* boxLog = box.Host().Add<SteppedLog>();
    triggerLog->Enabled(false);
    boxLog->Enabled(false);

    // The trigger spans y from 1.5 to 2.5. The box starts with its underside at 3.5 and comes to
    // rest with its top at 1, clear below the trigger, so both begin and end are due.
    Steps(120);  // falls through the trigger onto the floor

    EXPECT_EQ(triggerLog->Count("TriggerBegin:Box"), 1);
    EXPECT_GT(triggerLog->Count("TriggerStay:Box"), 0);
    EXPECT_EQ(triggerLog->Count("TriggerEnd:Box"), 1);
    EXPECT_EQ(boxLog->Count("TriggerBegin:Trigger"), 1);
    EXPECT_EQ(boxLog->Count("TriggerEnd:Trigger"), 1);
    EXPECT_EQ(boxLog->Count("CollisionBegin:Floor"), 1);
    EXPECT_GT(boxLog->Count("CollisionStay:Floor"), 0);
    for (const SteppedLog* log : {triggerLog, boxLog}) {
        EXPECT_EQ(log->physicsSteps, 0);
        EXPECT_EQ(log->updates, 0);
    }

    // Enabled again, it is stepped as well; lifted off, the end is heard.
    boxLog->Enabled(true);
    Steps(2);
    EXPECT_GT(boxLog->physicsSteps, 0);
    EXPECT_GT(boxLog->updates, 0);
    // Disabled again before the lift, so the collision's end also has to reach a disabled
    // component.
    boxLog->Enabled(false);
    box.Position({0, 6, 0});
    Steps(2);
    EXPECT_EQ(boxLog->Count("CollisionEnd:Floor"), 1);
}

// An engine component's subclass may handle the messages its base ignores.
class ListeningBox : public BoxCollider {
    TOLM_CLASS(ListeningBox, BoxCollider)
public:
    int begins = 0, stays = 0;

protected:
    void OnCollisionBegin(const Collision&) override { ++begins; }
    void OnCollisionStay(const Collision&) override { ++stays; }
};

TEST_F(MessagesTest, ASubclassOfAnEngineColliderGetsMessages) {
    Floor();
    // Built by hand because the fixture's Box and DynamicBox would add a plain BoxCollider instead
    // of the listening one.
    SceneObject& o = Make("Listener", nullptr);
    o.GetTransform().Position({0, 0.5f, 0});
    auto* box = o.Add<ListeningBox>();
    o.Add<RigidBody>();
    Steps(10);
    EXPECT_EQ(box->begins, 1);
    EXPECT_GT(box->stays, 0);
}

}  // namespace

// The class is declared in the unnamed namespace closed just above and is still found here by its
// plain name. The body is empty, so the two counters are not listed.
TOLM_REFLECT(SteppedLog, "test.physics.SteppedLog") {}
TOLM_REFLECT(ListeningBox, "test.physics.ListeningBox") {}

}  // namespace physics_test
