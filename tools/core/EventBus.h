#pragma once
// EventBus: a process-wide publish/subscribe hub in which each event is a
// class. Publisher and listener share only the event class:
//
//     // An event without an argument, and one with an int.
//     class GamePaused : public EventBus::EventBusAction<> {};
//     class ScoreChanged : public EventBus::EventBusAction<int> {};
//
//     EventBus::Get<ScoreChanged>().AddListener(this, &Hud::OnScoreChanged);
//     EventBus::Get<ScoreChanged>().Invoke(42);
//
// The first Get of an event class makes its one instance; every later Get
// returns that same instance, until the process ends. Scene loads do not
// touch the bus: a listener whose owner goes away removes itself. (A bound
// member function of an engine Object is skipped once that object is
// destroyed, so a forgotten listener never runs on a dead component, but it
// stays in the list until removed.)
//
// Listeners run synchronously inside Invoke, in the order they were added; a
// listener added or removed during an Invoke takes effect from the next one.
// A listener that throws ends that Invoke, and the exception reaches the
// caller (whose own callback the runtime guards). Main thread only.
//
// EventBusAction<> is the event without an argument: one class template
// stands for both, as C++ cannot give a class and a class template the same
// name.

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace PellkinTools::Core::DesignPatterns::Helpers {

// The mark of an event class: the hub holds only these.
class BaseEventBusAction {
public:
    virtual ~BaseEventBusAction() = default;
    BaseEventBusAction(const BaseEventBusAction&) = delete;
    BaseEventBusAction& operator=(const BaseEventBusAction&) = delete;

protected:
    BaseEventBusAction() = default;
};

}  // namespace PellkinTools::Core::DesignPatterns::Helpers

namespace PellkinTools::Core::DesignPatterns {

// An event class E: derived from BaseEventBusAction, with a public default
// constructor. Anything else does not compile.
template <class E>
concept EventBusActionClass = std::is_base_of_v<Helpers::BaseEventBusAction, E> && std::is_default_constructible_v<E> &&
        !std::is_abstract_v<E>;

class EventBus {
public:
    EventBus() = delete;

    class EventBusHub;
    template <class T = void>
    class EventBusAction;

    // The one instance of event class E, made on first use. Never none; the
    // reference stays valid until the process ends. Cost: a static load after
    // the first call.
    template <EventBusActionClass E>
    static E& Get();

    // The process-wide hub, made on first use.
    static EventBusHub& Hub();
};

// The map from event class to its one instance. The bus keeps one for the
// whole process; a hub of one's own is independent of it.
class EventBus::EventBusHub {
public:
    // What the hub needs to know of an event class at run time: its identity,
    // its full name (for messages) and how to make one.
    struct ActionType {
        std::type_index id;
        std::string fullName;
        std::unique_ptr<Helpers::BaseEventBusAction> (*create)();

        template <EventBusActionClass E>
        static ActionType Of();
    };

    using ActionMap = std::unordered_map<std::type_index, std::unique_ptr<Helpers::BaseEventBusAction>>;

    EventBusHub() = default;
    EventBusHub(const EventBusHub&) = delete;
    EventBusHub& operator=(const EventBusHub&) = delete;

    // The instance of E, made (with E's default constructor) when the hub has
    // none yet. Cost: one hash lookup.
    template <EventBusActionClass E>
    E& Get() {
        auto it = eventBusActions.find(std::type_index(typeid(E)));
        Helpers::BaseEventBusAction& action = it != eventBusActions.end() ? *it->second : Bind<E>();
        return static_cast<E&>(action);
    }

    // Every instance made so far, by event class. Entries are never removed.
    const ActionMap& EventBusActions() const { return eventBusActions; }

private:
    // Registers a new instance of the type. A type already registered logs
    // "EventBusAction already registered for type {full name}" and keeps the
    // registered instance, which it returns.
    Helpers::BaseEventBusAction& Bind(const ActionType& type);
    template <EventBusActionClass E>
    Helpers::BaseEventBusAction& Bind() {
        return Bind(ActionType::Of<E>());
    }

    ActionMap eventBusActions;
};

// An event without an argument. Listeners are bound member functions
// (`AddListener(this, &Hud::OnPaused)`), free functions, or any callable,
// which returns a token to remove it with.
template <>
class EventBus::EventBusAction<void> : public Helpers::BaseEventBusAction {
public:
    using Callback = engine::Event<>;
    using Token = Callback::Token;

    // Appends, even a listener already there: it then runs once per entry.
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    void AddListener(C* target, M method) { callback.Add(target, method); }
    void AddListener(void (*fn)()) { callback.Add(fn); }
    template <class F>
    requires(std::is_invocable_v<F&> && !std::is_pointer_v<std::decay_t<F>>) Token AddListener(F&& fn) {
        return callback.Add(std::forward<F>(fn));
    }

    // Takes out the last equal listener; false (and no change) when there is
    // none.
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    bool RemoveListener(C* target, M method) { return callback.Remove(target, method); }
    bool RemoveListener(void (*fn)()) { return callback.Remove(fn); }
    bool RemoveListener(Token token) { return callback.Remove(token); }

    void RemoveAllListener() { callback.Clear(); }

    // Calls every listener in order; nothing when there is none.
    void Invoke() { callback.Raise(); }

    // The listeners. Change them through the operations above.
    Callback callback;

protected:
    EventBusAction() = default;
};

// An event with one argument of type T, passed to every listener.
template <class T>
class EventBus::EventBusAction : public Helpers::BaseEventBusAction {
public:
    using Callback = engine::Event<T>;
    using Token = typename Callback::Token;

    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    void AddListener(C* target, M method) { callback.Add(target, method); }
    void AddListener(void (*fn)(T)) { callback.Add(fn); }
    template <class F>
    requires(std::is_invocable_v<F&, T> && !std::is_pointer_v<std::decay_t<F>>) Token AddListener(F&& fn) {
        return callback.Add(std::forward<F>(fn));
    }

    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    bool RemoveListener(C* target, M method) { return callback.Remove(target, method); }
    bool RemoveListener(void (*fn)(T)) { return callback.Remove(fn); }
    bool RemoveListener(Token token) { return callback.Remove(token); }

    void RemoveAllListener() { callback.Clear(); }

    void Invoke(T value) { callback.Raise(std::forward<T>(value)); }

    Callback callback;

protected:
    EventBusAction() = default;
};

template <EventBusActionClass E>
EventBus::EventBusHub::ActionType EventBus::EventBusHub::ActionType::Of() {
    return ActionType{std::type_index(typeid(E)), engine::DottedTypeName<E>(),
                      []() -> std::unique_ptr<Helpers::BaseEventBusAction> { return std::make_unique<E>(); }};
}

template <EventBusActionClass E>
E& EventBus::Get() {
    // Entries are never removed, so the first answer holds for good.
    static E& instance = Hub().Get<E>();
    return instance;
}

}  // namespace PellkinTools::Core::DesignPatterns
