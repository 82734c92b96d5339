#pragma once
// SingletonAutoInitialize<T>: a scene component of which the library makes
// exactly one instance for each concrete subclass before the first scene
// loads (CreateAll, a start-up hook), kept alive for the whole run:
//
//     class Device : public SingletonAutoInitialize<Device> {
//         TOLM_CLASS(Device, SingletonAutoInitialize<Device>)
//         ...
//     };
//
// SingletonAutoInitialize<> (the non-generic base) holds CreateAll. Instance
// returns the last T created and never searches or creates; nothing clears
// it, so once its T is destroyed it reads as none.
//
// Execution order −1100: ahead of every Singleton<T> (−1000).

#include <string>

#include "engine/core/World.h"

namespace PellkinTools::Core::DesignPatterns {

template <class T = void>
class SingletonAutoInitialize;

template <>
class SingletonAutoInitialize<void> : public engine::Component {
    TOLM_ABSTRACT_CLASS(SingletonAutoInitialize, engine::Component,
                        "PellkinTools.Core.DesignPatterns.SingletonAutoInitialize")
public:
    static constexpr int executionOrder = -1100;

    // For every concrete reflected subclass, in registration order: a new
    // object named with the class's full name, in the keep-alive scene, with
    // one component of that class (whose creation callback registers it).
    // Runs as a start-up hook; calling it again makes another set.
    static void CreateAll();

protected:
    SingletonAutoInitialize() = default;
};

template <class T>
class SingletonAutoInitialize : public SingletonAutoInitialize<void> {
    TOLM_ABSTRACT_CLASS(SingletonAutoInitialize, SingletonAutoInitialize<void>,
                        "PellkinTools.Core.DesignPatterns.SingletonAutoInitialize<" + engine::DottedTypeName<T>() + ">")
public:
    static T* Instance() { return _instance.Get(); }

protected:
    SingletonAutoInitialize() = default;

    static T* instance() { return _instance.Get(); }

    // Overrides call this first. Overwrites any earlier registration.
    void OnCreate() override { _instance = static_cast<T*>(this); }

    static inline engine::Ref<T> _instance;
};

}  // namespace PellkinTools::Core::DesignPatterns
