// ObjectPooler: pool creation and the holder's name, handing out and
// placement, returns (immediate, delayed, cancelled, replaced, twice, of
// strangers), release order, and instances destroyed behind the pooler's back.

#include "tools/core/ObjectPooler.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"

namespace object_pooler_test {

using namespace engine;
using PellkinTools::Core::DesignPatterns::ObjectPooler;

// Records its enable and disable callbacks, and where it was when enabled.
class PoolProbe : public Component {
    TOLM_CLASS(PoolProbe, Component)
public:
    // Set by the tests to tell instances of one template apart in `events`.
    int tag = 0;
    // Makes the probe call the pooler from within its own deactivation, which tests a return
    // nested in another return.
    bool returnOnDisable = false;

    // Shared by all probes, so the order of callbacks across instances can be compared. Being
    // static it outlives a test, which is why the fixture's constructor clears it.
    static inline std::vector<std::string> events;
    Vector3 enabledAt;
    int enables = 0;

protected:
    void OnEnable() override {
        ++enables;
        // Taken inside the callback, since a position read later could not tell whether the
        // instance was placed before or after it was enabled.
        enabledAt = HostTransform().Position();
        events.push_back("enable " + std::to_string(tag));
    }
    void OnDisable() override {
        events.push_back("disable " + std::to_string(tag));
        if (returnOnDisable) ObjectPooler::ReturnToPool(&Host());
    }
};

TOLM_REFLECT(PoolProbe, "object_pooler_test.PoolProbe") {
    t.Field<&PoolProbe::tag>("tag");
    t.Field<&PoolProbe::returnOnDisable>("returnOnDisable");
}

class ObjectPoolerTest : public tolm::testing::TestWorld {
protected:
    ObjectPoolerTest() { PoolProbe::events.clear(); }

    // A template outside every scene with a probe, at a pose of its own.
    PoolProbe& Template(std::string_view name) {
        SceneObject& t = World().CreateTemplate(name);
        // None of these values is a default, so an instance that did not take over the template's
        // position or scale is noticed.
        t.GetTransform().SetLocalPose({1, 2, 3}, Quaternion::Euler({0, 0, 30}), {2, 2, 2});
        return *t.Add<PoolProbe>();
    }
    // The order matters to the callers: the first entry is the next one to be handed out.
    static std::vector<SceneObject*> Idle(const PoolProbe& t) { return ObjectPooler::IdleInstances(&t.Host()); }
    // Listed in the order in which the instances were taken.
    static std::vector<SceneObject*> Used(const PoolProbe& t) { return ObjectPooler::InUseInstances(&t.Host()); }
};

TEST_F(ObjectPoolerTest, SetPoolSizeFillsANumberedHolderOnceAndNeverResizes) {
    PoolProbe& t = Template("Bullet");
    ObjectPooler::SetPoolSize(&t, 3);

    SceneObject* holder = ObjectPooler::Holder(&t.Host());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Name(), "[3] Bullet");
    SceneObject& pooler = ObjectPooler::Instance()->Host();
    EXPECT_EQ(pooler.Name(), ObjectPooler::kObjectName);
    EXPECT_EQ(holder->Parent(), &pooler);
    EXPECT_TRUE(pooler.GetScene()->IsKeepAlive());

    std::vector<SceneObject*> idle = Idle(t);
    ASSERT_EQ(idle.size(), 3u);
    for (SceneObject* o : idle) {
        EXPECT_FALSE(o->ActiveSelf());
        EXPECT_EQ(o->Parent(), holder);
        EXPECT_EQ(o->Name(), "Bullet");
    }

    // A pool that exists keeps its size: the call for 10 neither adds instances nor renames the
    // holder.
    ObjectPooler::SetPoolSize(&t, 10);
    EXPECT_EQ(Idle(t).size(), 3u);
    EXPECT_EQ(holder->Name(), "[3] Bullet");

    LogCapture log;
    // Unlike a second `SetPoolSize`, asking outright for a pool that exists is expected to log an
    // error. The existing pool stays as it was.
    ObjectPooler::CreatePool(&t.Host());
    EXPECT_EQ(log.CountOf(LogKind::Error, "already has a pool"), 1);
    EXPECT_EQ(Idle(t).size(), 3u);
}

