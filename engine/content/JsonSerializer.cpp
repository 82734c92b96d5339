/*
 * Turns an object's or a record's serialized fields into compact JSON text and writes such text
 * back over a live value. Both directions go through the field codec in save-data mode, so unknown
 * members are collected rather than refused. Writing stops at the first field that cannot be
 * expressed. Reading works on copies and assigns them only if the whole text was read without a
 * new error, so a failed read leaves the target as it was.
 */
#include "engine/content/JsonSerializer.h"

#include <memory>

#include "engine/content/FieldCodec.h"
#include "engine/content/Json.h"

namespace engine {
namespace {

// The owner is an Object or raw record memory, and ownerIsObject must say which, since it picks
// how each field's address is found.
std::optional<std::string> Dump(const std::vector<const FieldInfo*>& fields, const void* owner, bool ownerIsObject,
                                std::string* error) {
    Json out = Json::object();
    for (const FieldInfo* f : fields) {
        const void* at =
                ownerIsObject ? f->In(*static_cast<const Object*>(owner)) : f->InRecord(const_cast<void*>(owner));
        // Fresh for each field: a non-empty text is the only sign that the write failed, as the
        // returned null could also be a real value.
        std::string why;
        Json v = WriteJsonValue(*f->type, at, why);
        if (!why.empty()) {
            if (error) *error = f->name + ": " + why;
            return std::nullopt;
        }
        out[f->name] = std::move(v);
    }
    // Compact, UTF-8; invalid UTF-8 in a string is replaced rather than thrown.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The pointers refer into the record's own field list, so they are valid only as long as that
// RecordInfo.
std::vector<const FieldInfo*> RecordFields(const RecordInfo& record) {
    std::vector<const FieldInfo*> out;
    for (const FieldInfo& f : record.fields)
        if (f.IsSerialized()) out.push_back(&f);
    return out;
}

// Keeps a pointer to the caller's error list, which must outlive the context. No reference list is
// set, as save data may hold no references.
ReadContext SaveDataContext(const std::string& file, ContentErrors& errors) {
    ReadContext ctx;
    ctx.file = file;
    ctx.errors = &errors;
    ctx.saveData = true;
    return ctx;
}

// The text parsed, if it is a JSON object.
std::optional<Json> ParseObject(std::string_view json, const std::string& file, ContentErrors& errors) {
    auto doc = ParseJson(json, file, errors);
    if (doc && !doc->is_object()) {
        errors.push_back({file, "", "expected an object, got " + DescribeJson(*doc)});
        return std::nullopt;
    }
    return doc;
}

}  // namespace

std::optional<std::string> JsonSerializer::ToJson(const Object& object, std::string* error) {
    return Dump(SerializedFields(object.GetType()), &object, true, error);
}

std::optional<std::string> JsonSerializer::ToJson(const TypeDesc& recordType, const void* record, std::string* error) {
    if (recordType.kind != TypeKind::Record) {
        if (error) *error = recordType.name + " is not a record";
        return std::nullopt;
    }
    return Dump(RecordFields(*recordType.record()), record, false, error);
}

bool JsonSerializer::Overwrite(Object& object, std::string_view json, const std::string& file, ContentErrors& errors,
                               ContentErrors* skipped) {
    // The list may already hold errors from earlier reads, so success is judged by growth, not by
    // emptiness.
    std::size_t before = errors.size();
    auto doc = ParseObject(json, file, errors);
    if (!doc) return false;
    // Read into a copy first, so that a bad member leaves the object untouched.
    const TypeInfo& type = object.GetType();
    std::vector<const FieldInfo*> fields = SerializedFields(type);
    // Owns the copies that staged points to, each freed by its own type's destroy on every way
    // out.
    std::vector<std::unique_ptr<void, void (*)(void*)>> scratch;
    ReadContext ctx = SaveDataContext(file, errors);
    std::vector<std::pair<const FieldInfo*, void*>> staged;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        const FieldInfo* field = nullptr;
        for (const FieldInfo* f : fields)
            if (f->name == it.key()) field = f;
        if (!field) {
            ctx.skipped.push_back({file, JsonPointer("", it.key()),
                                   "unknown field '" + it.key() + "' of " + std::string(type.Name())});
            continue;
        }
        void* value = field->type->make();
        scratch.emplace_back(value, field->type->destroy);
        // Starting from the current value lets a record member that the JSON leaves out keep what
        // it has.
        field->type->copy(value, field->In(object));
        if (ReadJsonValue(it.value(), *field->type, value, JsonPointer("", it.key()), ctx))
            staged.emplace_back(field, value);
    }
    // Members are read to the end before this check, so one call reports the errors of all of
    // them. With {"a": 5, "b": "x"} and b an int, a is staged but never assigned.
    if (errors.size() != before) return false;
    for (auto& [field, value] : staged) field->type->copy(field->In(object), value);
    // Runs once, after the last field is in place, so the object never reacts to a half-written
    // state.
    object.AfterFieldsWritten();
    if (skipped) skipped->insert(skipped->end(), ctx.skipped.begin(), ctx.skipped.end());
    return true;
}

bool JsonSerializer::Overwrite(const TypeDesc& recordType, void* record, std::string_view json, const std::string& file,
                               ContentErrors& errors, ContentErrors* skipped) {
    if (recordType.kind != TypeKind::Record) {
        errors.push_back({file, "", recordType.name + " is not a record"});
        return false;
    }
    std::size_t before = errors.size();
    auto doc = ParseObject(json, file, errors);
    if (!doc) return false;
    std::unique_ptr<void, void (*)(void*)> copy(recordType.make(), recordType.destroy);
    recordType.copy(copy.get(), record);
    ReadContext ctx = SaveDataContext(file, errors);
    // The result is not needed: the error count below decides whether the copy replaces the
    // record.
    ReadJsonFields(*doc, RecordFields(*recordType.record()), copy.get(), false, recordType.record()->fullName, "", ctx);
    if (errors.size() != before) return false;
    recordType.copy(record, copy.get());
    if (skipped) skipped->insert(skipped->end(), ctx.skipped.begin(), ctx.skipped.end());
    return true;
}

}  // namespace engine
