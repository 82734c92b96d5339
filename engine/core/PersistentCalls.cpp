/*
 * Turns calls stored as content data into real method calls. The registrations expose the stored
 * fields by name. For each entry, Invoke finds the method by name on the target's type, packs the
 * stored constant into a Value and passes it to MethodInfo::Invoke, which checks it. An entry that
 * cannot be called does not stop the loop, so later entries and the run-time listeners still get
 * their turn.
 */
#include "engine/core/PersistentCalls.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

TOLM_REFLECT_ENUM(CallArgKind, "engine.CallArgKind") {
    e.Value("None", CallArgKind::None)
            .Value("Bool", CallArgKind::Bool)
            .Value("Int", CallArgKind::Int)
            .Value("Float", CallArgKind::Float)
            .Value("String", CallArgKind::String)
            .Value("Object", CallArgKind::Object);
}

TOLM_REFLECT_RECORD(PersistentCall, "engine.PersistentCall") {
    r.Field<&PersistentCall::target>("target");
    r.Field<&PersistentCall::method>("method");
    r.Field<&PersistentCall::argKind>("argKind");
    r.Field<&PersistentCall::boolArg>("boolArg");
    r.Field<&PersistentCall::intArg>("intArg");
    r.Field<&PersistentCall::floatArg>("floatArg");
    r.Field<&PersistentCall::stringArg>("stringArg");
    r.Field<&PersistentCall::objectArg>("objectArg");
}

TOLM_REFLECT_RECORD(PersistentCalls, "engine.PersistentCalls") { r.Field<&PersistentCalls::calls>("calls"); }

Value PersistentCall::Argument() const {
    switch (argKind) {
    case CallArgKind::None:
        return std::monostate{};
    case CallArgKind::Bool:
        return boolArg;
    case CallArgKind::Int:
        // Value has no int or float alternative, so an int widens to int64 here and a float to
        // double below.
        return static_cast<std::int64_t>(intArg);
    case CallArgKind::Float:
        return static_cast<double>(floatArg);
    case CallArgKind::String:
        return stringArg;
    case CallArgKind::Object:
        return objectArg;
    }
    return std::monostate{};
}

void PersistentCalls::Invoke() const {
    for (const PersistentCall& call : calls) {
        Object* target = call.target.Get();
        if (!target) continue;
        const MethodInfo* method = target->GetType().FindMethod(call.method);
        // A scene object named as the target stands for the first of its
        // components that has the method, as content names objects by path.
        if (auto* object = dynamic_cast<SceneObject*>(target); object && !method) {
            for (Component* c : object->Components()) {
                if (const MethodInfo* m = c->GetType().FindMethod(call.method)) {
                    target = c;
                    method = m;
                    break;
                }
            }
        }
        // Built after the component search, so the message names the component that was picked. If
        // none matched, target is still the scene object and the message names that.
        std::string where =
                std::string(target->GetType().Name()) + "." + call.method + " on '" + std::string(target->Name()) + "'";
        if (!method) {
            Log::Error("PersistentCalls: no method " + where);
            continue;
        }
        std::vector<Value> args;
        // None leaves the list empty instead of passing a monostate, which would count as an
        // argument and be refused by a method without parameters. An empty list also lets declared
        // defaults fill in.
        if (call.argKind != CallArgKind::None) args.push_back(call.Argument());
        if (!method->Invoke(*target, args)) Log::Error("PersistentCalls: " + where + " cannot take that argument");
    }
    m_listeners.Raise();
}

}  // namespace engine