TEST_F(ObjectPoolerTest, InstanceAdoptsAPoolerPlacedInTheSceneAndKeepsItAlive) {
    SceneObject& placed = Make("Placed");
    auto* mine = placed.Add<ObjectPooler>();
    EXPECT_EQ(ObjectPooler::Instance(), mine);
    // The pooler was placed in an ordinary scene, so the scene is read again after `Instance` to
    // see that its object has been moved to the keep-alive one.
    EXPECT_TRUE(placed.GetScene()->IsKeepAlive());

    // Once it is gone, the next use makes a new one.
    Destroy(&placed);
    Frames(1);
    ObjectPooler* made = ObjectPooler::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Host().Name(), ObjectPooler::kObjectName);
}

TEST_F(ObjectPoolerTest, TakeFromPoolRecyclesTheOldestIdleInstanceThenMakesNewOnes) {
    PoolProbe& t = Template("Shell");
    ObjectPooler::SetPoolSize(&t, 2);
    // Copied before the takes, because instances leave the idle list as they are handed out.
    std::vector<SceneObject*> idle = Idle(t);

    PoolProbe* a = ObjectPooler::TakeFromPool(&t);
    PoolProbe* b = ObjectPooler::TakeFromPool(&t);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(&a->Host(), idle[0]);
    EXPECT_EQ(&b->Host(), idle[1]);
    EXPECT_TRUE(a->Host().ActiveInHierarchy());

    // The queue is empty: a new instance, counted into the holder's name.
    SceneObject* c = ObjectPooler::TakeFromPool(&t.Host());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ObjectPooler::Holder(&t.Host())->Name(), "[3] Shell");
    EXPECT_EQ(Used(t), (std::vector<SceneObject*>{&a->Host(), &b->Host(), c}));
    EXPECT_TRUE(Idle(t).empty());

    // A template without a pool gets one on first use.
    PoolProbe& fresh = Template("Fresh");
    EXPECT_FALSE(ObjectPooler::HasPool(&fresh.Host()));
    ASSERT_NE(ObjectPooler::TakeFromPool(&fresh), nullptr);
    EXPECT_EQ(ObjectPooler::Holder(&fresh.Host())->Name(), "[1] Fresh");
}

TEST_F(ObjectPoolerTest, EachTakeFormPlacesTheInstanceBeforeWakingIt) {
    PoolProbe& t = Template("Spark");
    SceneObject& parent = Make("Parent");
    // The offset separates local from world placement. Without a position given, the template's
    // (1, 2, 3) counts as local and ends up at (11, 2, 3) in the world. A position that is given
    // counts as world space even with a parent, so it stays (5, 6, 7).
    parent.GetTransform().Position({10, 0, 0});
    const Vector3 at{5, 6, 7};
    const Quaternion turn = Quaternion::Euler({0, 90, 0});

    struct Case {
        const char* form;
        PoolProbe* taken;
        SceneObject* parent;
        Vector3 world;
    };
    // Each taken from a pool of one that was returned in between, so every
    // form also proves a recycled instance is placed anew.
    ObjectPooler::SetPoolSize(&t, 1);
    std::vector<Case> cases;
    // The instance is already taken and placed when this runs, as the call to `TakeFromPool` is
    // its argument. It compares the position now and the one seen in `OnEnable`, then returns the
    // instance, so that the next form finds it idle again.
    auto take = [&](const char* form, PoolProbe* p, SceneObject* expectedParent, Vector3 world) {
        cases.push_back({form, p, expectedParent, world});
        ASSERT_NE(p, nullptr) << form;
        EXPECT_EQ(p->Host().Parent(), expectedParent) << form;
        EXPECT_NEAR(Vector3::Distance(p->HostTransform().Position(), world), 0, 1e-4f) << form;
        EXPECT_NEAR(Vector3::Distance(p->enabledAt, world), 0, 1e-4f) << form;
        EXPECT_NEAR(Vector3::Distance(p->HostTransform().LocalScale(), {2, 2, 2}), 0, 1e-5f) << form;
        ObjectPooler::ReturnToPool(p);
    };
    take("(original)", ObjectPooler::TakeFromPool(&t), nullptr, {1, 2, 3});
    take("(original, parent)", ObjectPooler::TakeFromPool(&t, &parent.GetTransform()), &parent, {11, 2, 3});
    take("(original, position, rotation)", ObjectPooler::TakeFromPool(&t, at, turn), nullptr, at);
    take("(original, position, rotation, parent)", ObjectPooler::TakeFromPool(&t, at, turn, &parent.GetTransform()),
         &parent, at);
    EXPECT_EQ(Idle(t).size(), 1u);  // one instance served every form
    // Read after the last return, so this also relies on the return leaving the world rotation as
    // it was.
    EXPECT_NEAR(Quaternion::Angle(cases.back().taken->HostTransform().Rotation(), turn), 0, 0.01f);
}

