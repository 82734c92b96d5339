#pragma once
// Singleton<T>: a scene component of which one instance per type T is
// registered at a time. The pattern of every manager:
//
//     // LevelManager.h
//     class LevelManager : public PellkinTools::Core::DesignPatterns::Singleton<LevelManager> {
//         TOLM_CLASS(LevelManager, Singleton<LevelManager>)
//     public:
//         static constexpr SingletonAttribute singletonAttribute{
//             KeepAliveMode::Disable, MultipleInstanceMode::Ignore, AutoCreateMode::Disable,
//             DestroyMode::HostObject};
//     protected:
//         void OnCreate() override;  // calls Singleton::OnCreate() first
//     };
//
//     LevelManager* manager = LevelManager::Instance();  // nullptr: none
//
// The class's `singletonAttribute` says what happens to duplicates, whether
// the instance survives scene loads and whether it may be created on demand.
// It is found through the class hierarchy: a class without its own uses its
// nearest base's, and Singleton<T> itself carries the defaults (Enable,
// Ignore, Enable, Self).
//
// A destroyed instance counts as none: the registration is a Ref<T>, tested
// against nullptr, and Instance's fast path keeps a pointer that answers the
// same (see Register). The registration clears when the registered
// instance's destruction takes effect, at the end of the frame it was asked
// for. Everything runs on the main thread.
//
// Execution order −1000: singletons' callbacks run before ordinary
// components' (order 0).

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/World.h"

namespace PellkinTools::Core::DesignPatterns {

enum class KeepAliveMode : std::int32_t { Enable = 0, Disable = 1 };
enum class MultipleInstanceMode : std::int32_t { Replace = 0, Ignore = 1 };
enum class AutoCreateMode : std::int32_t { Enable = 0, Disable = 1 };
// Self: only the singleton component; HostObject: the whole scene object.
enum class DestroyMode : std::int32_t { Self = 0, HostObject = 1 };

// A class's singleton settings, declared as
// `static constexpr SingletonAttribute singletonAttribute{...};`.
class SingletonAttribute {
public:
    constexpr SingletonAttribute() = default;
    constexpr SingletonAttribute(KeepAliveMode keepAlive, MultipleInstanceMode multipleInstance,
                                 AutoCreateMode autoCreate, DestroyMode destroyTarget)
        : m_keepAlive(keepAlive),
          m_multipleInstance(multipleInstance),
          m_autoCreate(autoCreate),
          m_destroyTarget(destroyTarget) {}

    constexpr KeepAliveMode KeepAlive() const { return m_keepAlive; }
    constexpr MultipleInstanceMode MultipleInstance() const { return m_multipleInstance; }
    constexpr AutoCreateMode AutoCreate() const { return m_autoCreate; }
    constexpr DestroyMode DestroyTarget() const { return m_destroyTarget; }

private:
    KeepAliveMode m_keepAlive = KeepAliveMode::Enable;
    MultipleInstanceMode m_multipleInstance = MultipleInstanceMode::Ignore;
    AutoCreateMode m_autoCreate = AutoCreateMode::Enable;
    DestroyMode m_destroyTarget = DestroyMode::Self;
};

template <class T>
class Singleton : public engine::Component {
    TOLM_ABSTRACT_CLASS(Singleton, engine::Component,
                        "PellkinTools.Core.DesignPatterns.Singleton<" + engine::DottedTypeName<T>() + ">")
public:
    static constexpr int executionOrder = -1000;
    static constexpr SingletonAttribute singletonAttribute{};

    // The registered instance. When none is registered (or it was destroyed)
    // it searches the loaded scenes and, unless the attribute disables it,
    // creates one on a new scene object named with T's full type name. Once
    // the application has begun quitting it neither searches nor creates.
    // nullptr when there is none. While an instance is registered this is one
    // liveness test.
    static T* Instance() {
        if (s_live && s_liveRegistry == engine::detail::CurrentRegistry()) [[likely]]
            return s_live;
        EstablishInternal(nullptr, nullptr, false);
        return _instance.Get();
    }

    // Registers a T even when AutoCreate is Disable: `instance` if it is the
    // one found, otherwise the first in the scenes, otherwise a new T added
    // to `host` (or to a new object when host is none).
    static void Establish(engine::Ref<T> instance, engine::Ref<engine::SceneObject> host) {
        EstablishInternal(instance, host, true);
    }

