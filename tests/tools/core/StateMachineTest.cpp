// StateMachineComponent / State: collection at creation, switching order and
// Activate, lookups by exact class, removal, per-frame forwarding, switches
// asked for from inside a switch. StateMachineUpdater's events.
// StateMachineLite: handlers by name, caching, elapsed time, driving.

#include "tools/core/StateMachine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"
#include "tools/core/StateMachineLite.h"
#include "tools/core/StateMachineUpdater.h"

namespace state_machine_test {

using namespace engine;
using namespace PellkinTools::Core::DesignPatterns;
using PellkinTools::Core::DesignPatterns::Helpers::StateMachineUpdater;

std::vector<std::string> g_log;

class Machine : public StateMachineComponent<Machine> {
    TOLM_CLASS(Machine, StateMachineComponent<Machine>)
};

// Records every call with its label.
class Probe : public State<Machine> {
    TOLM_CLASS(Probe, State<Machine>)
public:
    void StartState() override {
        State::StartState();
        Record("start");
        if (switchOnStart) Context()->SwitchToState(switchOnStart);
    }
    void UpdateState() override { Record("update"); }
    void PhysicsStepState() override { Record("physics"); }
    void LateFrameState() override { Record("late"); }
    void EndState() override {
        State::EndState();
        Record("end");
        if (switchOnEnd) Context()->SwitchToState(switchOnEnd);
    }

    std::string label;
    State<Machine>* switchOnStart = nullptr;
    State<Machine>* switchOnEnd = nullptr;

private:
    void Record(const char* what) { g_log.push_back(label + " " + what); }
};
class WalkState : public Probe {
    TOLM_CLASS(WalkState, Probe)
};
class RunState : public Probe {
    TOLM_CLASS(RunState, Probe)
};
// A state of another machine class: not collected by Machine.
class OtherMachine : public StateMachineComponent<OtherMachine> {
    TOLM_CLASS(OtherMachine, StateMachineComponent<OtherMachine>)
};
class Foreign : public State<OtherMachine> {
    TOLM_CLASS(Foreign, State<OtherMachine>)
};

TOLM_REFLECT(Machine, "Tests.StateMachine.Machine") {}
TOLM_REFLECT(Probe, "Tests.StateMachine.Probe") {}
TOLM_REFLECT(WalkState, "Tests.StateMachine.Walk") {}
TOLM_REFLECT(RunState, "Tests.StateMachine.Run") {}
TOLM_REFLECT(OtherMachine, "Tests.StateMachine.OtherMachine") {}
TOLM_REFLECT(Foreign, "Tests.StateMachine.Foreign") {}

class StateMachineTest : public tolm::testing::TestWorld {
protected:
    StateMachineTest() { g_log.clear(); }

    // One object: states first, then the machine (which collects them when
    // it is created), then one more state added after it.
    void Build() {
        SceneObject& o = Make("Host");
        inactiveHost = &o;
        o.SetActive(false);
        walk = o.Add<WalkState>();
        walk->label = "walk";
        run = o.Add<RunState>();
        run->label = "run";
        foreign = o.Add<Foreign>();
        machine = o.Add<Machine>();
        o.SetActive(true);
    }

    std::vector<std::string> Take() {
        std::vector<std::string> out = std::move(g_log);
        g_log.clear();
        return out;
    }

