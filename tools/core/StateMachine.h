#pragma once
// StateMachineComponent<M> and State<M>: a state machine hosted on a scene
// component whose states are components on the same scene object.
//
//     class Enemy : public StateMachineComponent<Enemy> {
//         TOLM_CLASS(Enemy, StateMachineComponent<Enemy>)
//     };
//     class Chase : public State<Enemy> {
//         TOLM_CLASS(Chase, State<Enemy>)
//     public:
//         void StartState() override { State::StartState(); ... }
//         void UpdateState() override { ... }
//     };
//
//     enemy->SwitchToState<Chase>();
//
// The machine's creation callback adds every State<M> on its own object, in
// component order; adding starts nothing, so a machine begins with no
// current state. Switching ends the old state before the new one starts; a
// state's Activate() is true exactly between its StartState and EndState.
// Each frame, physics step and after-frame the machine forwards to the
// current state's UpdateState, PhysicsStepState and LateFrameState.
//
// A destroyed state counts as none everywhere (the lists hold Refs).
//
// A switch asked for while a switch is running (from a StartState or an
// EndState) waits until that switch is done and then runs; the last such
// request wins. Chains of switches that keep asking for more stop after
// kMaxChainedSwitches with an error, rather than looping forever.
//
// Main thread only.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace PellkinTools::Core::DesignPatterns {

template <class M>
class State;

template <class M>
class StateMachineComponent : public engine::Component {
    TOLM_ABSTRACT_CLASS(StateMachineComponent, engine::Component,
                        "PellkinTools.Core.DesignPatterns.StateMachineComponent<" + engine::DottedTypeName<M>() + ">")
public:
    using StateType = DesignPatterns::State<M>;

    static constexpr int kMaxChainedSwitches = 64;

    // The states known to the machine, in the order added (duplicates kept).
    const std::vector<engine::Ref<StateType>>& States() const { return states; }
    // The current state, or nullptr.
    StateType* State() const { return state.Get(); }

    // Appends `_state` (no duplicate check) and hands it this machine.
    // Starts nothing. nullptr logs an error and changes nothing.
    void AddState(StateType* _state) {
        if (!_state) {
            engine::Log::Error(std::string(GetType().FullName()) + ".AddState: no state given");
            return;
        }
        states.emplace_back(_state);
        _state->InitializeState(static_cast<M*>(this));
    }

    // Removes the first occurrence of `_state` from States(). It does not end
    // the state, even when it is the current one: it stays current (and
    // updated) until the next switch.
    void RemoveState(StateType* _state) {
        if (!_state) return;
        for (auto it = states.begin(); it != states.end(); ++it) {
            if (it->Get() == _state) {
                states.erase(it);
                return;
            }
        }
    }

    // The first live state whose exact class is `_type` (a subclass does not
    // match), or nullptr. Cost: a walk over States().
    StateType* GetState(const engine::TypeInfo& _type) const {
        for (const engine::Ref<StateType>& ref : states)
            if (StateType* s = ref.Get(); s && &s->GetType() == &_type) return s;
        return nullptr;
    }
    template <class S>
    S* GetState() const {
        return static_cast<S*>(GetState(S::StaticType()));
    }

    // Switches to GetState(_type); nothing when there is no such state.
    void SwitchToState(const engine::TypeInfo& _type) {
        if (StateType* found = GetState(_type)) SwitchToState(found);
    }
    template <class S>
    void SwitchToState() {
        SwitchToState(S::StaticType());
    }

    // Ends the live current state, makes `_state` current and starts it. The
    // current state again (or none while there is none) changes nothing.
    // nullptr ends the current state and leaves none.
    void SwitchToState(StateType* _state) {
        if (m_switching) {
            m_pending = engine::Ref<StateType>(_state);
            return;
        }
        SwitchGuard guard(*this);
        SwitchNow(_state);
        for (int chained = 0; m_pending; ++chained) {
            if (chained == kMaxChainedSwitches) {
                engine::Log::Error(std::string(GetType().FullName()) + " on '" + std::string(Host().Name()) +
                                   "': states kept switching from StartState or EndState; stopped after " +
                                   std::to_string(kMaxChainedSwitches) + " switches");
                m_pending.reset();
                break;
            }
            engine::Ref<StateType> next = *m_pending;
            m_pending.reset();
            SwitchNow(next.Get());
        }
    }

protected:
    StateMachineComponent() = default;

