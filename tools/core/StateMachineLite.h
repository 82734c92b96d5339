#pragma once
// StateMachineLite<TEnum>: a light state machine for any reflected object,
// whose states are the values of a reflected enumeration and whose handlers
// are the object's reflected methods, found by name:
//
//     enum class Mode { Idle, Run };          // TOLM_ENUM / TOLM_REFLECT_ENUM
//     // Reflected methods of the target, none of them taking arguments:
//     //   Idle_StartState, Idle_UpdateState, Idle_PhysicsStepState,
//     //   Idle_LateFrameState, Idle_EndState, Run_StartState, ...
//
//     void Walker::OnCreate() { m_fsm.emplace(*this, Mode::Idle); }
//     m_fsm->State(Mode::Run);
//
// Naming rule: "<value name>_<handler>", the value name as the enumeration
// declares it, the handler one of StartState, UpdateState, PhysicsStepState,
// LateFrameState, EndState. A state need not have all five; a missing
// handler is simply not called. The handlers of a value are looked up once,
// the first time the machine enters it, and kept.
//
// Driving: the constructor subscribes Tick, PhysicsStep and LateFrame to the
// StateMachineUpdater's OnUpdate, OnPhysicsStep and OnLateFrame (when there
// is none, it logs a warning and the owner calls them). Shutdown, or the
// destructor, unsubscribes. Tick counts the frame's scaled time into
// ElapsedTimeInState.
//
// Switching happens inside State(value): the current state's EndState runs,
// the new state becomes current with its elapsed time at 0, then its
// StartState runs. Setting the current state again changes nothing. A switch
// asked for from a handler of a running switch waits until that switch is
// done (the last request wins). The constructor enters the initial state and
// runs its StartState at once, so make the machine once the target exists
// (in its OnCreate), not from the target's constructor.
//
// Once the target is destroyed no handler runs. Main thread only; neither
// copyable nor movable (the updater holds its address).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "tools/core/StateMachineUpdater.h"

namespace PellkinTools::Core::DesignPatterns {

template <class TEnum>
requires engine::detail::ReflectedEnum<TEnum>
class StateMachineLite {
public:
    // The handlers of one state; an empty one is not called.
    struct StateMethodCache {
        std::function<void()> startState;
        std::function<void()> updateState;
        std::function<void()> physicsStepState;
        std::function<void()> lateFrameState;
        std::function<void()> endState;
    };

    // Enters `_initalState` (its StartState runs) and subscribes to the
    // updater. The machine keeps a Ref to the target, never ownership.
    StateMachineLite(engine::Object& _objectTarget, TEnum _initalState)
        : objectTarget(&_objectTarget), _state(_initalState) {
        if (Helpers::StateMachineUpdater* updater = Helpers::StateMachineUpdater::Instance()) {
            m_updater = updater;
            updater->OnUpdate.Add(this, &StateMachineLite::Tick);
            updater->OnPhysicsStep.Add(this, &StateMachineLite::PhysicsStep);
            updater->OnLateFrame.Add(this, &StateMachineLite::LateFrame);
        } else {
            engine::Log::Warning("StateMachineLite<" + EnumName() + "> for " + TargetName() +
                                 ": there is no StateMachineUpdater; Tick, PhysicsStep and LateFrame are left to "
                                 "the owner");
        }
        _stateMethods = ConfigureAndCacheState(_state);
        Run(_stateMethods.startState);
    }

    ~StateMachineLite() { Shutdown(); }

    StateMachineLite(const StateMachineLite&) = delete;
    StateMachineLite& operator=(const StateMachineLite&) = delete;

    // Seconds of scaled time counted by Tick since the current state began.
    float ElapsedTimeInState() const { return elapsedTimeInState; }

    TEnum State() const { return _state; }
    // The state before the last switch; the value-initialised TEnum until
    // the first switch.
    TEnum PreviousState() const { return previousState; }

    // Switches to `value`, as described above.
    void State(TEnum value) {
        if (m_switching) {
            m_pending = value;
            return;
        }
        m_switching = true;
        struct Reset {
            StateMachineLite& m;
            ~Reset() {
                m.m_switching = false;
                m.m_pending.reset();
            }
        } reset{*this};
        SwitchNow(value);
        for (int chained = 0; m_pending; ++chained) {
            if (chained == kMaxChainedSwitches) {
                engine::Log::Error("StateMachineLite<" + EnumName() + "> for " + TargetName() +
                                   ": states kept switching from their handlers; stopped after " +
                                   std::to_string(kMaxChainedSwitches) + " switches");
                break;
            }
            TEnum next = *m_pending;
            m_pending.reset();
            SwitchNow(next);
        }
    }

