/*
 * Places one scene object like another in two passes: the transform's parent and local pose first,
 * then four UI rect fields copied by name through reflection. The second pass needs the rect type
 * to be registered and a rect component on both objects; otherwise only the transform is changed.
 */
#include "tools/core/Prototype.h"

#include <array>
#include <string_view>

namespace PellkinTools::Core::DesignPatterns::detail {

namespace {
// The UI toolkit's rect, found through reflection so that the core library
// does not link the toolkit: without it no object can have one.
const engine::TypeInfo* UiRectType() {
    // The lookup runs once and its result is kept, even a null one, so the type must be registered
    // before the first call.
    static const engine::TypeInfo* type = engine::TypeInfo::Find("UiRect");
    return type;
}

engine::Component* FindOfType(const engine::SceneObject& o, const engine::TypeInfo& type) {
    for (engine::Component* c : o.Components())
        if (c->GetType().IsA(type)) return c;
    return nullptr;
}
}  // namespace

void PlaceLikeOriginal(const engine::SceneObject& original, engine::SceneObject& copy) {
    const engine::Transform& from = original.GetTransform();
    engine::Transform& to = copy.GetTransform();
    to.SetParent(from.Parent(), false);
    to.SetLocalPose(from.LocalPosition(), from.LocalRotation(), from.LocalScale());

    const engine::TypeInfo* rectType = UiRectType();
    if (!rectType) return;
    engine::Component* rectFrom = FindOfType(original, *rectType);
    engine::Component* rectTo = rectFrom ? FindOfType(copy, *rectType) : nullptr;
    if (!rectTo) return;
    static constexpr std::array<std::string_view, 4> kFields{"anchorMin", "anchorMax", "pivot", "sizeDelta"};
    for (std::string_view name : kFields)
        if (const engine::FieldInfo* f = rectType->FindField(name)) f->Set(*rectTo, f->Get(*rectFrom));
    rectTo->AfterFieldsWritten();
}

}  // namespace PellkinTools::Core::DesignPatterns::detail