TEST_F(ObjectPoolerTest, ReturnToPoolPutsTheInstanceBackUnderItsHolder) {
    PoolProbe& t = Template("Coin");
    SceneObject& parent = Make("Parent");
    PoolProbe* p = ObjectPooler::TakeFromPool(&t, &parent.GetTransform());
    ASSERT_NE(p, nullptr);

    // One call has to do three things, checked below: switch the instance off, move it from
    // `Parent` to the holder, and move it from the in-use list to the idle one.
    ObjectPooler::ReturnToPool(p);
    EXPECT_FALSE(p->Host().ActiveSelf());
    EXPECT_EQ(p->Host().Parent(), ObjectPooler::Holder(&t.Host()));
    EXPECT_EQ(Idle(t), std::vector<SceneObject*>{&p->Host()});
    EXPECT_TRUE(Used(t).empty());
    EXPECT_EQ(ObjectPooler::TakeFromPool(&t), p);
}

TEST_F(ObjectPoolerTest, MissingAndStrangerObjectsAreReportedAndStrangersDestroyed) {
    LogCapture log;
    ObjectPooler::ReturnToPool(static_cast<SceneObject*>(nullptr));
    ObjectPooler::ReturnToPool(static_cast<Component*>(nullptr));
    // The delayed form has to report the null at once, as no time passes before the count of 3 is
    // checked.
    ObjectPooler::ReturnToPool(static_cast<Component*>(nullptr), 1.0f);
    EXPECT_EQ(log.CountOf(LogKind::Error, "The object you want to destroy is null"), 3);
    ObjectPooler::SetPoolSize(static_cast<const SceneObject*>(nullptr), 3);
    EXPECT_EQ(ObjectPooler::TakeFromPool(static_cast<const PoolProbe*>(nullptr)), nullptr);
    EXPECT_EQ(log.CountOf(LogKind::Error, "no template given"), 2);

    PoolProbe& t = Template("Known");
    ObjectPooler::SetPoolSize(&t, 1);
    SceneObject& stranger = Make("Stranger");
    // The reference reads null once its object is destroyed, where a plain pointer would dangle.
    Ref<SceneObject> ref(stranger);
    ObjectPooler::ReturnToPool(&stranger);
    EXPECT_EQ(log.CountOf(LogKind::Error, "'Stranger' (SceneObject): its template was not found"), 1);
    // The stranger's destruction takes effect within this frame, so the reference is checked after
    // it.
    Frames(1);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(Idle(t).size(), 1u);
}

TEST_F(ObjectPoolerTest, ReturningTwiceOrFromItsOwnDisableKeepsThePoolWhole) {
    PoolProbe& t = Template("Echo");
    PoolProbe* p = ObjectPooler::TakeFromPool(&t);
    ASSERT_NE(p, nullptr);
    p->returnOnDisable = true;  // returns itself again while being returned
    LogCapture log;
    // Switching the instance off runs its `OnDisable`, which returns it again. That nested call
    // gives the first warning, so the pooler must have it on record as returned before switching
    // it off. The second call below gives the other warning. It finds the instance already
    // inactive, so no further `OnDisable` adds a third.
    ObjectPooler::ReturnToPool(p);
    ObjectPooler::ReturnToPool(p);
    Frames(1);
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);
    EXPECT_EQ(log.CountOf(LogKind::Warning, "already in its pool"), 2);
    // Listed once only: a double entry would let two callers be handed the same instance.
    EXPECT_EQ(Idle(t), std::vector<SceneObject*>{&p->Host()});
    EXPECT_EQ(ObjectPooler::TakeFromPool(&t), p);
    // Cleared while the instance is in use, so that a later disable, such as when the world is
    // torn down, does not call the pooler.
    p->returnOnDisable = false;
}

