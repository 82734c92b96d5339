#pragma once
// The concrete persisted single values, one stored encoding each:
//
//   class        value           stored as                          key absent
//   Int          32-bit int      int entry                          default
//   Float        32-bit float    float entry                        default
//   String       text            string entry                       default
//   Bool         bool            int entry, 1 or 0; reads true      default
//                                only for exactly 1
//   Long         64-bit int      int entries key+"_lowBits" and     each half from
//                                key+"_highBits" (the halves' bit   the default's
//                                patterns); the entry key unused
//   Vector2/3    2 or 3 floats   Float typed array (TypedArray.h)   default
//   Quaternion   x, y, z, w      Float typed array of 4             default
//   Color        r, g, b, a      Float typed array of 4             default
//
// A vector, quaternion or colour entry that is present but unreadable (too
// few elements, corrupt, another code) reads as the fallback — (0, 0),
// (0, 0, 0), the identity (0, 0, 0, 1), (0, 0, 0, 0) — not the default; the
// typed-array reader logs why.
//
// Each is a reflected record ("PellkinTools.PrefsProperty.Int", ...) whose
// fields are `key` and `defaultValue`, so a component's property is authored
// in content as {"key": "level", "defaultValue": 1}. The default constructor
// is for reflection; code gives the key and default.

#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "tools/persistence/PrefsProperty.h"

namespace PellkinTools::PrefsProperty {

class Int : public PrefsPropertySingle<std::int32_t> {
public:
    TOLM_RECORD(Int)
    Int() : Int({}, 0) {}
    Int(std::string key_, std::int32_t defaultValue_) : PrefsPropertySingle(std::move(key_), defaultValue_) {}

protected:
    std::int32_t PPGet() const override;
    void PPSet(std::int32_t value) override;
};

class Float : public PrefsPropertySingle<float> {
public:
    TOLM_RECORD(Float)
    Float() : Float({}, 0) {}
    Float(std::string key_, float defaultValue_) : PrefsPropertySingle(std::move(key_), defaultValue_) {}

protected:
    float PPGet() const override;
    void PPSet(float value) override;
};

class String : public PrefsPropertySingle<std::string> {
public:
    TOLM_RECORD(String)
    String() : String({}, {}) {}
    String(std::string key_, std::string defaultValue_)
        : PrefsPropertySingle(std::move(key_), std::move(defaultValue_)) {}

protected:
    std::string PPGet() const override;
    void PPSet(std::string value) override;
};

class Bool : public PrefsPropertySingle<bool> {
public:
    TOLM_RECORD(Bool)
    Bool() : Bool({}, false) {}
    Bool(std::string key_, bool defaultValue_) : PrefsPropertySingle(std::move(key_), defaultValue_) {}

protected:
    bool PPGet() const override;
    void PPSet(bool value) override;
};

class Long : public PrefsPropertySingle<std::int64_t> {
public:
    TOLM_RECORD(Long)
    Long() : Long({}, 0) {}
    Long(std::string key_, std::int64_t defaultValue_) : PrefsPropertySingle(std::move(key_), defaultValue_) {}

    // The two int entries that hold the halves.
    std::string LowKey() const { return key + "_lowBits"; }
    std::string HighKey() const { return key + "_highBits"; }

protected:
    std::int64_t PPGet() const override;
    void PPSet(std::int64_t value) override;
};

class Vector2 : public PrefsPropertySingle<engine::Vector2> {
public:
    TOLM_RECORD(Vector2)
    Vector2() : Vector2({}, 0, 0) {}
    Vector2(std::string key_, float x, float y) : PrefsPropertySingle(std::move(key_), engine::Vector2(x, y)) {}

protected:
    engine::Vector2 PPGet() const override;
    void PPSet(engine::Vector2 value) override;
};

class Vector3 : public PrefsPropertySingle<engine::Vector3> {
public:
    TOLM_RECORD(Vector3)
    Vector3() : Vector3({}, 0, 0, 0) {}
    Vector3(std::string key_, float x, float y, float z)
        : PrefsPropertySingle(std::move(key_), engine::Vector3(x, y, z)) {}

protected:
    engine::Vector3 PPGet() const override;
    void PPSet(engine::Vector3 value) override;
};

class Quaternion : public PrefsPropertySingle<engine::Quaternion> {
public:
    TOLM_RECORD(Quaternion)
    Quaternion() : Quaternion({}, 0, 0, 0, 1) {}
    Quaternion(std::string key_, float x, float y, float z, float w)
        : PrefsPropertySingle(std::move(key_), engine::Quaternion(x, y, z, w)) {}

protected:
    engine::Quaternion PPGet() const override;
    void PPSet(engine::Quaternion value) override;
};

class Color : public PrefsPropertySingle<engine::Color> {
public:
    TOLM_RECORD(Color)
    Color() : Color({}, 0, 0, 0, 0) {}
    Color(std::string key_, float r, float g, float b, float a)
        : PrefsPropertySingle(std::move(key_), engine::Color(r, g, b, a)) {}

protected:
    engine::Color PPGet() const override;
    void PPSet(engine::Color value) override;
};

}  // namespace PellkinTools::PrefsProperty
