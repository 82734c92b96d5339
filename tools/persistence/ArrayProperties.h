#pragma once
// Persisted arrays: one array of ints, floats, bools, strings, vectors,
// quaternions or colours kept in the stored settings under one key, with the
// same rules as the single values (PrefsProperty.h): nothing cached, every
// read decodes the whole entry into a new array, every write replaces it.
//
//   class            element          stored as (TypedArray.h)
//   IntArray         32-bit int       typed array, code Int32, 1 field
//   FloatArray       32-bit float     typed array, code Float, 1 field
//   Vector2Array     x, y             typed array, code Vector2, 2 fields
//   Vector3Array     x, y, z          typed array, code Vector3, 3 fields
//   QuaternionArray  x, y, z, w       typed array, code Quaternion, 4 fields
//   ColorArray       r, g, b, a       typed array, code Color, 4 fields
//   BoolArray        bool             bool array layout (code 2, count, bits)
//   StringArray      UTF-8 text       string array layout (lengths, "|", text)
//
// While the key is absent a read gives `defaultSize` copies of the element
// default `defaultValue`. A present entry that cannot be read (corrupt,
// another element code, or an int or float entry where the text should be)
// reads as an empty array, never the default, with one error naming the key
// logged per read; decoding never allocates more than the entry's size
// warrants, plus at most kMaxDeclaredCount elements it does not hold (a
// bool count past its bits, defaultSize).
//
// Every array a Set stores reads back, whatever its length. A write that
// could not is refused with an error naming the key, and the entry keeps
// what it held: a string over 255 code units or not UTF-8, a bool array past
// 2^31 - 1 elements, or an entry larger than the store takes (the store's
// own error). A defaultSize outside 0 to kMaxDeclaredCount is an error where
// content sets it, and reads as an empty array where code does.
//
// Each class is a reflected record ("PellkinTools.PrefsProperty.IntArray",
// ...) with the fields `key`, `defaultValue` and `defaultSize`, so a
// component's array is authored in content as
// {"key": "scores", "defaultValue": 0, "defaultSize": 3}.
//
// Main thread only (the store's rule).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "tools/persistence/PrefsProperty.h"
#include "tools/persistence/TypedArray.h"

namespace PellkinTools::PrefsProperty {

namespace detail {
// True when `size` is a usable default size; otherwise logs an error naming
// the key and the size.
bool CheckDefaultSize(const std::string& key, std::int32_t size);
}  // namespace detail

// An array of T with change events. The inherited `defaultValue` is one
// element.
//
// Cost: Value() is one store read and one decode of the whole entry. Set is
// one read and decode (the previous array, always), the encode and write,
// and with events one more read per event that has subscribers.
template <class T>
class PrefsPropertyArray : public PrefsProperty<T> {
public:
    using Array = std::vector<T>;

    // How many elements an absent key reads as. Outside 0 to
    // kMaxDeclaredCount (TypedArray.h) it is refused: content that says so
    // does not load, and a read logs an error and gives an empty array, so a
    // mistyped size cannot make a read allocate gigabytes.
    std::int32_t defaultSize = 0;
    // The stored array read just before the last Set, eventful or silent.
    Array previousValue;
    // After an eventful write: the array read back from the store.
    engine::Event<Array> OnValueUpdated;
    // After OnValueUpdated: previousValue and the array read back again.
    engine::Event<Array, Array> OnValueUpdated2;

    // The stored array (a new one on every call), or the default array while
    // the key is absent. Reading writes nothing.
    Array Value() const { return Get(); }
    // Set(value, true).
    void Value(Array value) { Set(std::move(value), true); }
    operator Array() const { return Get(); }

    Array Get() const { return PPGet(); }

    // Records the stored array in previousValue (whether or not
    // triggerEvents is set), writes the store, then with triggerEvents raises
    // the events (TriggerEvents). A write the class refuses (see above)
    // leaves the store as it was, and the events still fire, reporting the
    // unchanged array.
    virtual void Set(Array value, bool triggerEvents) {
        previousValue = Get();
        PPSet(value);
        if (triggerEvents) TriggerEvents();
    }

    // Raises OnValueUpdated, then OnValueUpdated2, each only if it has
    // subscribers and each with the array read from the store at that
    // moment. Called on its own after a silent Set it reports the array
    // stored before that Set as the previous one.
    void TriggerEvents() {
        if (!OnValueUpdated.Empty()) OnValueUpdated.Raise(Get());
        if (!OnValueUpdated2.Empty()) OnValueUpdated2.Raise(previousValue, Get());
    }

protected:
    PrefsPropertyArray(std::string key_, T defaultValue_, std::int32_t defaultSize_)
        : PrefsProperty<T>(std::move(key_), std::move(defaultValue_)), defaultSize(defaultSize_) {}

    // A copy (a spawned or cloned component's field) takes the key, the
    // defaults and previousValue, never the subscribers: those belong to the
    // objects that subscribed to the original.
    PrefsPropertyArray(const PrefsPropertyArray& other)
        : PrefsProperty<T>(other), defaultSize(other.defaultSize), previousValue(other.previousValue) {}
    PrefsPropertyArray& operator=(const PrefsPropertyArray& other) {
        PrefsProperty<T>::operator=(other);
        defaultSize = other.defaultSize;
        previousValue = other.previousValue;
        return *this;
    }