TEST_F(ObjectPoolerTest, AnImmediateReturnCancelsTheDelayedOne) {
    PoolProbe& t = Template("Flash");
    PoolProbe* p = ObjectPooler::TakeFromPool(&t);
    ASSERT_NE(p, nullptr);
    // Due at 2 s. The instance is returned by hand at 1 s and taken again at once, and the check
    // at 3 s lies past the old due time.
    ObjectPooler::ReturnToPool(p, 2.0f);
    EXPECT_TRUE(ObjectPooler::ReturnPending(&p->Host()));
    Seconds(1.0);
    EXPECT_TRUE(p->Host().ActiveSelf());

    ObjectPooler::ReturnToPool(p);
    EXPECT_FALSE(p->Host().ActiveSelf());
    EXPECT_FALSE(ObjectPooler::ReturnPending(&p->Host()));

    // Handed out again: the cancelled return must not take it back.
    ASSERT_EQ(ObjectPooler::TakeFromPool(&t), p);
    Seconds(2.0);
    EXPECT_TRUE(p->Host().ActiveSelf());
    EXPECT_EQ(Used(t), std::vector<SceneObject*>{&p->Host()});
}

TEST_F(ObjectPoolerTest, DelayedReturnsRunOnScaledTimeAndTheLatestDelayWins) {
    PoolProbe& t = Template("Smoke");
    PoolProbe* p = ObjectPooler::TakeFromPool(&t);
    ASSERT_NE(p, nullptr);

    Time::TimeScale(0.5f);
    ObjectPooler::ReturnToPool(p, 1.0f);  // 1 s of game time: 2 s unscaled
    // At half speed 1.5 s are 0.75 s of game time, short of the delay of 1. The next 0.6 s bring
    // it to 1.05, just past it.
    Seconds(1.5);
    EXPECT_TRUE(p->Host().ActiveSelf());
    Seconds(0.6);
    EXPECT_FALSE(p->Host().ActiveSelf());
    // The time scale is global, so it is put back before the second half, whose times are counted
    // at full speed.
    Time::TimeScale(1.0f);

    ASSERT_EQ(ObjectPooler::TakeFromPool(&t), p);
    ObjectPooler::ReturnToPool(p, 1.0f);
    Seconds(0.5);
    ObjectPooler::ReturnToPool(p, 2.0f);  // replaces the first: due at 2.5 s
    // Now at 1.5 s: the first return would have run at 1 s, so an active instance shows that it
    // was dropped. The last wait ends at 2.6 s, after the new due time of 2.5.
    Seconds(1.0);
    EXPECT_TRUE(p->Host().ActiveSelf());
    Seconds(1.1);
    EXPECT_FALSE(p->Host().ActiveSelf());
    EXPECT_EQ(Idle(t), std::vector<SceneObject*>{&p->Host()});
    EXPECT_FALSE(ObjectPooler::ReturnPending(&p->Host()));
}

