/*
 * Writes the reflected fields of an object to a file, as JSON or in a binary layout, and reads
 * them back. Both save functions build the whole content in memory and then hand it to WriteFile,
 * which picks the target with ResolvePath and writes it atomically, so data that cannot be
 * serialized leaves the disk untouched. The binary layout is a magic, the class name and a counted
 * list of fields, each with its name, a kind byte and its value. BinaryWriter and BinaryReader
 * walk it through engine::VisitValue with matching overloads, so a change to one needs the same
 * change in the other. JSON loading fills an object the caller already has, while binary loading
 * creates the object from the class name in the file.
 */
#include "tools/persistence/SerializationManager.h"

#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/content/FieldCodec.h"
#include "engine/content/JsonSerializer.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/ReflectedValue.h"
#include "engine/core/World.h"
#include "engine/storage/Files.h"

namespace PellkinTools::Core::Save {
namespace {

using engine::Files;
using engine::TypeDesc;

// Stands at the start of the file with no length before it. A change to the binary layout needs a
// new value here, or files in the old layout would be misread instead of refused.
constexpr std::string_view kBinaryMagic = "TOLMSAV1";
// Records and lists nested deeper than this are refused when read, so a
// crafted file cannot exhaust the stack.
constexpr int kMaxBinaryDepth = 32;

// "name_0042" -> 42 when the stem ends in "_" and four or more digits (a
// number that fits an int); -1 otherwise.
int TrailingNumber(const std::string& stem, std::size_t& underscore) {
    // Takes the last underscore, so "a_0001_0002" yields 2. The position is npos when there is
    // none, so callers may use it only when the result is not negative.
    underscore = stem.rfind('_');
    if (underscore == std::string::npos) return -1;
    std::string_view digits = std::string_view(stem).substr(underscore + 1);
    // Nine digits is the cap because 999999999 still fits an int after NextCandidate adds one.
    // "slot_12" has too few digits and counts as an unnumbered name.
    if (digits.size() < 4 || digits.size() > 9) return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string FourDigits(int n) {
    std::string digits = std::to_string(n);
    // 9999 is followed by 10000 without padding; TrailingNumber accepts five digits as well, so
    // the count carries on.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

// The candidate after `candidate`, keeping `extension` (with its dot).
std::string NextCandidate(const std::string& candidate, const std::string& extension) {
    std::filesystem::path path(candidate);
    std::string stem = path.stem().string();
    std::size_t underscore = 0;
    int n = TrailingNumber(stem, underscore);
    // "slot_0041.save" keeps "slot_" and becomes "slot_0042.save"; "slot.save" has no number and
    // becomes "slot_0001.save".
    std::string name =
            n >= 0 ? stem.substr(0, underscore + 1) + FourDigits(n + 1) + extension : stem + "_0001" + extension;
    return (path.parent_path() / name).string();
}

// Keeps a log line short: of seven errors the first five are joined with "; " and the text ends in
// "; and 2 more".
std::string JoinErrors(const engine::ContentErrors& errors) {
    constexpr std::size_t kShown = 5;
    std::string out;
    for (std::size_t i = 0; i < errors.size() && i < kShown; ++i) {
        if (i) out += "; ";
        out += errors[i].Text();
    }
    if (errors.size() > kShown) out += "; and " + std::to_string(errors.size() - kShown) + " more";
    return out;
}

bool WriteFile(const std::string& filePath, SerializationManager::ExistingFileResolveMode mode,
               const std::string& text) {
    std::string why;
    std::string resolved = SerializationManager::ResolvePath(filePath, mode, &why);
    if (resolved.empty()) {
        engine::Log::Error("[Save] Error, can not solve conflict with file path name " + filePath + " (" + why + ")");
        return false;
    }
    // The message names `resolved` and not `filePath`, since Increment may have chosen another
    // name.
    if (!Files::WriteTextAtomic(resolved, text, &why)) {
        engine::Log::Error("[Save] Error, fail to write file at " + resolved + ": " + why);
        return false;
    }
    return true;
}

// --- binary writing ----------------------------------------------------------------------

class BinaryWriter {
public:
    std::string bytes;

    void U8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    // The width in the file is sizeof(T), so the static type of the argument is part of the
    // format. Sizes are cast to std::uint32_t before they come here because the reader takes back
    // exactly four bytes.
    template <class T>
    void Raw(T v) {
        char buffer[sizeof(T)];
        std::memcpy(buffer, &v, sizeof(T));  // little-endian targets only (x86-64, AArch64)
        bytes.append(buffer, sizeof(T));
    }
    // A 32-bit length and then the characters with no terminator: "hp" takes 4 + 2 = 6 bytes.
    void Text(std::string_view text) {
        Raw(static_cast<std::uint32_t>(text.size()));
        bytes.append(text);
    }

    bool Fields(const std::vector<const engine::FieldInfo*>& fields, const void* owner, bool ownerIsObject,
                const std::string& path, std::string& why) {
        Raw(static_cast<std::uint32_t>(fields.size()));
        for (const engine::FieldInfo* f : fields) {
            // InRecord takes a non-const pointer, hence the cast; the address is only read through
            // afterwards.
            const void* at = ownerIsObject ? f->In(*static_cast<const engine::Object*>(owner))
                                           : f->InRecord(const_cast<void*>(owner));
            Text(f->name);
            // Lets the reader refuse a field whose type has changed to another kind before it
            // interprets the value's bytes. The numeric values of the kinds are therefore part of
            // the format.
            U8(static_cast<std::uint8_t>(f->type->kind));
            if (!Value(*f->type, at, path + "/" + f->name, why)) return false;
        }
        return true;
    }

    bool Value(const TypeDesc& type, const void* at, const std::string& path, std::string& why) {
        return engine::VisitValue(type, at, ValueWriter{*this, path, why});
    }

private:
    // Writes the value visited, in the layout of the header.
    struct ValueWriter {
        BinaryWriter& out;
        const std::string& path;
        std::string& why;

        // As a non-template this wins over the arithmetic overload for bool, so the file holds
        // exactly 0 or 1, which the reader insists on.
        bool operator()(const bool& value) const {
            out.U8(value ? 1 : 0);
            return true;
        }
        bool operator()(const std::string& text) const {
            out.Text(text);
            return true;
        }
        template <class T>
        requires std::is_arithmetic_v<T>
        bool operator()(const T& value) const {
            out.Raw(value);
            return true;
        }
        template <engine::FloatStruct T>
        bool operator()(const T& value) const {
            // The reader takes the struct back in a single copy of sizeof(T) bytes, so it must
            // consist of just these floats in this order.
            for (float f : engine::Floats(value)) out.Raw(f);
            return true;
        }
        bool operator()(engine::EnumView<const void> value) const {
            // ValueReader reads an std::int64_t here, so the type Get() returns must have that
            // width.
            out.Raw(value.Get());
            return true;
        }
        bool operator()(engine::RecordView<const void> record) const {
            std::vector<const engine::FieldInfo*> fields;
            // The fields are gathered first because Fields writes their count ahead of them.
            record.ForEachField([&](const engine::FieldInfo& f, const void*) { fields.push_back(&f); });
            return out.Fields(fields, record.Address(), false, path, why);
        }
        bool operator()(engine::ListView<const void> list) const {
            const std::size_t n = list.Size();
            // Elements carry no name or kind byte; the reader takes their type from the list's own
            // element description. The index goes into the path, so an error reads like
            // "/items/3".
            out.Raw(static_cast<std::uint32_t>(n));
            for (std::size_t i = 0; i < n; ++i)
                if (!out.Value(list.Element(), list.At(i), path + "/" + std::to_string(i), why)) return false;
            return true;
        }
        bool operator()(engine::RefView<const void> ref) const {
            // Only an empty reference can be stored, as a single zero byte. One that is set fails
            // the whole save before WriteFile is reached.
            if (ref.Get() != nullptr) {
                why = path + ": a reference to an object cannot be saved";
                return false;
            }
            out.U8(0);
            return true;
        }
    };
};

// --- binary reading ----------------------------------------------------------------------

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : m_bytes(bytes) {}

    std::string why;  // set at the first failure, with the place

    bool Fail(const std::string& path, std::string message) {
        // Callers pass a failure up by returning false, so keeping the first message keeps the
        // innermost place. An empty path stands for the object itself and is shown as "/".
        if (why.empty()) why = (path.empty() ? "/" : path) + ": " + std::move(message);
        return false;
    }
    // m_at never passes the end, because each read checks its size against this first; so the
    // subtraction cannot wrap.
    std::size_t Remaining() const { return m_bytes.size() - m_at; }
    bool AtEnd() const { return m_at == m_bytes.size(); }

    bool Bytes(void* out, std::size_t n, const std::string& path) {
        if (Remaining() < n) return Fail(path, "the file ends early");
        std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }
    template <class T>
    bool Raw(T& out, const std::string& path) {
        return Bytes(&out, sizeof(T), path);
    }
    bool Text(std::string& out, const std::string& path) {
        std::uint32_t n = 0;
        if (!Raw(n, path)) return false;
        // Checked before the assign, so a damaged length can neither read past the buffer nor
        // request a huge string.
        if (n > Remaining()) return Fail(path, "the file ends early");
        out.assign(m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }

    bool Fields(const std::vector<const engine::FieldInfo*>& fields, void* owner, bool ownerIsObject,
                const std::string& ownerName, const std::string& path, int depth) {
        // The object itself is depth 0 and each record or list entered adds one, so level 32 is
        // still read and level 33 is refused.
        if (depth > kMaxBinaryDepth) return Fail(path, "nested deeper than " + std::to_string(kMaxBinaryDepth));
        std::uint32_t count = 0;
        if (!Raw(count, path)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string name;
            std::uint8_t kind = 0;
            if (!Text(name, path) || !Raw(kind, path)) return false;
            // Fields are matched by name and not by position, so their order in the class may
            // change. A field the file does not mention keeps the value it had when the object was
            // created.
            const engine::FieldInfo* field = nullptr;
            for (const engine::FieldInfo* f : fields)
                if (f->name == name) field = f;
            std::string at = path + "/" + name;
            // Unlike a JSON load, an unknown field ends the load: the file stores no byte length
            // for a value, so there is no size by which to step over it.
            if (!field) return Fail(at, "unknown field '" + name + "' of " + ownerName);
            if (kind != static_cast<std::uint8_t>(field->type->kind))
                return Fail(at, "holds another kind of value than " + field->type->name);
            void* address = ownerIsObject ? field->In(*static_cast<engine::Object*>(owner)) : field->InRecord(owner);
            if (!Value(*field->type, address, at, depth)) return false;
        }
        return true;
    }

    bool Value(const TypeDesc& type, void* at, const std::string& path, int depth) {
        return engine::VisitValue(type, at, ValueReader{*this, path, depth});
    }

private:
    // Reads the value visited, in the layout of the header.
    struct ValueReader {
        BinaryReader& in;
        const std::string& path;
        int depth;

        bool operator()(bool& value) const {
            std::uint8_t v = 0;
            if (!in.Raw(v, path)) return false;
            // The byte goes through an integer because copying a value other than 0 or 1 straight
            // into a bool would be undefined behaviour.
            if (v > 1) return in.Fail(path, "expected a bool");
            value = v == 1;
            return true;
        }
        bool operator()(std::string& text) const { return in.Text(text, path); }
        // Numbers, and structs of floats without padding, as their bytes.
        template <class T>
        requires std::is_arithmetic_v<T> || engine::FloatStruct<T>
        bool operator()(T& value) const { return in.Raw(value, path); }
        bool operator()(engine::EnumView<void> value) const {
            std::int64_t v = 0;
            if (!in.Raw(v, path)) return false;
            // A number without a name in the enumeration is refused before Set, so the field keeps
            // its previous value.
            if (!value.Info().NameOf(v))
                return in.Fail(path, std::to_string(v) + " is no value of " + value.Type().name);
            value.Set(v);
            return true;
        }
        bool operator()(engine::RecordView<void> record) const {
            std::vector<const engine::FieldInfo*> fields;
            record.ForEachField([&](const engine::FieldInfo& f, void*) { fields.push_back(&f); });
            return in.Fields(fields, record.Address(), false, record.Info().fullName, path, depth + 1);
        }
        bool operator()(engine::ListView<void> list) const {
            // Tested here as well as in Fields, because a list of lists recurses without ever
            // passing through Fields.
            if (depth + 1 > kMaxBinaryDepth)
                return in.Fail(path, "nested deeper than " + std::to_string(kMaxBinaryDepth));
            std::uint32_t n = 0;
            if (!in.Raw(n, path)) return false;
            // Every element takes at least one byte: a bigger count is a lie
            // that must not turn into a huge allocation.
            if (n > in.Remaining()) return in.Fail(path, "the file ends early");
            // A failure in a later element leaves the list resized and partly filled, one reason
            // why LoadFromBinary discards the object when a read fails.
            list.Resize(n);
            for (std::uint32_t i = 0; i < n; ++i)
                if (!in.Value(list.Element(), list.At(i), path + "/" + std::to_string(i), depth + 1)) return false;
            return true;
        }
        bool operator()(engine::RefView<void> ref) const {
            std::uint8_t v = 0;
            if (!in.Raw(v, path)) return false;
            if (v != 0) return in.Fail(path, "a reference cannot be read from a save");
            ref.Set(nullptr);
            return true;
        }
    };

    // A view, not a copy: the string behind it must outlive the reader, as `bytes` does in
    // LoadFromBinary.
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

// An empty result means refusal, with the reason in `error` when that is given. Otherwise the
// result is the path to write, and its directory exists by then. The file itself is not created
// here.
std::string SerializationManager::ResolvePath(const std::string& filePath, ExistingFileResolveMode fileResolveMode,
                                              std::string* error) {
    auto refuse = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::string();
    };
    if (filePath.empty()) return refuse("no file path");
    std::string directory = std::filesystem::path(filePath).parent_path().string();
    std::string why;
    // A bare file name has an empty parent path and needs no directory.
    if (!directory.empty() && !Files::IsDirectory(directory) && !Files::CreateDirectories(directory, &why))
        return refuse(why);
    switch (fileResolveMode) {
    case ExistingFileResolveMode::Replace:
        return filePath;
    case ExistingFileResolveMode::Ignore:
        if (Files::Exists(filePath)) return refuse("a file is already there and the mode keeps it");
        return filePath;
    case ExistingFileResolveMode::Increment: {
        if (!Files::Exists(filePath)) return filePath;
        std::string extension = std::filesystem::path(filePath).extension().string();
        std::string candidate = filePath;
        for (int count = 1; count <= kMaxIncrementCandidates; ++count) {
            // Each candidate is derived from the one before, so counting starts at the number
            // already in the name: if "slot_0007.save" is taken, "slot_0008.save" is tried next
            // and lower gaps are not filled.
            candidate = NextCandidate(candidate, extension);
            // Logged on reaching the last candidate, before its test, so that one may still be
            // free and be returned.
            if (count == kMaxIncrementCandidates)
                engine::Log::Info("count OUT, more than 1000 file with same user name");
            if (!Files::Exists(candidate)) return candidate;
        }
        // Every candidate is taken: writing over the last one would lose it.
        return refuse("the " + std::to_string(kMaxIncrementCandidates) + " numbered names after it are all taken");
    }
    }
    // Reached when the mode holds a number outside the enumeration, for instance one cast from an
    // integer.
    return refuse("unknown mode " + std::to_string(static_cast<int>(fileResolveMode)));
}

bool SerializationManager::SaveToJson(const engine::Object& dataToSave, const std::string& filePath,
                                      ExistingFileResolveMode fileResolveMode) {
    std::string why;
    std::optional<std::string> text = engine::JsonSerializer::ToJson(dataToSave, &why);
    if (!text) {
        engine::Log::Error("[Save] Error, can not write the data for " + filePath + ": " + why);
        return false;
    }
    return WriteFile(filePath, fileResolveMode, *text);
}

bool SerializationManager::OverwriteFromJson(engine::Object& dataToOverwrite, const std::string& filePath) {
    // A missing file is only a warning here, since SaveData::Load takes this path on a first run;
    // LoadFromBinary logs the same case as an error.
    if (filePath.empty() || !Files::Exists(filePath)) {
        engine::Log::Warning("[Save] Error, can not load from path " + filePath + ", file does not exist");
        return false;
    }
    std::string why;
    std::optional<std::string> text = Files::ReadText(filePath, &why);
    if (!text) {
        engine::Log::Error("[Save] Error, fail to load file at " + filePath + " (" + why + ")");
        return false;
    }
    // `errors` explains a load that failed, while `skipped` collects members the class does not
    // have, which lead to a warning and still return true.
    engine::ContentErrors errors, skipped;
    if (!engine::JsonSerializer::Overwrite(dataToOverwrite, *text, filePath, errors, &skipped)) {
        engine::Log::Error("[Save] Error, fail to load file at " + filePath + " (" + JoinErrors(errors) + ")");
        return false;
    }
    if (!skipped.empty())
        engine::Log::Warning("[Save] Loaded " + filePath + " without what " +
                             std::string(dataToOverwrite.GetType().Name()) + " no longer has (" + JoinErrors(skipped) +
                             "); the next save leaves it out");
    return true;
}

bool SerializationManager::SaveToBinary(const engine::Object& dataToSave, const std::string& filePath,
                                        ExistingFileResolveMode fileResolveMode) {
    BinaryWriter out;
    out.bytes.append(kBinaryMagic);
    // LoadFromBinary finds the class by this full name, so renaming a class makes its existing
    // binary files fail to load.
    out.Text(dataToSave.GetType().FullName());
    std::string why;
    if (!out.Fields(engine::SerializedFields(dataToSave.GetType()), &dataToSave, true, "", why)) {
        engine::Log::Error("[Save] Error, can not write the data for " + filePath + ": " + why);
        return false;
    }
    return WriteFile(filePath, fileResolveMode, out.bytes);
}

engine::Object* SerializationManager::LoadFromBinary(const std::string& filePath) {
    if (filePath.empty() || !Files::Exists(filePath)) {
        engine::Log::Error("[Save] Error, can not load from path " + filePath);
        return nullptr;
    }
    auto fail = [&](const std::string& why) -> engine::Object* {
        engine::Log::Error("[Save] Error, fail to load file at " + filePath + " (" + why + ")");
        return nullptr;
    };
    std::string why;
    std::optional<std::string> bytes = Files::ReadText(filePath, &why);
    if (!bytes) return fail(why);
    // compare clamps the count to the string's length, so a file shorter than the magic is unequal
    // and does not throw. Past this line the substr below is in range.
    if (bytes->compare(0, kBinaryMagic.size(), kBinaryMagic) != 0) return fail("not a binary save file");
    BinaryReader in(std::string_view(*bytes).substr(kBinaryMagic.size()));
    std::string className;
    if (!in.Text(className, "")) return fail(in.why);
    const engine::TypeInfo* type = nullptr;
    for (const engine::TypeInfo* t : engine::TypeInfo::All())
        if (t->FullName() == className) type = t;
    // The class name comes from the file, so it is checked before anything is created: only a
    // concrete class derived from DataAsset goes on to Create.
    if (!type || type->IsAbstract() || !type->IsA(engine::DataAsset::StaticType()))
        return fail("'" + className + "' is not a data asset class that can be made");
    engine::Object* object = type->Create();
    if (!object) return fail("'" + className + "' could not be made");
    bool ok = in.Fields(engine::SerializedFields(*type), object, true, std::string(type->Name()), "", 0);
    // Leftover bytes mean that the content does not match the layout just read, so the load fails
    // even though every field was accepted.
    if (ok && !in.AtEnd()) ok = in.Fail("", "bytes after the last field");
    if (!ok) {
        // Removes the partly filled object, so a failed load leaves none behind in the World; the
        // reason is kept in the reader.
        engine::World::Current().DestroyNow(object);
        return fail(in.why);
    }
    // Runs only after every field in the file has been read and the end was reached, so the
    // object's hook does not see a half-read state.
    object->AfterFieldsWritten();
    return object;
}

}  // namespace PellkinTools::Core::Save