    virtual Array PPGet() const = 0;
    virtual void PPSet(const Array& value) = 0;

    // defaultSize copies of defaultValue, for an absent key; empty, with an
    // error naming the key, when defaultSize is out of range.
    Array DefaultArray() const {
        if (!detail::CheckDefaultSize(this->key, defaultSize)) return {};
        return Array(static_cast<std::size_t>(defaultSize), this->defaultValue);
    }
};

class IntArray : public PrefsPropertyArray<std::int32_t> {
public:
    TOLM_RECORD(IntArray)
    IntArray() : IntArray({}, 0, 0) {}
    IntArray(std::string key_, std::int32_t defaultValue_, std::int32_t defaultSize_)
        : PrefsPropertyArray(std::move(key_), defaultValue_, defaultSize_) {}

protected:
    Array PPGet() const override;
    void PPSet(const Array& value) override;
};

class FloatArray : public PrefsPropertyArray<float> {
public:
    TOLM_RECORD(FloatArray)
    FloatArray() : FloatArray({}, 0, 0) {}
    FloatArray(std::string key_, float defaultValue_, std::int32_t defaultSize_)
        : PrefsPropertyArray(std::move(key_), defaultValue_, defaultSize_) {}

protected:
    Array PPGet() const override;
    void PPSet(const Array& value) override;
};

class Vector2Array : public PrefsPropertyArray<engine::Vector2> {
public:
    TOLM_RECORD(Vector2Array)
    Vector2Array() : Vector2Array({}, 0, 0, 0) {}
    Vector2Array(std::string key_, float x, float y, std::int32_t defaultSize_)
        : PrefsPropertyArray(std::move(key_), engine::Vector2(x, y), defaultSize_) {}

protected:
    Array PPGet() const override;
    void PPSet(const Array& value) override;
};

class Vector3Array : public PrefsPropertyArray<engine::Vector3> {
public:
    TOLM_RECORD(Vector3Array)
    Vector3Array() : Vector3Array({}, 0, 0, 0, 0) {}
    Vector3Array(std::string key_, float x, float y, float z, std::int32_t defaultSize_)
        : PrefsPropertyArray(std::move(key_), engine::Vector3(x, y, z), defaultSize_) {}

protected:
    Array PPGet() const override;
    void PPSet(const Array& value) override;
};

class QuaternionArray : public PrefsPropertyArray<engine::Quaternion> {
public:
    TOLM_RECORD(QuaternionArray)
    QuaternionArray() : QuaternionArray({}, 0, 0, 0, 1, 0) {}
    QuaternionArray(std::string key_, float x, float y, float z, float w, std::int32_t defaultSize_)
        : PrefsPropertyArray(std::move(key_), engine::Quaternion(x, y, z, w), defaultSize_) {}

protected:
    Array PPGet() const override;
    void PPSet(const Array& value) override;
};

class ColorArray : public PrefsPropertyArray<engine::Color> {
public:
    TOLM_RECORD(ColorArray)
    ColorArray() : ColorArray({}, 0, 0, 0, 0, 0) {}
    ColorArray(std::string key_, float r, float g, float b, float a, std::int32_t defaultSize_)
        : PrefsPropertyArray(std::move(key_), engine::Color(r, g, b, a), defaultSize_) {}

protected:
    Array PPGet() const override;
    void PPSet(const Array& value) override;
};

// Element i is bit i mod 8 of the i / 8-th bit byte. A stored count larger
// than the stored bits reads the missing elements as false; bits past the
// count are ignored. An array of more than 2^31 - 1 elements, whose count
// the layout cannot hold, is refused whole, with an error naming the key.
class BoolArray : public PrefsPropertyArray<bool> {
public:
    TOLM_RECORD(BoolArray)
    BoolArray() : BoolArray({}, false, 0) {}
    BoolArray(std::string key_, bool defaultValue_, std::int32_t defaultSize_)
        : PrefsPropertyArray(std::move(key_), defaultValue_, defaultSize_) {}

protected:
    Array PPGet() const override;
    void PPSet(const Array& value) override;
};

// Strings are UTF-8 and at most 255 UTF-16 code units long each (a
// character beyond U+FFFF counts two). A write holding a longer string or
// one that is not UTF-8 is refused whole, with an error naming the key, and
// the entry keeps what it held. (A std::string cannot be none, so there is no
// null element to refuse.)
class StringArray : public PrefsPropertyArray<std::string> {
public:
    TOLM_RECORD(StringArray)
    StringArray() : StringArray({}, {}, 0) {}
    StringArray(std::string key_, std::string defaultValue_, std::int32_t defaultSize_)
        : PrefsPropertyArray(std::move(key_), std::move(defaultValue_), defaultSize_) {}

protected:
    Array PPGet() const override;
    void PPSet(const Array& value) override;
};

}  // namespace PellkinTools::PrefsProperty
