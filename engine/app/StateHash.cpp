/*
 * Reduces the world's objects and chosen stored settings to one 64-bit number, and converts such
 * numbers to and from hex text. StateHash feeds a single Hasher in a fixed order, and HashValue
 * carries that same Hasher through nested reflected values. Since each byte changes the running
 * value, reordering, adding or dropping a step changes every hash, and recordings made before
 * would no longer match.
 */
#include "engine/app/StateHash.h"

#include <cstring>
#include <utility>

#include "engine/core/ReflectedValue.h"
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
            m_hash ^= p[i];
            m_hash *= 0x100000001b3ull;
        }
    }
    // Hashes the value's bytes in memory, so a type with padding must not come here: padding can
    // differ between equal values.
    template <class T>
    void Plain(const T& value) {
        Bytes(&value, sizeof value);
    }
    // Length first, so "ab" + "c" and "a" + "bc" differ.
    void Text(std::string_view text) {
        Plain(static_cast<std::uint64_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    // Goes member by member, so the result depends on the order written here and not on how the
    // struct is laid out.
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

// Hashes a visited value: scalars by their bytes (floats by their bits),
// enumerations by number, records field by field, lists by length and
// element by element, references by the target's class and name.
struct HashValue {
    // A reference, so that copies of this visitor made during the recursion all add to the same
    // running hash.
    Hasher& h;

    void operator()(const bool& value) const { h.Plain(static_cast<std::uint8_t>(value ? 1 : 0)); }
    void operator()(const std::string& text) const { h.Text(text); }
    // Plain numbers, and structs of floats without padding.
    template <class T>
    requires std::is_arithmetic_v<T> || FloatStruct<T>
    void operator()(const T& value) const { h.Plain(value); }
    void operator()(EnumView<const void> value) const { h.Plain(value.Get()); }
    void operator()(RecordView<const void> record) const {
        record.ForEachField([this](const FieldInfo& f, const void* at) { VisitValue(*f.type, at, *this); });
    }
    // The length goes in first, so that lists 1 and 2, 3 differ from lists 1, 2 and 3, and an
    // empty list still leaves a trace.
    void operator()(ListView<const void> list) const {
        const std::size_t n = list.Size();
        h.Plain(static_cast<std::uint64_t>(n));
        for (std::size_t i = 0; i < n; ++i) VisitValue(list.Element(), list.At(i), *this);
    }
    // The target's own fields are not followed, so objects that refer to each other cannot cause
    // endless recursion.
    void operator()(RefView<const void> ref) const {
        const Object* target = ref.Get();
        h.Plain(static_cast<std::uint8_t>(target ? 1 : 0));
        if (target) {
            h.Text(target->GetType().FullName());
            h.Text(target->Name());
        }
    }
};

// Null entries in the list are skipped, and a derived class counts as listed through its base.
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
                    // Velocities are taken before the filter on kinds, so a rigid body adds them
                    // even when its class is not listed.
                    if (auto* body = dynamic_cast<RigidBody*>(c)) {
                        h.Floats(body->Velocity());
                        h.Floats(body->AngularVelocity());
                    }
                    const TypeInfo& type = c->GetType();
                    if (!Listed(type, options.componentKinds)) continue;
                    // The class name separates two kinds of component whose field values happen to
                    // be equal.
                    h.Text(type.FullName());
                    for (const FieldInfo* f : type.Fields())
                        if (f->IsSerialized()) VisitValue(*f->type, f->In(std::as_const(*c)), HashValue{h});
                }
                return true;
            },
            true);
    if (!options.storedKeys.empty()) {
        StoredSettings& store = StoredSettings::Shared();
        for (const std::string& key : options.storedKeys) {
            h.Text(key);
            std::optional<StoredSettings::Entry> e = store.Find(key);
            // An absent key adds its name and a zero byte, and no value follows.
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
    // Fills from the right, four bits at a time: 0x1f puts f at index 15 and 1 at index 14, and
    // the rest end up as zeros.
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
        // Each digit moves the earlier ones up four bits: 1 then f gives 1 * 16 + 15 = 31. Sixteen
        // digits fill the 64 bits exactly, so nothing is shifted out.
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    // Written only after every digit has passed, so a failed parse leaves the caller's value
    // alone.
    out = v;
    return true;
}

}  // namespace engine