    SceneObject* inactiveHost = nullptr;
    WalkState* walk = nullptr;
    RunState* run = nullptr;
    Foreign* foreign = nullptr;
    Machine* machine = nullptr;
};

TEST_F(StateMachineTest, CreationCollectsItsOwnStatesAndStartsNone) {
    Build();
    ASSERT_EQ(machine->States().size(), 2u);
    EXPECT_EQ(machine->States()[0].Get(), walk);
    EXPECT_EQ(machine->States()[1].Get(), run);
    EXPECT_EQ(walk->Context(), machine);
    EXPECT_EQ(foreign->Context(), nullptr);
    EXPECT_EQ(machine->State(), nullptr);
    EXPECT_FALSE(walk->Activate());
    Frames(2);
    EXPECT_TRUE(Take().empty());  // no current state: nothing forwarded
}

TEST_F(StateMachineTest, SwitchingEndsTheOldBeforeStartingTheNewAndKeepsActivate) {
    Build();
    machine->SwitchToState(walk);
    EXPECT_TRUE(walk->Activate());
    EXPECT_EQ(Take(), (std::vector<std::string>{"walk start"}));

    // To the current state: neither end nor start.
    walk->EnableState();
    machine->SwitchToState<WalkState>();
    EXPECT_TRUE(Take().empty());

    run->EnableState();
    EXPECT_EQ(Take(), (std::vector<std::string>{"walk end", "run start"}));
    EXPECT_FALSE(walk->Activate());
    EXPECT_TRUE(run->Activate());
    EXPECT_EQ(machine->State(), run);

    // Disabling a state that is not current still ends the current one.
    walk->DisableState();
    EXPECT_EQ(Take(), (std::vector<std::string>{"run end"}));
    EXPECT_EQ(machine->State(), nullptr);
    EXPECT_FALSE(run->Activate());
    Frames(1);
    EXPECT_TRUE(Take().empty());
    walk->DisableState();  // none to none
    EXPECT_TRUE(Take().empty());
}

TEST_F(StateMachineTest, LookupByClassIsExactAndPicksTheEarliest) {
    Build();
    // A second Walk, added by hand after the collected ones.
    WalkState* secondWalk = inactiveHost->Add<WalkState>();
    secondWalk->label = "walk2";
    machine->AddState(secondWalk);
    ASSERT_EQ(machine->States().size(), 3u);
    EXPECT_EQ(machine->GetState<WalkState>(), walk);

    // Probe is the base class of both: no state is exactly a Probe.
    EXPECT_EQ(machine->GetState(Probe::StaticType()), nullptr);
    machine->SwitchToState<Probe>();
    EXPECT_EQ(machine->State(), nullptr);
    machine->SwitchToState(Foreign::StaticType());
    EXPECT_EQ(machine->State(), nullptr);
    EXPECT_TRUE(Take().empty());

    machine->SwitchToState<WalkState>();
    EXPECT_EQ(machine->State(), walk);

    // Once the earlier one is destroyed, the later one is found.
    machine->SwitchToState(run);
    Destroy(walk);
    Frames(1);
    EXPECT_EQ(machine->GetState<WalkState>(), secondWalk);
}

TEST_F(StateMachineTest, TheCurrentStateIsForwardedEveryStepEvenAfterRemoval) {
    Build();
    machine->SwitchToState(run);
    Take();
    // The virtual clock's first frame may hold no physics step; later ones do.
    Frames(3);
    std::vector<std::string> frame = Take();
    EXPECT_NE(std::find(frame.begin(), frame.end(), "run physics"), frame.end());
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "run update"), 3);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "run late"), 3);

    machine->RemoveState(run);
    ASSERT_EQ(machine->States().size(), 1u);
    EXPECT_EQ(machine->State(), run);
    EXPECT_TRUE(run->Activate());
    Frames(1);
    frame = Take();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "run update"), 1);
    EXPECT_EQ(machine->GetState<RunState>(), nullptr);

    // Removing what is not there changes nothing.
    machine->RemoveState(run);
    EXPECT_EQ(machine->States().size(), 1u);
}

TEST_F(StateMachineTest, ADestroyedCurrentStateCountsAsNone) {
    Build();
    machine->SwitchToState(run);
    Destroy(run);
    Frames(1);
    Take();
    EXPECT_EQ(machine->State(), nullptr);
    machine->SwitchToState(static_cast<State<Machine>*>(nullptr));  // none to none: nothing
    walk->EnableState();
    EXPECT_EQ(Take(), (std::vector<std::string>{"walk start"}));  // no end on the dead one
}

TEST_F(StateMachineTest, ASwitchAskedForDuringASwitchRunsAfterIt) {
    Build();
    // From StartState: walk starts, then the machine goes on to run.
    walk->switchOnStart = run;
    machine->SwitchToState(walk);
    EXPECT_EQ(Take(), (std::vector<std::string>{"walk start", "walk end", "run start"}));
    EXPECT_EQ(machine->State(), run);
    EXPECT_FALSE(walk->Activate());
    EXPECT_TRUE(run->Activate());

    // From EndState: finishes the switch first, then follows the request,
    // instead of ending the old state over and over.
    walk->switchOnStart = nullptr;
    run->switchOnEnd = walk;
    machine->SwitchToState(static_cast<State<Machine>*>(nullptr));
    EXPECT_EQ(Take(), (std::vector<std::string>{"run end", "walk start"}));
    EXPECT_EQ(machine->State(), walk);

    // Two states that hand over to each other forever stop with an error.
    run->switchOnEnd = nullptr;
    walk->switchOnStart = run;
    run->switchOnStart = walk;
    LogCapture log;
    machine->SwitchToState(run);
    EXPECT_EQ(log.CountOf(LogKind::Error, "kept switching"), 1);
    EXPECT_EQ(Take().size(), 1u + 2u * Machine::kMaxChainedSwitches + 1u);
}

