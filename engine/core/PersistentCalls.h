#pragma once
// PersistentCalls: an authored list of calls, a field kind of components
// (a button's "on click", a tween sequence's callback step). Each call names
// a target object, one of its reflected methods and an optional constant
// argument; Invoke() runs them in order through reflection, then any
// listeners code added at run time. A scene object as the target stands for
// its first component that has the method, unless the object has it itself.
//
// In content:
//     "onOpen": {"calls": [
//         {"target": "#Door", "method": "Open"},
//         {"target": "#Door/Light", "method": "SetActive", "argKind": "Bool", "boolArg": false}
//     ]}

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace engine {

enum class CallArgKind { None, Bool, Int, Float, String, Object };
TOLM_ENUM(CallArgKind)

struct PersistentCall {
    TOLM_RECORD(PersistentCall)

    Ref<Object> target;  // a scene object, a component or an asset
    std::string method;
    CallArgKind argKind = CallArgKind::None;
    bool boolArg = false;
    int intArg = 0;
    float floatArg = 0;
    std::string stringArg;
    Ref<Object> objectArg;

    // The constant argument as a Value (monostate for None).
    Value Argument() const;
};

class PersistentCalls {
public:
    TOLM_RECORD(PersistentCalls)

    std::vector<PersistentCall> calls;

    // Runs the authored calls in order, then the run-time listeners. A call
    // whose target is gone is skipped; one naming a method the target does
    // not have, or with an argument it cannot take, logs an error.
    void Invoke() const;

    // Run-time listeners (not authored, not copied by content).
    Event<>& Listeners() { return m_listeners; }

private:
    Event<> m_listeners;
};

}  // namespace engine
