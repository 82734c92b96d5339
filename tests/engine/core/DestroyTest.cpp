// Deferred and immediate destruction, the live test, scene unload and
// KeepAlive.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/engine/core/Probe.h"

namespace destroy_test {

using namespace engine;
using probe_test::AllCalls;
using probe_test::Calls;
using probe_test::CallsOf;
using probe_test::ClearCalls;
using probe_test::Journal;
using probe_test::Probe;

// Each test builds a small hierarchy of probes, destroys part of it and compares the journal of
// "label:callback" entries with the exact sequence expected. Destroy only marks its target, and
// the teardown runs after the LateFrame calls, so most tests need a frame between the request and
// the checks. Frame() empties the journal first, which keeps creation calls out of the comparison.
// A Ref compares equal to nullptr once its target is gone, so the tests check those instead of
// touching raw references after the teardown.
class DestroyTest : public probe_test::ProbeTest {
protected:
    // Runs one frame; what the probes recorded in it.
    Journal Frame() {
        ClearCalls();
        Frames(1);
        return AllCalls();
    }
};

TEST_F(DestroyTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    Probe& a = MakeProbe("A");
    Ref<SceneObject> object = &a.Host();
    Ref<Probe> probe = &a;
    // Gets OnFirstFrame out of the way, so the frame compared below shows only the recurring calls
    // and the teardown.
    Frames(1);

    Destroy(object.Get());
    // Pending and dead are separate states: the object reports the request at once, while Refs to
    // it still compare as live.
    EXPECT_TRUE(object->DestroyPending());
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(World().FindFirst<Probe>(), &a);  // still live, still found
    EXPECT_EQ(Frame(), (Journal{"A:PhysicsStep", "A:Update", "A:LateFrame", "A:OnDisable", "A:OnDestroy"}));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(probe, nullptr);
    EXPECT_EQ(World().FindFirst<Probe>(), nullptr);
}

TEST_F(DestroyTest, DestroyingAParentDisablesAllThenDestroysParentsFirst) {
    Probe& p = MakeProbe("P");
    Probe& c = MakeProbe("C", &p.Host());
    MakeProbe("G", &c.Host());
    MakeProbe("C2", &p.Host());
    // FindAll walks the hierarchy depth first, giving P, C, G, C2, so index 2 is G.
    Ref<Probe> grandchild = World().FindAll<Probe>()[2];
    Frames(1);
    ClearCalls();
    // No callback is running here, so the whole tree goes inside this call and no frame is needed
    // before the checks.
    DestroyNow(&p.Host());
    EXPECT_EQ(AllCalls(), (Journal{"P:OnDisable", "C:OnDisable", "G:OnDisable", "C2:OnDisable", "P:OnDestroy",
                                   "C:OnDestroy", "G:OnDestroy", "C2:OnDestroy"}));
    EXPECT_EQ(grandchild, nullptr);
    EXPECT_TRUE(TestScene().Roots().empty());
}

TEST_F(DestroyTest, DestroyingTwiceOrAChildOfADestroyedParentIsHarmless) {
    Probe& p = MakeProbe("P");
    Probe& c = MakeProbe("C", &p.Host());
    // The child is requested before its parent, so it goes first, ahead of the usual parents-first
    // order within one tree.
    Destroy(&c.Host());
    Destroy(&p.Host());
    Destroy(&p.Host());
    // Names the component, not the object. Its host is already pending, so this must not lead to a
    // second OnDestroy.
    Destroy(&c);
    Frames(1);
    EXPECT_EQ(Calls({"OnDestroy"}), (Journal{"C:OnDestroy", "P:OnDestroy"}));
    // One more frame shows that no repeated request was left over to run late.
    Frames(1);
    EXPECT_EQ(Calls({"OnDestroy"}).size(), 2u);
}

TEST_F(DestroyTest, DestroyFromInsideCallbacks) {
    // A destroys itself in its Update and B (which runs after it); B destroys
    // C at once, which waits for the end of the frame with a warning.
    MakeProbe("A");
    Probe& b = MakeProbe("B");
    Probe& c = MakeProbe("C");
    Frames(1);
    probe_test::At("A:Update", [&](Probe& self) {
        Destroy(&self.Host());
        Destroy(&b.Host());
    });
    probe_test::At("B:Update", [&](Probe&) { DestroyNow(&c.Host()); });
    LogCapture log;
    // Being pending stops nothing: B and C still get their Update and LateFrame. The three are
    // separate requests, so each object finishes OnDisable and OnDestroy before the next starts,
    // in the order requested: A, B, then C.
    EXPECT_EQ(Frame(), (Journal{"A:PhysicsStep", "B:PhysicsStep", "C:PhysicsStep", "A:Update", "B:Update", "C:Update",
                                "A:LateFrame", "B:LateFrame", "C:LateFrame", "A:OnDisable", "A:OnDestroy",
                                "B:OnDisable", "B:OnDestroy", "C:OnDisable", "C:OnDestroy"}));
    EXPECT_EQ(log.CountOf(LogKind::Warning, "DestroyNow: 'C'"), 1);
    EXPECT_TRUE(TestScene().Roots().empty());
}

TEST_F(DestroyTest, DestroyNowOutsideCallbacksIsImmediate) {
    Probe& a = MakeProbe("A");
    Ref<SceneObject> object = &a.Host();
    DestroyNow(object.Get());
    // The journal was not cleared after creation, so it holds the whole life of A, with no frame
    // callback in between.
    EXPECT_EQ(AllCalls(), (Journal{"A:OnCreate", "A:OnEnable", "A:OnDisable", "A:OnDestroy"}));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Frame(), Journal{});  // its pending first frame went with it
}

