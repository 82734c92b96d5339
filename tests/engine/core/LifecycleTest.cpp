// Creation, the first frame, the order of one frame, execution order,
// exceptions in callbacks, quit and teardown.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "engine/core/LifecycleHooks.h"
#include "engine/core/World.h"
#include "tests/engine/core/Probe.h"

namespace lifecycle_test {

using namespace engine;
using probe_test::AllCalls;
using probe_test::Calls;
using probe_test::CallsOf;
using probe_test::ClearCalls;
using probe_test::Journal;
using probe_test::Probe;

// The three subclasses differ from Probe only in executionOrder. Lower values run earlier, and a
// plain Probe falls between -1000 and 10.
class LibraryProbe : public Probe {
    TOLM_CLASS(LibraryProbe, Probe)
public:
    static constexpr int executionOrder = -1100;
};
class SingletonProbe : public Probe {
    TOLM_CLASS(SingletonProbe, Probe)
public:
    static constexpr int executionOrder = -1000;
};
class LateProbe : public Probe {
    TOLM_CLASS(LateProbe, Probe)
public:
    static constexpr int executionOrder = 10;
};
TOLM_REFLECT(LibraryProbe, "test.lifecycle.LibraryProbe") {}
TOLM_REFLECT(SingletonProbe, "test.lifecycle.SingletonProbe") {}
TOLM_REFLECT(LateProbe, "test.lifecycle.LateProbe") {}

// Never ends by itself. It reads p again after each resume, so the probe must outlive the routine.
Routine EveryFrame(Probe* p) {
    for (;;) {
        p->Record("Routine");
        co_await NextFrame{};
    }
}

class LifecycleTest : public probe_test::ProbeTest {
protected:
    // Clears the journal first, so the result holds the calls of this one frame. It is a copy,
    // which a later ClearCalls leaves alone.
    Journal Frame(double seconds = kFrame) {
        ClearCalls();
        World().Frame(seconds);
        return AllCalls();
    }
};

TEST_F(LifecycleTest, CreationFirstFrameEveryFrameDestruction) {
    Probe& a = MakeProbe("A");
    EXPECT_EQ(AllCalls(), (Journal{"A:OnCreate", "A:OnEnable"}));
    // 1/60 s is less than a physics step; the second frame holds one.
    EXPECT_EQ(Frame(), (Journal{"A:OnFirstFrame", "A:Update", "A:LateFrame"}));
    // Time left over from a frame carries into the next: 2/60 s together hold one physics step,
    // and 3/60 s hold two, so the third frame runs one more.
    EXPECT_EQ(Frame(), (Journal{"A:PhysicsStep", "A:Update", "A:LateFrame"}));
    Destroy(&a.Host());
    // Destroy only marks the object. A still gets its whole frame, and OnDisable and OnDestroy
    // follow after LateFrame.
    EXPECT_EQ(Frame(), (Journal{"A:PhysicsStep", "A:Update", "A:LateFrame", "A:OnDisable", "A:OnDestroy"}));
    EXPECT_EQ(Frame(), Journal{});
}

TEST_F(LifecycleTest, AddOnAnInactiveObjectWaitsForItsFirstActivation) {
    SceneObject& parent = Make("Parent");
    parent.SetActive(false);
    SceneObject& own = Make("Own");
    own.SetActive(false);
    own.Add<Probe>();
    Make("Child", &parent).Add<Probe>();  // active itself, inactive through its parent
    Frames(2);
    EXPECT_EQ(AllCalls(), Journal{});

    // OnCreate and OnEnable run inside SetActive itself, with no frame in between. OnFirstFrame
    // waits for the next frame.
    own.SetActive(true);
    EXPECT_EQ(AllCalls(), (Journal{"Own:OnCreate", "Own:OnEnable"}));
    ClearCalls();
    parent.SetActive(true);
    EXPECT_EQ(AllCalls(), (Journal{"Child:OnCreate", "Child:OnEnable"}));
    EXPECT_EQ(Calls({"OnFirstFrame"}).size(), 0u);
    EXPECT_EQ(Frame(), (Journal{"Own:OnFirstFrame", "Child:OnFirstFrame", "Own:PhysicsStep", "Child:PhysicsStep",
                                "Own:Update", "Child:Update", "Own:LateFrame", "Child:LateFrame"}));

    // A second activation creates nothing again.
    ClearCalls();
    own.SetActive(false);
    own.SetActive(true);
    EXPECT_EQ(CallsOf("Own"), (Journal{"Own:OnDisable", "Own:OnEnable"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsOnTheNextFrame) {
    MakeProbe("A");
    Frames(1);
    bool added = false;
    // The action runs at every Update of A, so the flag keeps the second frame from making another
    // B.
    probe_test::At("A:Update", [&](Probe& a) {
        if (!added) MakeProbe("B", &a.Host());
        added = true;
    });
    // B is created and enabled at once, in the middle of A's Update, but gets neither Update nor
    // LateFrame until its OnFirstFrame has run.
    EXPECT_EQ(Frame(), (Journal{"A:PhysicsStep", "A:Update", "B:OnCreate", "B:OnEnable", "A:LateFrame"}));
    EXPECT_EQ(Frame(), (Journal{"B:OnFirstFrame", "A:PhysicsStep", "B:PhysicsStep", "A:Update", "B:Update",
                                "A:LateFrame", "B:LateFrame"}));
}

TEST_F(LifecycleTest, FirstFrameRunsBeforeThePhysicsStepsOfItsFrame) {
    MakeProbe("A");
    EXPECT_EQ(Frame(0.05), (Journal{"A:OnFirstFrame", "A:PhysicsStep", "A:PhysicsStep", "A:Update", "A:LateFrame"}));
}

TEST_F(LifecycleTest, ComponentsMadeInOnFirstFrameGetTheirsInTheSameFrame) {
    MakeProbe("A");
    // B's own action can be set after B is made, because B's OnFirstFrame is still waiting while
    // A's runs.
    probe_test::At("A:OnFirstFrame", [this](Probe& a) {
        MakeProbe("B", &a.Host());
        probe_test::At("B:OnFirstFrame", [this](Probe& b) { MakeProbe("C", &b.Host()); });
    });
    // First frames are worked through until none is left, so C, made two levels deep, still joins
    // this frame's Update. No PhysicsStep shows, as 1/60 s is too short for one.
    EXPECT_EQ(Frame(), (Journal{"A:OnFirstFrame", "B:OnCreate", "B:OnEnable", "B:OnFirstFrame", "C:OnCreate",
                                "C:OnEnable", "C:OnFirstFrame", "A:Update", "B:Update", "C:Update", "A:LateFrame",
                                "B:LateFrame", "C:LateFrame"}));
}

TEST_F(LifecycleTest, OneFrameRunsPhysicsThenUpdateThenRoutinesThenLateFrame) {
    Probe& a = MakeProbe("A");
    MakeProbe("B");
    a.StartRoutine(EveryFrame(&a));
    // Gets the OnFirstFrame calls over with, so that they stay out of the frame checked below.
    Frames(1);
    // Two steps are due: each runs PhysicsStep for all before the next.
    EXPECT_EQ(Frame(0.04), (Journal{"A:PhysicsStep", "B:PhysicsStep", "A:PhysicsStep", "B:PhysicsStep", "A:Update",
                                    "B:Update", "A:Routine", "A:LateFrame", "B:LateFrame"}));
}

TEST_F(LifecycleTest, ExecutionOrderThenCreationOrder) {
    // Made in the reverse of the order they must run in.
    Make("Late").Add<LateProbe>();
    // Plain2 is made before Plain1, so sorting by name could not pass for creation order.
    Make("Plain2").Add<Probe>();
    Make("Plain1").Add<Probe>();
    Make("Singleton").Add<SingletonProbe>();
    Make("Library").Add<LibraryProbe>();
    const Journal want = {"Library", "Singleton", "Plain2", "Plain1", "Late"};
    // Keeps the part before the colon: "Library:Update" becomes "Library".
    auto names = [](const Journal& calls) {
        Journal out;
        for (const std::string& c : calls) out.push_back(c.substr(0, c.find(':')));
        return out;
    };
    // 0.02 s is long enough for one physics step, so this single frame yields all four callbacks
    // checked below, each once per probe.
    World().Frame(0.02);
    for (const char* cb : {"OnFirstFrame", "PhysicsStep", "Update", "LateFrame"}) {
        SCOPED_TRACE(cb);
        EXPECT_EQ(names(Calls({cb})), want);
    }

    // Components that rejoin the lists in the middle of an Update (here all of
    // them, re-enabled by the first one to run) keep that order.
    probe_test::At("Library:Update", [this](Probe&) {
        // The action stays set for later frames too. This limits the rejoining to the second
        // frame, so that the third, which is checked, runs undisturbed.
        if (Time::FrameCount() != 2) return;
        for (Probe* p : World().FindAll<Probe>()) {
            p->Enabled(false);
            p->Enabled(true);
        }
    });
    Frames(1);
    ClearCalls();
    Frames(1);
    EXPECT_EQ(names(Calls({"Update"})), want);
    EXPECT_EQ(names(Calls({"LateFrame"})), want);
}

// Every callback, thrown from in turn: the exception is logged once for each
// time the callback ran, and neither that component's nor another's
// callbacks change.
TEST_F(LifecycleTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    // Quit comes before Destroy so that A is still there for OnQuit, and the last frame carries
    // the destruction out. One run thus takes A through every callback listed below.
    auto scenario = [this] {
        Probe& a = MakeProbe("A");
        MakeProbe("B");
        Frames(3);
        World().Quit();
        Destroy(&a.Host());
        Frames(1);
    };
    // This run has no throw rule, and its journals are what every throwing run must reproduce.
    scenario();
    const Journal refA = CallsOf("A");
    const Journal refB = CallsOf("B");

    for (const char* cb : {"OnCreate", "OnEnable", "OnFirstFrame", "PhysicsStep", "Update", "LateFrame", "OnDisable",
                           "OnDestroy", "OnQuit"}) {
        SCOPED_TRACE(cb);
        // The first reset drops the last turn's throw rule before the old world is torn down. The
        // second drops what that teardown recorded, such as B's OnDisable and OnDestroy. ThrowIn
        // has to come after both, or its rule would be lost.
        probe_test::ResetProbes();
        RebuildWorld();
        probe_test::ResetProbes();
        probe_test::ThrowIn("A", cb);
        // Starts only after the rebuild, so it counts the exceptions of this scenario alone.
        LogCapture log;
        scenario();
        EXPECT_EQ(CallsOf("A"), refA);
        EXPECT_EQ(CallsOf("B"), refB);
        const auto times = std::count(refA.begin(), refA.end(), std::string("A:") + cb);
        // Without this, a callback that never ran would pass the counts below as 0 == 0.
        ASSERT_GT(times, 0);
        // The total and the count by text must both equal times, so there is no exception with any
        // other text. For Update the text is "Update of Probe on 'A': probe threw in A:Update".
        EXPECT_EQ(log.CountOf(LogKind::Exception), times);
        const std::string text = std::string(cb) + " of Probe on 'A': probe threw in A:" + cb;
        EXPECT_EQ(log.CountOf(LogKind::Exception, text), times);
    }
}

TEST_F(LifecycleTest, QuitRunsOnQuitOnceForEveryComponent) {
    MakeProbe("A");
    MakeProbe("B", &Make("Parent"));
    Make("Late").Add<LateProbe>();
    Make("Library").Add<LibraryProbe>();
    Frames(1);
    // A handler that asks to quit again changes nothing.
    probe_test::At("A:OnQuit", [this](Probe&) { World().Quit(); });
    ClearCalls();
    World().Quit();
    EXPECT_TRUE(World().Quitting());
    World().Quit();
    // OnQuit follows execution order too: Library was made last but comes first. The journal spans
    // both outside calls to Quit and the one from A's handler, yet each probe appears once.
    EXPECT_EQ(AllCalls(), (Journal{"Library:OnQuit", "A:OnQuit", "B:OnQuit", "Late:OnQuit"}));
}

TEST_F(LifecycleTest, TeardownDisablesThenDestroysSceneObjects) {
    Probe& p = MakeProbe("P");
    MakeProbe("C", &p.Host());
    SceneObject& sleeping = Make("Sleeping");
    sleeping.SetActive(false);
    sleeping.Add<Probe>();  // never created: nothing to tear down
    SceneObject& kept = Make("Kept");
    kept.Add<Probe>();
    World().KeepAlive(kept);
    Frames(1);
    ClearCalls();
    // Ends the old world while the test still runs. The journal is global, so the calls made
    // during the teardown can be read afterwards.
    RebuildWorld();
    // A hierarchy is disabled whole, then destroyed, parents first.
    EXPECT_EQ(CallsOf({"P", "C"}), (Journal{"P:OnDisable", "C:OnDisable", "P:OnDestroy", "C:OnDestroy"}));
    // Being kept alive does not spare an object when the world itself ends.
    EXPECT_EQ(CallsOf("Kept"), (Journal{"Kept:OnDisable", "Kept:OnDestroy"}));
    EXPECT_EQ(CallsOf("Sleeping"), Journal{});
}

// The hook also runs when other tests' worlds end, so the test compares against the count it
// started with.
int g_teardowns = 0;
TOLM_TEARDOWN_HOOK(CountTeardownsForLifecycleTest) { ++g_teardowns; }

// A plain TEST, because a fixture's World would still be living here and hold the hooks back.
TEST(TeardownHooksTest, RunOnceTheLastLivingWorldHasEnded) {
    const int before = g_teardowns;
    {
        World outer;
        { World scratch; }
        EXPECT_EQ(g_teardowns, before);  // the outer World still lives
    }
    EXPECT_EQ(g_teardowns, before + 1);
    { World next; }
    // The hooks are not used up: they run again each time the number of living worlds drops to
    // none.
    EXPECT_EQ(g_teardowns, before + 2);
}

}  // namespace lifecycle_test
