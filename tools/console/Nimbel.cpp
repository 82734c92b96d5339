/*
 * Turns the reflection data of live components into a list of records, and reads, writes and calls
 * their members by name. Scan gets a component's methods from TaggedMethods and its fields from
 * the type, and fills the static `minions`, the list that GetMinion, Field and Method append to.
 * Read, Write and Call do not use that list: they resolve the reference and the field name afresh
 * at the time of the call, and report trouble as a none value or as false with a log message.
 */
#include "tools/console/Nimbel.h"

#include <exception>
#include <unordered_set>

#include "engine/core/LifecycleHooks.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace PellkinTools::Nimbel {

namespace {

using engine::Component;
using engine::FieldInfo;
using engine::MethodInfo;
using engine::TypeInfo;

// One method as the console sees it: the registration to call and the tag
// that makes it visible.
struct TaggedMethod {
    const MethodInfo* info;
    // Points into the registration and may be null while TaggedMethods is still collecting; its
    // final step removes such slots, so Scan can dereference it.
    const Command* tag;
};

// Two registrations count as one method when name, parameter count and parameter types agree.
// Parameter names and defaults are ignored, so an overload such as Change(int) beside
// Change(float) keeps its own slot.
bool SameSignature(const MethodInfo& a, const MethodInfo& b) {
    if (a.name != b.name || a.params.size() != b.params.size()) return false;
    for (std::size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].type != b.params[i].type) return false;
    return true;
}

// A subclass registers an override again when it wants another tag or other
// parameter names; the method is still one, in its base's place, and a tag
// on any of its registrations makes it visible (the most derived one wins).
std::vector<TaggedMethod> TaggedMethods(const TypeInfo& type) {
    std::vector<TaggedMethod> slots;
    // The order matters: a later registration replaces `info` in the slot its base opened, so the
    // slot keeps the base's position. If the base registers Change(int) with a tag and the
    // subclass registers it again without one, the result is one slot with the subclass's `info`
    // and the base's tag.
    for (const MethodInfo* m : type.Methods()) {  // base class first
        const Command* tag = m->Tag<Command>();
        bool overrides = false;
        for (TaggedMethod& slot : slots) {
            if (!SameSignature(*slot.info, *m)) continue;
            slot.info = m;
            if (tag) slot.tag = tag;
            overrides = true;
            break;
        }
        if (!overrides) slots.push_back({m, tag});
    }
    // Untagged slots can go only after the whole walk, because a subclass registered later may
    // still bring the tag for a method its base left untagged.
    std::erase_if(slots, [](const TaggedMethod& s) { return s.tag == nullptr; });
    return slots;
}

bool Shown(const FieldInfo& field) { return field.IsPublic() && !field.IsHidden(); }

std::string Describe(const Component& component) {
    return std::string(component.GetType().FullName()) + " on '" + std::string(component.Name()) + "'";
}

// Gives "()" for an empty list and, for example, "(2, 0.5)" for two values, subject to how
// DescribeValue writes them.
std::string DescribeArgs(std::span<const engine::Value> args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += engine::DescribeValue(args[i]);
    }
    return out + ")";
}

// Why MethodInfo::Invoke refused, for the message.
std::string RefusalReason(const Component& target, const MethodInfo& method, std::span<const engine::Value> args) {
    // The tests run from the owner to the argument count to missing defaults, and the last line is
    // what remains once these are ruled out. It works only from the arguments of the refused call,
    // so it can run after Invoke has returned false.
    if (method.owner && !target.GetType().IsA(*method.owner))
        return "the component is not a " + std::string(method.owner->FullName());
    if (args.size() > method.params.size())
        return std::to_string(args.size()) + " arguments for " + std::to_string(method.params.size()) + " parameters";
    // The arguments fill parameters from the left, so the first one without a value is at index
    // args.size(). With one argument for three parameters, indexes 1 and 2 need defaults.
    for (std::size_t i = args.size(); i < method.params.size(); ++i)
        if (!method.params[i].defaultValue) return "no value for parameter '" + method.params[i].name + "'";
    return "an argument does not fit its parameter";
}

}  // namespace

// A method without an owner is printed without the class prefix, and a parameter without a type
// shows "?" in its place.
std::string MethodReference::ToString() const {
    if (!info) return "(no method)";
    std::string out = info->owner ? std::string(info->owner->FullName()) + "." : std::string();
    out += info->name + "(";
    for (std::size_t i = 0; i < info->params.size(); ++i) {
        if (i) out += ", ";
        const engine::ParamInfo& p = info->params[i];
        out += (p.type ? p.type->name : std::string("?")) + " " + p.name;
    }
    return out + ")";
}

std::string Nimbel::Minion::TypeName() const {
    const Component* c = mono.Get();
    return c ? std::string(c->GetType().FullName()) : std::string();
}

std::string Nimbel::Minion::ObjectName() const {
    const Component* c = mono.Get();
    return c ? std::string(c->Host().Name()) : std::string();
}