TEST_F(StateMachineTest, EnableAndDisableAreReflectedOnEveryState) {
    Build();
    const MethodInfo* enable = RunState::StaticType().FindMethod("EnableState");
    const MethodInfo* disable = WalkState::StaticType().FindMethod("DisableState");
    ASSERT_NE(enable, nullptr);
    ASSERT_NE(disable, nullptr);
    EXPECT_TRUE(enable->Invoke(*run, {}));
    EXPECT_EQ(machine->State(), run);
    EXPECT_TRUE(disable->Invoke(*walk, {}));
    EXPECT_EQ(machine->State(), nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"run start", "run end"}));
    // A state of another machine class is not a target of these.
    EXPECT_FALSE(enable->Invoke(*foreign, {}));
}

TEST_F(StateMachineTest, AStateWithoutAMachineLogsInsteadOfCrashing) {
    Foreign* lone = Make("Lone").Add<Foreign>();
    LogCapture log;
    lone->EnableState();
    lone->DisableState();
    EXPECT_EQ(log.CountOf(LogKind::Error, "has no state machine"), 2);
    LogCapture none;
    Machine* m = Make("M").Add<Machine>();
    m->AddState(nullptr);
    EXPECT_TRUE(m->States().empty());
    EXPECT_EQ(none.CountOf(LogKind::Error, "no state given"), 1);
}

// --- StateMachineUpdater -------------------------------------------------

TEST_F(StateMachineTest, UpdaterRaisesItsEventsInOrderEachStep) {
    StateMachineUpdater* updater = Make("Updater").Add<StateMachineUpdater>();
    ASSERT_EQ(StateMachineUpdater::Instance(), updater);
    std::vector<std::string> calls;
    updater->OnUpdate.Add([&] { calls.push_back("update a"); });
    auto b = updater->OnUpdate.Add([&] { calls.push_back("update b"); });
    updater->OnPhysicsStep.Add([&] { calls.push_back("physics"); });
    updater->OnLateFrame.Add([&] { calls.push_back("late"); });
    Frames(3);
    ASSERT_GE(calls.size(), 3u);
    // The last frame: physics steps first, then the updates in order, then late.
    std::vector<std::string> last(calls.end() - 3, calls.end());
    EXPECT_EQ(last, (std::vector<std::string>{"update a", "update b", "late"}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "physics"), calls.end());

    updater->OnUpdate.Remove(b);
    calls.clear();
    Frames(1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "update b"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "update a"), 1);
}

// --- StateMachineLite ----------------------------------------------------

enum class Mode { Idle, Walk, Attack };
TOLM_ENUM(Mode)
TOLM_REFLECT_ENUM(Mode, "Tests.StateMachine.Mode") {
    e.Value("Idle", Mode::Idle).Value("Walk", Mode::Walk).Value("Attack", Mode::Attack);
}

class Walker : public Component {
    TOLM_CLASS(Walker, Component)
public:
    std::vector<std::string> calls;
    void Idle_StartState() { calls.push_back("idle start"); }
    void Idle_UpdateState() { calls.push_back("idle update"); }
    void Idle_EndState() { calls.push_back("idle end"); }
    void Walk_StartState() { calls.push_back("walk start"); }
    void Walk_UpdateState() { calls.push_back("walk update"); }
    void Walk_PhysicsStepState() { calls.push_back("walk physics"); }
    void Walk_LateFrameState() { calls.push_back("walk late"); }
    void Walk_EndState() { calls.push_back("walk end"); }
    // Needs an argument: not a handler.
    void Attack_StartState(int power) { calls.push_back("attack " + std::to_string(power)); }
};
TOLM_REFLECT(Walker, "Tests.StateMachine.Walker") {
    t.Method("Idle_StartState", &Walker::Idle_StartState);
    t.Method("Idle_UpdateState", &Walker::Idle_UpdateState);
    t.Method("Idle_EndState", &Walker::Idle_EndState);
    t.Method("Walk_StartState", &Walker::Walk_StartState);
    t.Method("Walk_UpdateState", &Walker::Walk_UpdateState);
    t.Method("Walk_PhysicsStepState", &Walker::Walk_PhysicsStepState);
    t.Method("Walk_LateFrameState", &Walker::Walk_LateFrameState);
    t.Method("Walk_EndState", &Walker::Walk_EndState);
    t.Method("Attack_StartState", &Walker::Attack_StartState, {"power"});
}