    // Stops the updater driving the machine. The current state is not ended
    // and stays current; Tick and the others may still be called by hand.
    // Calling it again does nothing.
    void Shutdown() {
        if (Helpers::StateMachineUpdater* updater = m_updater.Get()) {
            updater->OnUpdate.Remove(this, &StateMachineLite::Tick);
            updater->OnPhysicsStep.Remove(this, &StateMachineLite::PhysicsStep);
            updater->OnLateFrame.Remove(this, &StateMachineLite::LateFrame);
        }
        m_updater = nullptr;
    }

    // Once per frame: counts the frame's time, then runs UpdateState.
    void Tick() {
        elapsedTimeInState += engine::Time::DeltaTime();
        Run(_stateMethods.updateState);
    }
    // Once per physics step: runs PhysicsStepState.
    void PhysicsStep() { Run(_stateMethods.physicsStepState); }
    // Once per frame after the updates: runs LateFrameState.
    void LateFrame() { Run(_stateMethods.lateFrameState); }

    static constexpr int kMaxChainedSwitches = 64;

protected:
    // The handlers of `stateEnum`, looked up on the first call and kept. A
    // value the enumeration does not name has none (and logs an error).
    const StateMethodCache& ConfigureAndCacheState(TEnum stateEnum) {
        if (auto it = _stateCache.find(stateEnum); it != _stateCache.end()) return it->second;
        StateMethodCache cache;
        const engine::EnumInfo& info = TolmEnumInfo(stateEnum);
        if (const std::string* name = info.NameOf(static_cast<std::int64_t>(stateEnum))) {
            cache.startState = GetDelegateForMethod(*name + "_StartState");
            cache.updateState = GetDelegateForMethod(*name + "_UpdateState");
            cache.physicsStepState = GetDelegateForMethod(*name + "_PhysicsStepState");
            cache.lateFrameState = GetDelegateForMethod(*name + "_LateFrameState");
            cache.endState = GetDelegateForMethod(*name + "_EndState");
        } else {
            engine::Log::Error("StateMachineLite<" + EnumName() + "> for " + TargetName() + ": " +
                               std::to_string(static_cast<std::int64_t>(stateEnum)) +
                               " is not a value of the enumeration; the state has no handlers");
        }
        return _stateCache.emplace(stateEnum, std::move(cache)).first->second;
    }

    // A call of the target's reflected method `methodName`, or an empty
    // callback when it has none. A method that needs arguments logs an error
    // and gives an empty callback too.
    std::function<void()> GetDelegateForMethod(const std::string& methodName) const {
        engine::Object* target = objectTarget.Get();
        if (!target) return {};
        const engine::MethodInfo* method = target->GetType().FindMethod(methodName);
        if (!method) return {};
        for (const engine::ParamInfo& param : method->params) {
            if (!param.defaultValue) {
                engine::Log::Error("StateMachineLite<" + EnumName() +
                                   ">: " + std::string(target->GetType().FullName()) + "." + methodName +
                                   " takes arguments; a state handler takes none");
                return {};
            }
        }
        engine::Ref<engine::Object> ref = objectTarget;
        return [ref, method] {
            if (engine::Object* o = ref.Get()) method->Invoke(*o, {});
        };
    }

private:
    void SwitchNow(TEnum value) {
        if (value == _state) return;
        Run(_stateMethods.endState);
        previousState = _state;
        _state = value;
        elapsedTimeInState = 0.0f;
        _stateMethods = ConfigureAndCacheState(value);
        Run(_stateMethods.startState);
    }

    static void Run(const std::function<void()>& handler) {
        if (handler) handler();
    }

    std::string EnumName() const { return TolmEnumInfo(TEnum{}).fullName; }
    std::string TargetName() const {
        engine::Object* target = objectTarget.Get();
        return target ? std::string(target->GetType().FullName()) + " '" + std::string(target->Name()) + "'"
                      : std::string("a destroyed object");
    }

    engine::Ref<engine::Object> objectTarget;
    StateMethodCache _stateMethods;
    float elapsedTimeInState = 0.0f;
    TEnum previousState{};
    std::map<TEnum, StateMethodCache> _stateCache;
    TEnum _state;

    engine::Ref<Helpers::StateMachineUpdater> m_updater;
    bool m_switching = false;
    std::optional<TEnum> m_pending;
};

}  // namespace PellkinTools::Core::DesignPatterns