void Nimbel::Scan(std::span<const engine::Ref<Component>> components) {
    minions.clear();
    std::unordered_set<const Component*> seen;
    for (const engine::Ref<Component>& ref : components) {
        Component* component = ref.Get();
        // The null test comes first, so destroyed components do not enter `seen`. The insert both
        // records the component and tells whether it was there already.
        if (!component || !seen.insert(component).second) continue;
        const TypeInfo& type = component->GetType();
        // The record is made by the first tagged member: none without one.
        bool made = false;
        // Returning back() is right because nothing else appends to `minions` while this component
        // is handled. The reference must be used at once and not kept, since the next component's
        // record may move the vector's storage.
        auto record = [&]() -> Minion& {
            if (!made) minions.push_back(Minion{engine::Ref<Component>(component), {}, {}});
            made = true;
            return minions.back();
        };
        for (const TaggedMethod& m : TaggedMethods(type)) record().methods.push_back({m.info, *m.tag});
        for (const FieldInfo* f : type.Fields()) {
            if (!Shown(*f)) continue;
            if (const Command* tag = f->Tag<Command>()) record().fields.push_back({f->name, *tag});
        }
    }
}

void Nimbel::Scan(const engine::World& world) {
    // The span below does not own its elements, so this vector has to live until the inner Scan
    // returns.
    const std::vector<engine::Ref<Component>> all = world.LiveComponents();
    Scan(std::span<const engine::Ref<Component>>(all));
}

Nimbel::Minion& Nimbel::GetMinion(Component& component) {
    // A record whose component was destroyed reads null here and cannot match, so it is passed
    // over rather than reused.
    for (Minion& m : minions)
        if (m.mono.Get() == &component) return m;
    minions.push_back(Minion{engine::Ref<Component>(component), {}, {}});
    return minions.back();
}

bool Nimbel::Field(Component& component, std::string_view fieldName, const Command& tag) {
    // The check stands before GetMinion because that call creates a record when it finds none, and
    // a refused name must not leave an empty one behind.
    if (!FindField(component, fieldName)) {
        engine::Log::Error("Nimbel: " + Describe(component) + " has no field '" + std::string(fieldName) + "'");
        return false;
    }
    GetMinion(component).fields.push_back({std::string(fieldName), tag});
    return true;
}

bool Nimbel::Method(Component& component, const MethodInfo& method, const Command& tag) {
    // A method without an owner passes this test. The address of `method` is stored below, so the
    // descriptor must outlive the record.
    if (method.owner && !component.GetType().IsA(*method.owner)) {
        engine::Log::Error("Nimbel: " + Describe(component) + " has no method " +
                           MethodReference{&method, tag}.ToString());
        return false;
    }
    GetMinion(component).methods.push_back({&method, tag});
    return true;
}

const FieldInfo* Nimbel::FindField(const Component& component, std::string_view fieldName) {
    return component.GetType().FindField(fieldName);
}

engine::Value Nimbel::Read(const engine::Ref<Component>& component, std::string_view fieldName) {
    const Component* c = component.Get();
    if (!c) return std::monostate{};
    const FieldInfo* f = FindField(*c, fieldName);
    // An unknown field name gives the same none value as a destroyed component, and neither is
    // logged, so a caller that needs to tell them apart has to ask FindField.
    return f ? f->Get(*c) : engine::Value(std::monostate{});
}

bool Nimbel::Write(const engine::Ref<Component>& component, std::string_view fieldName, const engine::Value& value) {
    Component* c = component.Get();
    // The three refusals below share this beginning. It is put together before the component is
    // looked up, so it names just the value and the field; the component is added where there is
    // one.
    const std::string what =
            "Nimbel: cannot write " + engine::DescribeValue(value) + " to '" + std::string(fieldName) + "'";
    if (!c) {
        engine::Log::Warning(what + ": its component has been destroyed");
        return false;
    }
    const FieldInfo* f = FindField(*c, fieldName);
    if (!f) {
        engine::Log::Warning(what + " of " + Describe(*c) + ": there is no such field");
        return false;
    }
    // Set decides whether the value fits and its answer is passed on. No conversion is tried here:
    // a caller with a float for an int32 field has to convert first, as Agent::Write does.
    if (!f->Set(*c, value)) {
        engine::Log::Warning(what + " of " + Describe(*c) + ": the value does not fit a " + f->type->name);
        return false;
    }
    return true;
}

bool Nimbel::Call(const engine::Ref<Component>& component, const MethodInfo& method,
                  std::span<const engine::Value> args, engine::Value* result) {
    Component* c = component.Get();
    const std::string what = "Nimbel: cannot call " + method.name + DescribeArgs(args);
    if (!c) {
        engine::Log::Error(what + ": its component has been destroyed");
        return false;
    }
    try {
        // A false return means the call was refused, and the reason is worked out again for the
        // message. An exception comes from further inside and is logged by the handlers, after
        // which control reaches the final return false.
        if (method.Invoke(*c, args, result)) return true;
        engine::Log::Error(what + " on " + Describe(*c) + ": " + RefusalReason(*c, method, args));
    } catch (const std::exception& e) {
        engine::Log::Exception(e, "console call of " + method.name + " on " + Describe(*c));
    } catch (...) {
        engine::Log::Exception("console call of " + method.name + " on " + Describe(*c) + ": unknown exception");
    }
    return false;
}

// The records name components of the World that ended.
TOLM_TEARDOWN_HOOK(ForgetConsoleRecords) { Nimbel::minions.clear(); }

}  // namespace PellkinTools::Nimbel
