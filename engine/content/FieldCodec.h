#pragma once
// Field values to and from JSON, through reflection. Content loading and the
// save serializer share these, so a value reads back the way it was written.
//
//   bool, string            JSON true/false, "text"
//   int, long               integers (a float with no fraction is accepted)
//   float, double           numbers, finite and within range; in save data
//                           also "NaN", "Infinity", "-Infinity"
//   Vector2/3/4, Rect       arrays of 2/3/4/4 numbers (Rect: x, y, width, height)
//   Quaternion              [x, y, z] Euler degrees, or [x, y, z, w]
//   Color                   [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA"
//   enumerations            the value's name ("HostObject"); an integer that names a value
//   records                 objects with one member per serialized field
//   lists                   arrays
//   references              null, "#Path/In/This/File" or "@path/of/another/file"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/content/Json.h"
#include "engine/core/Reflection.h"

namespace engine {

// A reference found while reading, resolved once everything it may name
// exists. `address` is the Ref inside a field, list element or record.
struct PendingRef {
    const TypeDesc* type = nullptr;
    void* address = nullptr;
    std::string text;
    std::string path;
    // The object's field the reference was read into. Writing that field
    // again (a later override) drops it: `address` may be gone with the
    // old value.
    const void* field = nullptr;
};

struct ReadContext {
    std::string file;
    ContentErrors* errors = nullptr;
    // Where references go; nullptr where none may appear (save data).
    std::vector<PendingRef>* refs = nullptr;
    // Object fields that have pending references (see PendingRef::field).
    std::unordered_set<const void*> fieldsWithRefs;
    // Save data rather than authored content. In content a member no field
    // has is an author's typo, and an error; in save data it is a field a
    // later build dropped or renamed, so it is skipped and listed in
    // `skipped` (same form as the errors), and the rest still reads. Save
    // data also reads back the non-finite numbers WriteJsonValue spells as
    // strings, and keeps a saved [x, y, z, w] rotation exactly as it is.
    bool saveData = false;
    ContentErrors skipped;
    // Reading a hidden field (a key, say): messages name what its value is,
    // never the value itself.
    bool secret = false;

    void Error(const std::string& path, std::string message) const {
        errors->push_back({file, path, std::move(message)});
    }
    // The value as an error message shows it.
    std::string Describe(const Json& value) const { return secret ? DescribeJsonKind(value) : DescribeJson(value); }
};

// Reads json into the value at `at`; false (with errors added) when it
// does not fit the type. On failure the value may be partly written.
bool ReadJsonValue(const Json& json, const TypeDesc& type, void* at, const std::string& path, ReadContext& ctx);

// Reads the members of a JSON object into a record or an object's serialized
// fields; unknown members are errors (skipped in save data, see
// ReadContext::saveData). `owner` names the class in messages.
bool ReadJsonFields(const Json& json, const std::vector<const FieldInfo*>& fields, void* owner, bool ownerIsObject,
                    const std::string& ownerName, const std::string& path, ReadContext& ctx,
                    const std::vector<std::string>& reservedMembers = {});

// Writes the value at `at` as JSON, for save data. JSON has no non-finite
// numbers, so NaN and the infinities are written as the strings "NaN",
// "Infinity" and "-Infinity", which only save data reads back (a NaN's sign
// and payload are not kept). An enumeration value without a name or a
// reference to a live object cannot be written: `error` is set and null
// returned.
Json WriteJsonValue(const TypeDesc& type, const void* at, std::string& error);

// An object's serialized fields in declaration order.
std::vector<const FieldInfo*> SerializedFields(const TypeInfo& type);

// What to suggest for a name that matches none of `names`: all of them,
// comma-separated, when there are at most 8; otherwise the 5 closest (by
// edit distance, ignoring case; ties in the given order) and ", …". Bounded
// whatever the list, so a message stays one readable line.
std::string NameChoices(std::string_view asked, const std::vector<std::string_view>& names);

}  // namespace engine
