#pragma once
// SerializationManager: writes objects to save files and reads them back.
//
// JSON saves hold the engine's JSON serializer output for the object (its
// serialized fields, compact, UTF-8). Binary saves hold the same fields in
// the layout below, and name the object's class so they can be read back
// without an object to read into. Every write is atomic (the whole new file
// or the old one, never a mix; see engine::Files::WriteTextAtomic), and the
// directory of the path is created first when it is missing.
//
// Failures log a "[Save] " line and return false or nullptr; nothing throws.
// A file that cannot be read or parsed is left on disk untouched.
//
// Binary layout (little-endian): "TOLMSAV1", the class's full name, then the
// fields: a u32 count and, per field, its name, a kind byte (TypeKind) and
// its value. Strings and names are a u32 byte count and the bytes; lists a
// u32 count and the elements; records a u32 field count and named fields
// like the object's; enums an i64; vectors, colours and rects their floats.
//
// Main thread only; every call reads or writes the whole file before it
// returns.

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace PellkinTools::Core::Save {

class SerializationManager {
public:
    // What a save does when a file is already at the path.
    enum class ExistingFileResolveMode : std::int32_t {
        Replace = 0,    // overwrite it
        Increment = 1,  // write the first free of name_0001.ext, name_0002.ext, ...
        Ignore = 2,     // refuse the save, keeping the file
    };
    // Increment numbers the file name only, never a directory. A name that
    // ends in "_" and four or more digits continues from its own number
    // (take_0041 -> take_0042); any other name gets "_0001" appended first.
    // It tries at most kMaxIncrementCandidates names and, when all are taken,
    // refuses rather than overwrite the last one. Ignore writes a path where
    // no file is yet.

    // Writes the object as compact JSON to `filePath`, resolved by the mode.
    // False (and the file untouched) when the mode refuses, the directory
    // cannot be made, a field cannot be written (a live reference, an
    // enumeration value with no name) or the write fails. Non-finite numbers
    // are written, and read back (JsonSerializer.h).
    static bool SaveToJson(const engine::Object& dataToSave, const std::string& filePath,
                           ExistingFileResolveMode fileResolveMode);

    // Overwrites the members of the object present in the file's JSON; the
    // other fields keep their values. False with a warning when there is no
    // file, or with an error naming the file and the JSON path when it cannot
    // be read or does not fit the object; the object is then unchanged.
    // Members the class has no field for (at any depth: a field a later build
    // dropped or renamed) do not stop the load: they are skipped with one
    // warning naming the file and their paths, and the next save, which
    // writes the object's fields, leaves them out.
    static bool OverwriteFromJson(engine::Object& dataToOverwrite, const std::string& filePath);

    // Like SaveToJson, in the binary layout above.
    static bool SaveToBinary(const engine::Object& dataToSave, const std::string& filePath,
                             ExistingFileResolveMode fileResolveMode);

    // A new data asset of the class named in the binary file, with the
    // file's fields (the others at their defaults), owned by the current
    // World (engine::Destroy it when done). nullptr with an error when the
    // file is missing, malformed, or names a class that is unknown or not a
    // concrete data asset.
    static engine::Object* LoadFromBinary(const std::string& filePath);

    // Path resolution used by both saves, exposed for tools and tests: the
    // path to write, creating its directory when missing, or "" when the
    // mode refuses, with the reason in `error`. Logs nothing but the info
    // line of an Increment that reaches its last candidate.
    static std::string ResolvePath(const std::string& filePath, ExistingFileResolveMode fileResolveMode,
                                   std::string* error = nullptr);

    // Increment stops after this many candidates.
    static constexpr int kMaxIncrementCandidates = 1000;
};

}  // namespace PellkinTools::Core::Save
