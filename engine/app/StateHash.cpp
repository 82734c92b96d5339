/*
 * Folds a world's objects, chosen components and stored settings into one running 64-bit value.
 * StateHash feeds a single Hasher in a fixed order, and HashValue follows each reflected field by
 * its type, recursing through records and lists. Each step works on the value the step before
 * left, so reordering the calls changes the result just as a changed value does. HashText and
 * ParseHashText carry the number to text and back.
 */
#include "engine/app/StateHash.h"

#include <cstring>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/storage/StoredSettings.h"

namespace engine {
namespace {

// FNV-1a, 64 bits: byte order independent of the platform's word size, and
// fast enough for the few kilobytes a state has.
class Hasher {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            // The xor comes before the multiply, as FNV-1a has it; swapped, the two lines would
            // give other hashes.
            m_hash ^= p[i];
            m_hash *= 0x100000001b3ull;
        }
    }
    // Hashes the object's raw bytes, so T must be a plain value without padding or pointers.
    template <class T>
    void Plain(const T& value) {
        Bytes(&value, sizeof value);
    }
    // Length first, so "ab" + "c" and "a" + "bc" differ.
    void Text(std::string_view text) {
        // Widened to 64 bits, so the length takes eight bytes whatever the size of size_t.
        Plain(static_cast<std::uint64_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Floats(const Vector3& v) {
        Plain(v.x);
        Plain(v.y);
        Plain(v.z);
    }
    void Floats(const Quaternion& q) {
        Plain(q.x);
        Plain(q.y);
        Plain(q.z);
        Plain(q.w);
    }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xcbf29ce484222325ull;
};

// Declared ahead because HashFields and HashValue call each other for nested records.
void HashValue(Hasher& h, const TypeDesc& type, const void* at);

void HashFields(Hasher& h, const std::vector<FieldInfo>& fields, void* record) {
    for (const FieldInfo& f : fields)
        if (f.IsSerialized()) HashValue(h, *f.type, f.InRecord(record));
}

void HashValue(Hasher& h, const TypeDesc& type, const void* at) {
    switch (type.kind) {
    case TypeKind::Bool:
        h.Plain(static_cast<std::uint8_t>(*static_cast<const bool*>(at) ? 1 : 0));
        return;
    case TypeKind::Int32:
    case TypeKind::Int64:
    case TypeKind::Float:
    case TypeKind::Double:
    case TypeKind::Vector2:
    case TypeKind::Vector3:
    case TypeKind::Vector4:
    case TypeKind::Quaternion:
    case TypeKind::Color:
    case TypeKind::Rect:
        // All of these are plain numbers or structs of floats without padding.
        h.Bytes(at, type.size);
        return;
    case TypeKind::String:
        h.Text(*static_cast<const std::string*>(at));
        return;
    case TypeKind::Enum:
        h.Plain(type.enumGet(at));
        return;
    case TypeKind::Record:
        // The cast only satisfies the reflection calls' signatures; nothing is written through it.
        // A record type without a description adds nothing to the hash.
        if (const RecordInfo* info = type.record ? type.record() : nullptr)
            HashFields(h, info->fields, const_cast<void*>(at));
        return;
    case TypeKind::List: {
        const TypeDesc* element = type.element ? type.element() : nullptr;
        std::size_t n = type.listSize(at);
        // The count goes in before the elements, so neighbouring lists keep their borders:
        // {1,2},{3} feeds 2,1,2,1,3 while {1},{2,3} feeds 1,1,2,2,3.
        h.Plain(static_cast<std::uint64_t>(n));
        if (!element) return;
        for (std::size_t i = 0; i < n; ++i) HashValue(h, *element, type.listAt(const_cast<void*>(at), i));
        return;
    }
    case TypeKind::ObjectRef: {
        const Object* target = type.refGet(at);
        // One byte tells a null reference from a set one, and a null adds nothing more.
        h.Plain(static_cast<std::uint8_t>(target ? 1 : 0));
        if (target) {
            h.Text(target->GetType().FullName());
            h.Text(target->Name());
        }
        return;
    }
    }
}

// Null kinds are skipped, and an empty list selects no component.
bool Listed(const TypeInfo& type, const std::vector<const TypeInfo*>& kinds) {
    for (const TypeInfo* k : kinds)
        if (k && type.IsA(*k)) return true;
    return false;
}

}  // namespace

std::uint64_t StateHash(const World& world, const StateHashOptions& options) {
    Hasher h;
    world.ForEachObject(
            [&](SceneObject& o) {
                h.Text(o.Name());
                h.Plain(static_cast<std::uint8_t>(o.ActiveSelf() ? 1 : 0));
                const Transform& t = o.GetTransform();
                h.Floats(t.Position());
                h.Floats(t.Rotation());
                h.Floats(t.WorldScale());
                for (Component* c : o.Components()) {
                    if (!c) continue;
                    // Velocities are hashed ahead of the Listed filter, so a rigid body counts
                    // even when no component kinds are asked for.
                    if (auto* body = dynamic_cast<RigidBody*>(c)) {
                        h.Floats(body->Velocity());
                        h.Floats(body->AngularVelocity());
                    }
                    const TypeInfo& type = c->GetType();
                    if (!Listed(type, options.componentKinds)) continue;
                    // The class name goes in ahead of the fields, so equal values held by two
                    // different classes do not feed the same bytes.
                    h.Text(type.FullName());
                    for (const FieldInfo* f : type.Fields())
                        if (f->IsSerialized()) HashValue(h, *f->type, f->In(*c));
                }
                return true;
            },
            true);
    if (!options.storedKeys.empty()) {
        StoredSettings& store = StoredSettings::Shared();
        for (const std::string& key : options.storedKeys) {
            h.Text(key);
            std::optional<StoredSettings::Entry> e = store.Find(key);
            // One byte for the kind follows the key; an absent key writes 0 here and no value
            // after it.
            h.Plain(static_cast<std::uint8_t>(e ? static_cast<std::uint8_t>(e->kind) : 0));
            if (!e) continue;
            switch (e->kind) {
            case SettingKind::Int:
                h.Plain(e->intValue);
                break;
            case SettingKind::Float:
                h.Plain(e->floatValue);
                break;
            case SettingKind::String:
                h.Text(e->stringValue);
                break;
            }
        }
    }
    return h.Value();
}

std::string HashText(std::uint64_t hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Digits are filled from the last place back, low four bits first: 0x1f gives fourteen zeros,
    // then "1f".
    for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
    return out;
}

bool ParseHashText(std::string_view text, std::uint64_t& out) {
    if (text.size() != 16) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        // Each digit moves the value up four bits: "1f" goes from 1 to 1 * 16 + 15 = 31. Sixteen
        // digits fill the 64 bits exactly, so none is shifted out.
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    out = v;
    return true;
}

}  // namespace engine
