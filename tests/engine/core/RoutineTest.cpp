// Routines: how they start, wait, nest, stop and fail.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace routine_test {

using namespace engine;
using Steps = std::vector<std::string>;

// Checks when routines run by letting them write "what@frame" notes into a list and comparing that
// list exactly, so both the order of the steps and the frame they fall in are tested. Runner adds
// nothing to Component and merely hosts the routines. A routine runs inside StartRoutine up to its
// first wait, and the Frames calls then advance the world and resume it. Routines write through
// raw pointers to lists and flags owned by the test, so these must outlive any routine that uses
// them.
class Runner : public Component {
    TOLM_CLASS(Runner, Component)
};
TOLM_REFLECT(Runner, "test.routine.Runner") {}

// "what@frame"
void Note(Steps* steps, const std::string& what) { steps->push_back(what + "@" + std::to_string(Time::FrameCount())); }

// Sets a flag when the routine's frame is destroyed (it ended, was stopped,
// or was dropped with its host).
struct Sentinel {
    // Points outside the coroutine frame, so the test can still read the flag after the frame is
    // gone.
    bool* gone;
    ~Sentinel() { *gone = true; }
};

// Leaves one tick per frame and notes "end" one frame after the last tick: n = 2 started in frame
// 0 gives tick@0, tick@1, end@2.
Routine Ticks(Steps* steps, int n) {
    for (int i = 0; i < n; ++i) {
        Note(steps, "tick");
        co_await NextFrame{};
    }
    Note(steps, "end");
}

// The loop has no exit, so the sentinel can fire only when the suspended frame is destroyed from
// outside, by a stop or with the host.
Routine Forever(Steps* steps, bool* gone) {
    Sentinel s{gone};
    for (;;) {
        Note(steps, "tick");
        co_await NextFrame{};
    }
}

Routine Child(Steps* steps, int frames) {
    Note(steps, "child begin");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    Note(steps, "child end");
}

Routine Parent(Steps* steps) {
    Note(steps, "parent begin");
    co_await Child(steps, 2);
    Note(steps, "parent after child");
    co_await Child(steps, 0);  // ends at once: no frame passes
    Note(steps, "parent after instant child");
    co_await NextFrame{};
    Note(steps, "parent end");
}

// With afterFrames 0 there is no wait before the throw, so it happens while StartRoutine is still
// running.
Routine Throws(Steps* steps, int afterFrames) {
    for (int i = 0; i < afterFrames; ++i) co_await NextFrame{};
    Note(steps, "throw");
    throw std::runtime_error("routine failed");
}

Routine AwaitsAThrower(Steps* steps) {
    co_await Throws(steps, 1);
    Note(steps, "parent went on");
}

Routine WaitFor(Steps* steps, float seconds, bool unscaled) {
    if (unscaled)
        co_await WaitSecondsUnscaled{seconds};
    else
        co_await WaitSeconds{seconds};
    Note(steps, "done");
}

// The condition is taken by value so that it lives in the coroutine frame; the caller's temporary
// is gone by the time the later checks run.
Routine Until(Steps* steps, std::function<bool()> condition) {
    co_await WaitUntil(std::move(condition));
    Note(steps, "done");
}

Routine StartsAnother(Steps* steps, Component* host) {
    Note(steps, "outer");
    co_await NextFrame{};
    host->StartRoutine(Ticks(steps, 1));
    Note(steps, "outer end");
}

class RoutineTest : public tolm::testing::TestWorld {
protected:
    Runner& MakeHost(std::string_view name = "H") { return *Make(name).Add<Runner>(); }
    Steps steps;
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOnceAFrame) {
    Runner& h = MakeHost();
    h.StartRoutine(Ticks(&steps, 2));
    EXPECT_EQ(steps, Steps{"tick@0"});
    EXPECT_EQ(World().RoutineCount(), 1u);
    Frames(3);
    EXPECT_EQ(steps, (Steps{"tick@0", "tick@1", "end@2"}));
    EXPECT_EQ(World().RoutineCount(), 0u);
}

TEST_F(RoutineTest, NextFrameNeverEndsInTheFrameTheWaitBegan) {
    // Started inside a frame (here, by another routine during the routine
    // pass): the first wait ends on the next frame, not later in this pass.
    Runner& h = MakeHost();
    // In frame 1 the outer routine starts Ticks, which runs at once to its own first wait. That
    // puts tick@1 before "outer end@1", and "end" has to wait for frame 2.
    h.StartRoutine(StartsAnother(&steps, &h));
    Frames(3);
    EXPECT_EQ(steps, (Steps{"outer@0", "tick@1", "outer end@1", "end@2"}));
}

// The expected frame is the wait divided by the scaled frame length: 0.5 s at scale 0.5 advances
// 1/120 s a frame and takes 60 frames. A wait of 0 s still takes one frame.
struct WaitCase {
    float timeScale;
    float seconds;
    bool unscaled;
    int frames;  // frame (of 1/60 s) the wait ends in
};