TEST_F(ObjectPoolerTest, ReleaseReturnsTheLastListedFirstAndReleaseAllGoesByPool) {
    PoolProbe& a = Template("A");
    PoolProbe& b = Template("B");
    ObjectPooler::CreatePool(&b.Host());  // B's pool comes first
    for (int i = 1; i <= 3; ++i) ObjectPooler::TakeFromPool(&a)->tag = i;
    ObjectPooler::TakeFromPool(&b)->tag = 10;
    ObjectPooler::TakeFromPool(&b)->tag = 20;

    // Taking the instances has logged their enable events, which would otherwise stand before the
    // disables compared below.
    PoolProbe::events.clear();
    // Goes through the in-use list from its end, and each instance joins the back of the idle
    // queue. The idle order is therefore 3, 2, 1.
    ObjectPooler::ReleasePoolObjects(&a);
    EXPECT_EQ(PoolProbe::events, (std::vector<std::string>{"disable 3", "disable 2", "disable 1"}));
    EXPECT_EQ(Idle(a).size(), 3u);
    EXPECT_EQ(Idle(a)[0]->Get<PoolProbe>()->tag, 3);  // the next handed out

    // The takes come from the front of the idle queue, so the instances tagged 3 and 2 become 4
    // and 5, while the one tagged 1 stays idle and must not appear in the events below.
    for (int i = 4; i <= 5; ++i) ObjectPooler::TakeFromPool(&a)->tag = i;
    PoolProbe::events.clear();
    // Pools are released in the order they were created, B before A, and each from its last taken
    // instance to its first.
    ObjectPooler::ReleaseAllPoolsObjects();
    EXPECT_EQ(PoolProbe::events, (std::vector<std::string>{"disable 20", "disable 10", "disable 5", "disable 4"}));
    EXPECT_TRUE(Used(a).empty());
    EXPECT_TRUE(Used(b).empty());

    LogCapture log;
    ObjectPooler::ReleasePoolObjects(&World().CreateTemplate("NoPool"));
    EXPECT_EQ(log.CountOf(LogKind::Warning, "has no pool"), 1);
}

TEST_F(ObjectPoolerTest, InstancesAndHoldersDestroyedByOthersAreReplacedNotHandedOut) {
    PoolProbe& t = Template("Fragile");
    ObjectPooler::SetPoolSize(&t, 2);
    PoolProbe* used = ObjectPooler::TakeFromPool(&t);
    ASSERT_NE(used, nullptr);
    std::vector<SceneObject*> idle = Idle(t);
    ASSERT_EQ(idle.size(), 1u);

    // An idle instance and the one in use die with a scene helper's sweep.
    Destroy(idle[0]);
    Destroy(&used->Host());
    Frames(1);
    LogCapture log;
    // The only instance in use is dead by now, so the release has to pass over its entry without
    // an error.
    ObjectPooler::ReleasePoolObjects(&t);
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);
    PoolProbe* next = ObjectPooler::TakeFromPool(&t);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Host().ActiveInHierarchy());
    // The name counts living instances: both of the original two are gone and one was made, so it
    // reads 1 and not 3.
    EXPECT_EQ(ObjectPooler::Holder(&t.Host())->Name(), "[1] Fragile");

    // The holder itself goes: the next return makes a new one.
    Destroy(ObjectPooler::Holder(&t.Host()));
    Frames(1);
    ObjectPooler::ReturnToPool(next);
    SceneObject* holder = ObjectPooler::Holder(&t.Host());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(next->Host().Parent(), holder);
    EXPECT_EQ(holder->Parent(), &ObjectPooler::Instance()->Host());
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);
}

TEST_F(ObjectPoolerTest, IdleInstancesSurviveTheSceneTheyWereTakenInBeingUnloaded) {
    PoolProbe& t = Template("Lasting");
    ObjectPooler::SetPoolSize(&t, 1);
    SceneObject& parent = Make("LevelRoot");
    PoolProbe* taken = ObjectPooler::TakeFromPool(&t, &parent.GetTransform());
    ASSERT_NE(taken, nullptr);
    // Needed because the instance will be destroyed with the scene, after which `taken` itself
    // must not be used.
    Ref<SceneObject> takenRef(taken->Host());
    // The pool's single instance is already out, so this one is newly made. It was taken without a
    // parent and goes back under the holder, in the keep-alive scene, before the unload.
    PoolProbe* kept = ObjectPooler::TakeFromPool(&t);
    ObjectPooler::ReturnToPool(kept);

    World().UnloadScene(TestScene());
    Frames(1);
    EXPECT_EQ(takenRef, nullptr);  // went with its parent
    EXPECT_EQ(Idle(t), std::vector<SceneObject*>{&kept->Host()});
    // The instance that died while in use must also drop out of the list, although nobody returned
    // it.
    EXPECT_TRUE(Used(t).empty());
}

}  // namespace object_pooler_test