TEST_F(DestroyTest, AComponentAloneGoesAndItsObjectStays) {
    SceneObject& o = Make("O");
    Probe* first = o.Add<Probe>();
    // Both probes sit on one object, so only the labels tell them apart. Add has already run
    // OnCreate and OnEnable by now, which is why the journal is cleared before the comparison.
    first->label = "First";
    o.Add<Probe>()->label = "Second";
    Frames(1);
    ClearCalls();
    Destroy(first);
    // Components() leaves out the transform, so the count is the two probes. The first stays in
    // the list until the frame ends.
    EXPECT_EQ(o.Components().size(), 2u);
    EXPECT_EQ(Frame(), (Journal{"First:PhysicsStep", "Second:PhysicsStep", "First:Update", "Second:Update",
                                "First:LateFrame", "Second:LateFrame", "First:OnDisable", "First:OnDestroy"}));
    ASSERT_EQ(o.Components().size(), 1u);
    // Get returns the first match in added order, so it now finds the second probe.
    EXPECT_EQ(o.Get<Probe>()->label, "Second");
}

TEST_F(DestroyTest, ATransformCannotBeDestroyedAlone) {
    SceneObject& o = Make("O");
    LogCapture log;
    Destroy(&o.GetTransform());
    // Both forms refuse and log an error each, which makes the two counted below.
    DestroyNow(&o.GetTransform());
    Frames(1);
    EXPECT_EQ(log.CountOf(LogKind::Error, "transform of 'O'"), 2);
    EXPECT_EQ(&o.GetTransform().Host(), &o);
    EXPECT_EQ(TestScene().Roots().size(), 1u);
}

TEST_F(DestroyTest, OnlyCreatedComponentsGetOnDestroy) {
    SceneObject& sleeping = Make("Sleeping");
    // Must come before Add: on an active object Add would run OnCreate at once, and the probe
    // would then be owed an OnDestroy.
    sleeping.SetActive(false);
    sleeping.Add<Probe>();
    SceneObject& woken = Make("Woken");
    woken.SetActive(false);
    woken.Add<Probe>();
    woken.SetActive(true);
    woken.SetActive(false);  // created once, now inactive: OnDestroy without OnDisable
    // Drops the create, enable and disable calls of Woken, leaving only what the destruction
    // itself causes.
    ClearCalls();
    Destroy(&sleeping);
    Destroy(&woken);
    Frames(1);
    EXPECT_EQ(AllCalls(), (Journal{"Woken:OnDestroy"}));
}