TEST_F(RoutineTest, WaitSecondsFollowsTheTimeScaleAndUnscaledDoesNot) {
    const WaitCase cases[] = {
            {1, 0.5f, false, 30}, {1, 0.1f, false, 6}, {1, 0.2f, false, 12},   {0.5f, 0.5f, false, 60},
            {2, 0.5f, false, 15}, {1, 0.0f, false, 1}, {0.5f, 0.5f, true, 30}, {0, 0.3f, true, 18},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << ", " << c.seconds << " s"
                                        << (c.unscaled ? " unscaled" : ""));
        // A new world counts frames from 0 again, which the expected "done@" note relies on. The
        // scale is set afterwards, on the new world.
        RebuildWorld();
        steps.clear();
        Time::TimeScale(c.timeScale);
        MakeHost().StartRoutine(WaitFor(&steps, c.seconds, c.unscaled));
        // Stopping one frame short proves that the wait does not end early; the single frame after
        // it proves that it is not late.
        Frames(c.frames - 1);
        EXPECT_TRUE(steps.empty());
        Frames(1);
        EXPECT_EQ(steps, Steps{"done@" + std::to_string(c.frames)});
    }
}

TEST_F(RoutineTest, TimeScaleZeroPausesAWait) {
    // 0.25 s is 15 frames at scale 1. Six pass before the pause and nine after it, while the 600
    // paused frames advance only the frame count: 6 + 600 + 9 = 615.
    MakeHost().StartRoutine(WaitFor(&steps, 0.25f, false));
    Frames(6);
    Time::TimeScale(0);
    Frames(600);
    EXPECT_TRUE(steps.empty());
    Time::TimeScale(1);
    Frames(8);
    EXPECT_TRUE(steps.empty());
    Frames(1);
    EXPECT_EQ(steps, Steps{"done@615"});
}

TEST_F(RoutineTest, WaitUntilChecksOnceAFrameFromTheNextFrame) {
    int checks = 0;
    bool open = true;  // already true: still waits for the next frame
    MakeHost().StartRoutine(Until(&steps, [&] {
        ++checks;
        return open && Time::FrameCount() >= 3;
    }));
    EXPECT_EQ(checks, 0);
    Frames(2);
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(steps.empty());
    // Runs on to frame 5, but the condition holds in frame 3 and is not called again, so the count
    // stays at 3.
    Frames(3);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(steps, Steps{"done@3"});
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    MakeHost().StartRoutine(Parent(&steps));
    Frames(4);
    // The parent resumes in the same frame its child ends in, so both children end in frame 2 and
    // only the parent's own wait moves on to frame 3.
    EXPECT_EQ(steps, (Steps{"parent begin@0", "child begin@0", "child end@2", "parent after child@2", "child begin@2",
                            "child end@2", "parent after instant child@2", "parent end@3"}));
    EXPECT_EQ(World().RoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppedByHandleOrAllAtOnce) {
    Runner& h = MakeHost();
    bool firstGone = false, secondGone = false, thirdGone = false;
    Steps other;
    RoutineHandle first = h.StartRoutine(Forever(&steps, &firstGone));
    h.StartRoutine(Forever(&other, &secondGone));
    h.StartRoutine(Forever(&other, &thirdGone));
    Frames(1);
    // Stopped between frames 1 and 2, so tick@1 is the last note. The two other routines on the
    // same host must survive this.
    h.StopRoutine(first);
    Frames(2);
    EXPECT_EQ(steps, (Steps{"tick@0", "tick@1"}));
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(World().RoutineCount(), 2u);

    h.StopAllRoutines();
    EXPECT_EQ(World().RoutineCount(), 0u);
    // Emptied so that any tick after the stop would show.
    other.clear();
    Frames(2);
    EXPECT_TRUE(other.empty());
    EXPECT_TRUE(secondGone && thirdGone);
}

TEST_F(RoutineTest, DestroyingTheHostEndsItsRoutines) {
    // Destroyed at the end of frame 2: the routine still runs in that frame,
    // never after.
    Runner& deferred = MakeHost("Deferred");
    Runner& now = MakeHost("Now");
    bool deferredGone = false, nowGone = false;
    Steps nowSteps;
    deferred.StartRoutine(Forever(&steps, &deferredGone));
    now.StartRoutine(Forever(&nowSteps, &nowGone));
    Frames(1);
    Destroy(&deferred.Host());
    DestroyNow(&now);  // the component alone, at once
    Frames(4);
    EXPECT_EQ(steps, (Steps{"tick@0", "tick@1", "tick@2"}));
    EXPECT_EQ(nowSteps, (Steps{"tick@0", "tick@1"}));
    EXPECT_TRUE(deferredGone);
    EXPECT_TRUE(nowGone);
    EXPECT_EQ(World().RoutineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
    Runner& h = MakeHost();
    Steps ticks;
    LogCapture log;
    h.StartRoutine(Throws(&steps, 0));  // throws before its first wait
    // The exception is logged inside StartRoutine and does not reach its caller.
    EXPECT_EQ(log.CountOf(LogKind::Exception, "routine failed"), 1);
    h.StartRoutine(Throws(&steps, 2));
    h.StartRoutine(AwaitsAThrower(&steps));  // fails inside the routine it awaits
    h.StartRoutine(Ticks(&ticks, 4));
    h.StartRoutine(Until(&steps, []() -> bool { throw std::runtime_error("condition failed"); }));
    Frames(5);
    EXPECT_EQ(steps, (Steps{"throw@0", "throw@1", "throw@2"}));
    // The awaited thrower counts once: its exception ends the awaiting parent too, which therefore
    // never notes "parent went on", but the pair leaves a single log entry.
    EXPECT_EQ(log.CountOf(LogKind::Exception, "routine failed"), 3);
    EXPECT_EQ(log.CountOf(LogKind::Exception, "condition failed"), 1);
    EXPECT_EQ(log.CountOf(LogKind::Exception), 4);
    EXPECT_EQ(ticks.back(), "end@4");  // the others went on
    EXPECT_EQ(World().RoutineCount(), 0u);
}

}  // namespace routine_test