    // Overrides call the base first.
    void OnCreate() override {
        for (StateType* s : Host().template GetAll<StateType>()) AddState(s);
    }
    void Update() override {
        if (StateType* s = state.Get()) s->UpdateState();
    }
    void PhysicsStep() override {
        if (StateType* s = state.Get()) s->PhysicsStepState();
    }
    void LateFrame() override {
        if (StateType* s = state.Get()) s->LateFrameState();
    }

    std::vector<engine::Ref<StateType>> states;
    engine::Ref<StateType> state;

private:
    // Clears the switching mark however the switch ends (a state may throw).
    struct SwitchGuard {
        explicit SwitchGuard(StateMachineComponent& m) : machine(m) { machine.m_switching = true; }
        ~SwitchGuard() {
            machine.m_switching = false;
            machine.m_pending.reset();
        }
        StateMachineComponent& machine;
    };

    void SwitchNow(StateType* _state) {
        StateType* current = state.Get();
        if (_state == current) return;
        if (current) current->EndState();
        state = _state;
        if (_state) _state->StartState();
    }

    bool m_switching = false;
    std::optional<engine::Ref<StateType>> m_pending;
};

// A state of machine class M: a component on the machine's object.
template <class M>
class State : public engine::Component {
    // As TOLM_ABSTRACT_CLASS, but with members: EnableState and DisableState
    // are reflected methods of every state, so tooling that lists a
    // component's methods can offer them as buttons.
public:
    using Super = engine::Component;
    using ReflectedClass = State;
    static const engine::TypeInfo& StaticType() {
        static const engine::TypeInfo& info = engine::ClassAccess::Build<State>(
                "PellkinTools.Core.DesignPatterns.State<" + engine::DottedTypeName<M>() + ">", &State::TolmReflect,
                true);
        return info;
    }
    const engine::TypeInfo& GetType() const override { return State::StaticType(); }
    static void TolmReflect(engine::ClassBuilder<State>& t) {
        t.Method("EnableState", &State::EnableState);
        t.Method("DisableState", &State::DisableState);
    }
    friend struct engine::ClassAccess;

    // The machine that owns this state, or nullptr (none yet, or destroyed).
    M* Context() const { return context.Get(); }
    // True while this state is the current one.
    bool Activate() const { return activate; }

    // Called by the machine when it adds the state.
    virtual void InitializeState(M* stateMachine) { context = stateMachine; }
    // Overrides call the base, which keeps Activate() right.
    virtual void StartState() { activate = true; }
    virtual void UpdateState() {}
    virtual void PhysicsStepState() {}
    virtual void LateFrameState() {}
    // Overrides call the base, which keeps Activate() right.
    virtual void EndState() { activate = false; }

    // Makes this state the machine's current one.
    void EnableState() {
        if (M* machine = ContextOrError("EnableState")) machine->SwitchToState(this);
    }
    // Ends the machine's current state, whichever it is, and leaves none.
    void DisableState() {
        if (M* machine = ContextOrError("DisableState")) machine->SwitchToState(static_cast<State*>(nullptr));
    }

protected:
    State() = default;

    engine::Ref<M> context;
    bool activate = false;

private:
    M* ContextOrError(const char* operation) const {
        M* machine = context.Get();
        if (!machine)
            engine::Log::Error(std::string(GetType().FullName()) + "." + operation + " on '" +
                               std::string(Host().Name()) + "': the state has no state machine");
        return machine;
    }
};

}  // namespace PellkinTools::Core::DesignPatterns