    // Destroys the registered instance (its host object when destroyHostObject)
    // at the end of the frame; the registration clears when that happens.
    // Nothing when none is registered.
    static void Dismiss(bool destroyHostObject) {
        if (T* registered = _instance.Get()) DestroyTarget(*registered, destroyHostObject);
    }

    ~Singleton() override {
        if (s_liveAddress == this) Register(nullptr);
    }

protected:
    Singleton() = default;

    static T* instance() { return Instance(); }

    // Called on the registered instance when it is destroyed.
    virtual void OnDismissed() {}

    // Overrides call these first.
    void OnCreate() override {
        static_assert(std::is_base_of_v<Singleton, T>, "T derives from Singleton<T>");
        T* self = static_cast<T*>(this);
        if (_instance != self) EstablishInternal(self, nullptr, false);
    }
    void OnDestroy() override {
        if (_instance == static_cast<T*>(this)) {
            OnDismissed();
            Register(nullptr);
        }
    }
    void OnQuit() override { applicationQuitting = true; }

    // Set when the application quits; never reset.
    static inline bool applicationQuitting = false;

private:
    // The registration. Private, so that every change goes through Register.
    static inline engine::Ref<T> _instance;

    // Every change of the registration goes through here, so the fast path
    // of Instance can answer for it.
    static void Register(engine::Ref<T> instance) {
        _instance = instance;
        s_live = instance.Get();
        s_liveAddress = static_cast<Singleton*>(s_live);
        s_liveRegistry = engine::detail::CurrentRegistry();
    }

    // The registered instance as a pointer, for Instance's fast path. It is
    // the same liveness test as _instance's: the pointer is cleared by the
    // instance's destructor, which runs for every destruction before the
    // object leaves the registry, and it counts only in the World whose
    // registry it was registered in, as a Ref does.
    static inline T* s_live = nullptr;
    static inline const void* s_liveAddress = nullptr;
    static inline const engine::ObjectRegistry* s_liveRegistry = nullptr;

    [[gnu::noinline]] static void EstablishInternal(engine::Ref<T> instance, engine::Ref<engine::SceneObject> host,
                                                    bool forceCreate);
    static void DestroyTarget(T& target, bool hostObject) {
        engine::World::Current().Destroy(hostObject ? static_cast<engine::Object*>(&target.Host()) : &target);
    }
};

template <class T>
void Singleton<T>::EstablishInternal(engine::Ref<T> instance, engine::Ref<engine::SceneObject> host, bool forceCreate) {
    if (applicationQuitting) return;
    constexpr SingletonAttribute attribute = T::singletonAttribute;
    const bool hostObject = attribute.DestroyTarget() == DestroyMode::HostObject;
    engine::World& world = engine::World::Current();

    if (_instance != nullptr) {
        // Establishing the registered instance again changes nothing (and
        // must not destroy it as a duplicate of itself).
        if (instance != nullptr && instance == _instance) return;
        if (attribute.MultipleInstance() == MultipleInstanceMode::Ignore) {
            if (T* duplicate = instance.Get()) DestroyTarget(*duplicate, hostObject);
            return;
        }
        // Replace: the old instance is only scheduled for destruction, so the
        // search below may find it again; its destruction callback clears the
        // registration and the next access searches anew.
        Dismiss(hostObject);
    }

    Register(world.FindFirst<T>());

    if (_instance == nullptr && (forceCreate || attribute.AutoCreate() == AutoCreateMode::Enable)) {
        engine::SceneObject* target = host.Get();
        if (!target) {
            const std::string name(T::StaticType().FullName());
            // Before the first scene there is no scene to put it in; one that
            // is to survive scene loads can go straight where it would end up.
            target = !world.ActiveScene() && attribute.KeepAlive() == KeepAliveMode::Enable
                             ? &world.CreateObject(name, world.KeepAliveScene())
                             : &world.CreateObject(name);
        }
        // The new T's creation callback registers it already when its host is
        // active; registering it here covers an inactive host.
        Register(target->Add<T>());
    }

    if (attribute.KeepAlive() == KeepAliveMode::Enable) {
        if (T* registered = _instance.Get()) {
            engine::SceneObject& o = registered->Host();
            // Only a root of a scene can survive scene loads; the runtime
            // would warn about any other, and singletons report nothing.
            if (!o.Parent() && o.GetScene()) world.KeepAlive(o);
        }
    }
}

}  // namespace PellkinTools::Core::DesignPatterns