TEST_F(StateMachineTest, LiteCallsHandlersByNameAndCountsTimeInState) {
    Make("Updater").Add<StateMachineUpdater>();
    Walker* walker = Make("Walker").Add<Walker>();
    StateMachineLite<Mode> fsm(*walker, Mode::Idle);
    EXPECT_EQ(walker->calls, (std::vector<std::string>{"idle start"}));
    EXPECT_EQ(fsm.State(), Mode::Idle);

    walker->calls.clear();
    Frames(3);
    EXPECT_EQ(walker->calls, (std::vector<std::string>(3, "idle update")));
    EXPECT_NEAR(fsm.ElapsedTimeInState(), 3.0 / 60.0, 1e-5);

    walker->calls.clear();
    fsm.State(Mode::Walk);
    EXPECT_EQ(walker->calls, (std::vector<std::string>{"idle end", "walk start"}));
    EXPECT_EQ(fsm.PreviousState(), Mode::Idle);
    EXPECT_EQ(fsm.ElapsedTimeInState(), 0.0f);
    fsm.State(Mode::Walk);  // the current state again: nothing
    EXPECT_EQ(walker->calls.size(), 2u);

    walker->calls.clear();
    Frames(3);
    EXPECT_EQ(std::count(walker->calls.begin(), walker->calls.end(), "walk update"), 3);
    EXPECT_EQ(std::count(walker->calls.begin(), walker->calls.end(), "walk late"), 3);
    EXPECT_GE(std::count(walker->calls.begin(), walker->calls.end(), "walk physics"), 1);

    // A handler that takes arguments is refused, and the state runs without it.
    walker->calls.clear();
    LogCapture log;
    fsm.State(Mode::Attack);
    EXPECT_EQ(walker->calls, (std::vector<std::string>{"walk end"}));
    EXPECT_EQ(log.CountOf(LogKind::Error, "takes arguments"), 1);

    // Handlers are cached: entering Attack again looks nothing up anew.
    fsm.State(Mode::Idle);
    fsm.State(Mode::Attack);
    EXPECT_EQ(log.CountOf(LogKind::Error, "takes arguments"), 1);

    // An unnamed value has no handlers, and says so.
    fsm.State(static_cast<Mode>(42));
    EXPECT_EQ(log.CountOf(LogKind::Error, "not a value"), 1);
}

TEST_F(StateMachineTest, LiteStopsOnShutdownOrWhenItsTargetIsGone) {
    Make("Updater").Add<StateMachineUpdater>();
    Walker* walker = Make("Walker").Add<Walker>();
    {
        StateMachineLite<Mode> fsm(*walker, Mode::Idle);
        fsm.Shutdown();
        walker->calls.clear();
        Frames(2);
        EXPECT_TRUE(walker->calls.empty());
        fsm.Tick();  // still drivable by hand
        EXPECT_EQ(walker->calls, (std::vector<std::string>{"idle update"}));
        fsm.Shutdown();
    }
    walker->calls.clear();
    {
        // Destroyed without Shutdown: the updater forgets it.
        StateMachineLite<Mode> fsm(*walker, Mode::Walk);
    }
    walker->calls.clear();
    Frames(2);
    EXPECT_TRUE(walker->calls.empty());

    // Once the target is destroyed no handler runs.
    Walker* doomed = Make("Doomed").Add<Walker>();
    StateMachineLite<Mode> fsm(*doomed, Mode::Walk);
    Destroy(doomed);
    Frames(1);
    fsm.State(Mode::Idle);
    Frames(2);
    EXPECT_EQ(fsm.State(), Mode::Idle);
}

TEST_F(StateMachineTest, LiteWithoutAnUpdaterWarnsAndIsDrivenByHand) {
    Walker* walker = Make("Walker").Add<Walker>();
    LogCapture log;
    StateMachineLite<Mode> fsm(*walker, Mode::Walk);
    EXPECT_EQ(log.CountOf(LogKind::Warning, "no StateMachineUpdater"), 1);
    walker->calls.clear();
    Frames(1);
    EXPECT_TRUE(walker->calls.empty());
    fsm.Tick();
    fsm.PhysicsStep();
    fsm.LateFrame();
    EXPECT_EQ(walker->calls, (std::vector<std::string>{"walk update", "walk physics", "walk late"}));
}

}  // namespace state_machine_test
