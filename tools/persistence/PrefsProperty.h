#pragma once
// Persisted properties: small objects that each stand for one value kept in
// the stored settings (engine/storage/StoredSettings.h) under a fixed key.
//
// Nothing is cached: every read goes to the store and every write straight
// to it, so two properties on one key always agree. The change events of a
// property fire only for writes made through that property.
//
// A property is meant to be a field of an authored component: its key and
// default are reflected (SingleProperties.h), so content can override them,
// and the constructor's values are what a new component starts with.
//
// Main thread only (the store's rule).

#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace PellkinTools::PrefsProperty {

namespace detail {
// The all-zero value of T. Not T{}: the runtime's quaternion and colour
// default to the identity and to opaque black.
template <class T>
T Zero() {
    if constexpr (std::is_same_v<T, engine::Quaternion>)
        return engine::Quaternion(0, 0, 0, 0);
    else if constexpr (std::is_same_v<T, engine::Color>)
        return engine::Color(0, 0, 0, 0);
    else
        return T{};
}
}  // namespace detail

// The store key and the value reported while it is absent.
template <class T>
class PrefsProperty {
public:
    std::string key;
    T defaultValue;

    virtual ~PrefsProperty() = default;

protected:
    PrefsProperty(std::string key_, T defaultValue_) : key(std::move(key_)), defaultValue(std::move(defaultValue_)) {}
    PrefsProperty(const PrefsProperty&) = default;
    PrefsProperty& operator=(const PrefsProperty&) = default;
};

// One value of type T with change events.
//
// Cost: Value() is one store read. An eventful Set is one read (the previous
// value), the write, and one read per event that has subscribers.
template <class T>
class PrefsPropertySingle : public PrefsProperty<T> {
public:
    // The value read from the store just before the last eventful write.
    T previousValue = detail::Zero<T>();
    // After an eventful write: the value read back from the store.
    engine::Event<T> OnValueUpdated;
    // After OnValueUpdated: previousValue and the value read back again.
    engine::Event<T, T> OnValueUpdated2;

    // The stored value, or the default while the key is absent (reading
    // writes nothing).
    T Value() const { return Get(); }
    // Set(value, true).
    void Value(T value) { Set(std::move(value), true); }
    operator T() const { return Get(); }

    T Get() const { return PPGet(); }

    // Writes the store. With triggerEvents, first records the stored value
    // in previousValue and afterwards raises the events (TriggerEvents);
    // without, neither. Writing the value already stored still raises both.
    virtual void Set(T value, bool triggerEvents) {
        if (triggerEvents) previousValue = Get();
        PPSet(std::move(value));
        if (triggerEvents) TriggerEvents();
    }

    // Raises OnValueUpdated, then OnValueUpdated2, each only if it has
    // subscribers and each with the value read from the store at that
    // moment. Called on its own it reports the previousValue left by the
    // last eventful write.
    void TriggerEvents() {
        if (!OnValueUpdated.Empty()) OnValueUpdated.Raise(Get());
        if (!OnValueUpdated2.Empty()) OnValueUpdated2.Raise(previousValue, Get());
    }

protected:
    PrefsPropertySingle(std::string key_, T defaultValue_)
        : PrefsProperty<T>(std::move(key_), std::move(defaultValue_)) {}

    // A copy (a spawned or cloned component's field) takes the key, the
    // default and previousValue, never the subscribers: those belong to the
    // objects that subscribed to the original, and would otherwise hear
    // writes made through the copy.
    PrefsPropertySingle(const PrefsPropertySingle& other)
        : PrefsProperty<T>(other), previousValue(other.previousValue) {}
    PrefsPropertySingle& operator=(const PrefsPropertySingle& other) {
        PrefsProperty<T>::operator=(other);
        previousValue = other.previousValue;
        return *this;
    }

    virtual T PPGet() const = 0;
    virtual void PPSet(T value) = 0;
};

}  // namespace PellkinTools::PrefsProperty
