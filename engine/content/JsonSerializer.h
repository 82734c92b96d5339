#pragma once
// The JSON serializer save files use: an object's (or a record's) serialized
// fields as one compact UTF-8 JSON object, one member per field in
// declaration order, nested records as objects and lists as arrays.
// Overwriting from JSON replaces the members present and keeps the rest.
//
// Values are written as content files write them (FieldCodec.h), so saved
// data reads back exactly; a non-finite number, which JSON has no form for,
// is written as "NaN", "Infinity" or "-Infinity". An enumeration value with
// no name, or a reference to a live object, cannot be written: ToJson then
// fails with an error instead of writing something that would not read back.
//
// Reading is save data's, not content's (ReadContext::saveData): a member
// the class has no field for, at any depth, is a field a later build dropped
// or renamed. It is skipped, reported in `skipped`, and the rest reads; it
// is not kept anywhere, so the next ToJson leaves it out.

#include <optional>
#include <string>
#include <string_view>

#include "engine/content/ContentError.h"
#include "engine/core/Reflection.h"

namespace engine {

class JsonSerializer {
public:
    // Compact JSON text, or none with `error` set (the field's name and why).
    static std::optional<std::string> ToJson(const Object& object, std::string* error = nullptr);
    static std::optional<std::string> ToJson(const TypeDesc& recordType, const void* record,
                                             std::string* error = nullptr);
    template <class R>
    static std::optional<std::string> RecordToJson(const R& record, std::string* error = nullptr) {
        return ToJson(TypeOf<R>(), &record, error);
    }

    // Overwrites the members present in the text; false with errors (naming
    // `file`) when the text is not JSON or a member does not fit. On failure
    // the object is left as it was. On success the members no field reads
    // are added to `skipped`, when given, as "unknown field" entries.
    static bool Overwrite(Object& object, std::string_view json, const std::string& file, ContentErrors& errors,
                          ContentErrors* skipped = nullptr);
    static bool Overwrite(const TypeDesc& recordType, void* record, std::string_view json, const std::string& file,
                          ContentErrors& errors, ContentErrors* skipped = nullptr);
    template <class R>
    static bool OverwriteRecord(R& record, std::string_view json, const std::string& file, ContentErrors& errors,
                                ContentErrors* skipped = nullptr) {
        return Overwrite(TypeOf<R>(), &record, json, file, errors, skipped);
    }
};

}  // namespace engine
