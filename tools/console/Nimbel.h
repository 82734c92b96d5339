#pragma once
// Nimbel: the tweak console's model, the list of live components that carry
// tagged members and which of their members the console shows.
//
// A member shows in the console when its reflection registration carries a
// Command tag (Command.h). Nothing registers itself with the console: the
// window calls Scan with every live component whenever it is built or shown,
// and the scan rebuilds `minions` from what reflection says of each
// component's class:
//
//   - every registered method of the class and its bases (registration is the
//     class's own choice, so private methods count), in member order, base
//     class first, whose registration carries a Command; an override
//     registered again by a subclass is one method, called through the most
//     derived registration, and a tag on any of its registrations counts (the
//     subclass's first);
//   - every public field of the class and its bases, in member order, whose
//     registration carries a Command. Private fields (registered without
//     kPublicField) and fields kept out of inspectors (kHiddenField) are never
//     shown; reflection has no static members or properties to show.
//
// A component gets one record, methods before fields, and only when it has a
// tagged member. Records hold their fields by name: every read and write
// goes to the component's value at that moment (Read, Write). The list is
// replaced at each scan and not cleaned between scans: a record whose
// component was destroyed stays (with `mono` reading none) until the next.
//
// Main thread only. The scan visits every registered member of every
// component given; it is meant for when the window is built or shown, never
// per frame.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "tools/console/Command.h"

namespace engine {
class World;
}

namespace PellkinTools::Nimbel {

// A tagged field of a component, held by name.
struct FieldReference {
    std::string field;  // the field's registered name
    Command attribute;  // the tag on it (a copy)
};

// A tagged method of a component.
struct MethodReference {
    // The method's descriptor: name, parameters (name, type, default) and the
    // call. Owned by reflection, which keeps it for the whole run.
    const engine::MethodInfo* info = nullptr;
    Command attribute;  // the tag on it (a copy)

    // "PellkinTools.Nimbel.Hand.Change(int times, float speed)": the class
    // that declares the method, its name and its parameters; "(no method)"
    // without a descriptor. For messages.
    std::string ToString() const;
};

class Nimbel {
public:
    Nimbel() = delete;

    // One component with tagged members.
    struct Minion {
        engine::Ref<engine::Component> mono;  // none once the component is destroyed
        std::vector<FieldReference> fields;   // in scan order
        std::vector<MethodReference> methods;

        // The component's full type name ("PellkinTools.Nimbel.Hand") and the
        // name of the scene object that holds it; both empty once the
        // component is destroyed.
        std::string TypeName() const;
        std::string ObjectName() const;
    };

    // The records of the last scan, in the order they were made. Empty at
    // start and again once the last World has ended; replaced by each Scan.
    static inline std::vector<Minion> minions;

    // Rebuilds `minions` from the given components, in their order.
    // Destroyed components are skipped, and a component listed twice is
    // scanned once. Cost: every registered method and field of each class.
    static void Scan(std::span<const engine::Ref<engine::Component>> components);
    // Scan over every live component of the world's loaded scenes, active or
    // not, in hierarchy order.
    static void Scan(const engine::World& world);

    // The record of this component, made and appended to `minions` when
    // there is none. The reference is good until `minions` next changes.
    // Linear in the number of records.
    static Minion& GetMinion(engine::Component& component);

    // Appends a field reference to the component's record. A name that
    // names no field of the component's class is refused with an error
    // (false, nothing appended, no record made).
    static bool Field(engine::Component& component, std::string_view fieldName, const Command& tag);
    // Appends a method reference to the component's record. A method of
    // another class than the component's (or one of its bases) is refused
    // with an error (false, nothing appended, no record made).
    static bool Method(engine::Component& component, const engine::MethodInfo& method, const Command& tag);

    // --- reading, writing and calling by name -------------------------------
    // For the window and its widgets. A destroyed component reads as none.

    // The field of that name on the component's class, or nullptr.
    static const engine::FieldInfo* FindField(const engine::Component& component, std::string_view fieldName);
    // The field's current value; none (monostate) for a destroyed component,
    // a name that names no field, or a field of a list or record type.
    static engine::Value Read(const engine::Ref<engine::Component>& component, std::string_view fieldName);
    // Sets the field now. False, with a warning naming the component, the
    // field and the value, when the component is destroyed, the field does
    // not exist, or the value does not fit (wrong kind, out of range, not
    // finite, an undeclared enumeration value); the field is then unchanged.
    static bool Write(const engine::Ref<engine::Component>& component, std::string_view fieldName,
                      const engine::Value& value);
    // Calls the method with the arguments, in parameter order (missing
    // trailing ones take their declared defaults). False, with an error
    // naming the method and the arguments, when the component is destroyed
    // or the arguments cannot be formed; an exception thrown by the method
    // is logged and reported as false, never let through.
    static bool Call(const engine::Ref<engine::Component>& component, const engine::MethodInfo& method,
                     std::span<const engine::Value> args, engine::Value* result = nullptr);
};

}  // namespace PellkinTools::Nimbel