TEST_F(DestroyTest, HandlersMayAddOrDestroyWhileAnObjectIsDestroyed) {
    // While P goes: its OnDisable adds a child and a component, its OnDestroy
    // adds another component (to the list being walked) and destroys Other.
    Probe& p = MakeProbe("P");
    MakeProbe("C", &p.Host());
    Probe& other = MakeProbe("Other");
    Ref<Probe> otherRef = &other;
    Frames(1);
    probe_test::At("P:OnDisable", [this](Probe& self) {
        MakeProbe("Late child", &self.Host());
        self.Host().Add<Probe>()->label = "Added in OnDisable";
    });
    probe_test::At("P:OnDestroy", [&](Probe& self) {
        // A vector that grows by eight may move its storage, and an iterator held over it would
        // then dangle. The walk over the components has to survive that.
        for (int i = 0; i < 8; ++i) self.Host().Add<Probe>()->label = "Added in OnDestroy";
        // Called from a callback, so it waits its turn: Other goes after the whole of P's tree,
        // but still within the same frame.
        DestroyNow(&other.Host());
    });
    ClearCalls();
    LogCapture log;
    Destroy(&p.Host());
    Frames(1);
    EXPECT_EQ(otherRef, nullptr);
    EXPECT_TRUE(TestScene().Roots().empty());
    // Components added to an object already being destroyed are removed with it and record nothing
    // under these labels.
    EXPECT_EQ(CallsOf({"Added in OnDisable", "Added in OnDestroy"}), Journal{});
    // "Late child" is absent although the scene ends up empty: it was removed without an
    // OnDestroy.
    EXPECT_EQ(Calls({"OnDestroy"}), (Journal{"P:OnDestroy", "C:OnDestroy", "Other:OnDestroy"}));
}

TEST_F(DestroyTest, OnDestroyOfAChildMayDestroyItsParent) {
    Probe& p = MakeProbe("P");
    Probe& c = MakeProbe("C", &p.Host());
    // The parent is requested while its child is halfway through destruction. The child must not
    // be torn down again as part of the parent's tree, so C appears once below.
    probe_test::At("C:OnDestroy", [&](Probe&) { DestroyNow(&p.Host()); });
    LogCapture log;
    Destroy(&c.Host());
    Frames(1);
    EXPECT_EQ(Calls({"OnDestroy"}), (Journal{"C:OnDestroy", "P:OnDestroy"}));
    EXPECT_TRUE(TestScene().Roots().empty());
}

TEST_F(DestroyTest, UnloadSceneDestroysItsRootsAtTheEndOfTheFrameButKeptAliveOnes) {
    Probe& kept = MakeProbe("Kept");
    MakeProbe("Child", &kept.Host());
    MakeProbe("Gone");
    // Moves the root to the keep-alive scene at once and takes its children along, so the unload
    // below no longer reaches them.
    World().KeepAlive(kept.Host());
    EXPECT_EQ(kept.Host().GetScene(), &World().KeepAliveScene());
    Frames(1);

    World().UnloadScene(TestScene());
    EXPECT_EQ(Frame(), (Journal{"Kept:PhysicsStep", "Child:PhysicsStep", "Gone:PhysicsStep", "Kept:Update",
                                "Child:Update", "Gone:Update", "Kept:LateFrame", "Child:LateFrame", "Gone:LateFrame",
                                "Gone:OnDisable", "Gone:OnDestroy"}));
    // The unloaded scene has left the list by the end of the frame. The keep-alive scene counts as
    // loaded and remains.
    EXPECT_EQ(World().LoadedScenes(), std::vector<Scene*>{&World().KeepAliveScene()});
    EXPECT_EQ(World().FindAll<Probe>().size(), 2u);
    EXPECT_EQ(kept.Host().GetTransform().ChildCount(), 1);
}

TEST_F(DestroyTest, KeepAliveOfANonRootWarnsAndDoesNothing) {
    SceneObject& parent = Make("Parent");
    SceneObject& child = Make("Child", &parent);
    LogCapture log;
    // Only roots can be kept alive. The call leaves the child under its parent and in its scene,
    // as the checks below confirm.
    World().KeepAlive(child);
    EXPECT_EQ(log.CountOf(LogKind::Warning, "'Child' is not a root"), 1);
    EXPECT_EQ(child.Parent(), &parent);
    EXPECT_EQ(child.GetScene(), &TestScene());
    EXPECT_TRUE(World().KeepAliveScene().Roots().empty());
}

}  // namespace destroy_test
