// TransformX, SceneObjectX and ComponentX.
#include <typeinfo>

#include "engine/core/Log.h"
#include "tools/core/ComponentX.h"
#include "tools/core/SceneObjectX.h"
#include "tools/core/TransformX.h"

namespace PellkinTools::Core::Extensions {

std::vector<engine::Transform*> TransformX::GetOnlyChildren(const engine::Transform& container) {
    return container.Children();
}

void TransformX::SafeDestroyChildren(engine::Transform& container, bool forceImmediate) {
    for (engine::Transform* child : GetOnlyChildren(container)) ObjectX::SafeDestroy(&child->Host(), forceImmediate);
}

void SceneObjectX::SetLayer(engine::SceneObject& object, int layer, bool recursively) {
    object.Layer(layer);
    if (!recursively) return;
    for (engine::Transform* child : object.GetTransform().Children()) SetLayer(child->Host(), layer, true);
}

engine::Component* ComponentX::CopyFieldsOf(engine::Component* comp, const engine::Component* other) {
    if (!comp || !other || typeid(*comp) != typeid(*other)) return nullptr;
    if (comp == other) return comp;
    // The fields the class itself registers (for a class without reflection
    // of its own: its nearest reflected base's), not those of its bases.
    for (const engine::FieldInfo& field : comp->GetType().OwnFields()) {
        if (!field.type || !field.type->copy) {
            engine::Log::Error("GetCopyOf error");
            continue;
        }
        field.type->copy(field.In(*comp), field.In(*other));
    }
    comp->AfterFieldsWritten();
    return comp;
}

}  // namespace PellkinTools::Core::Extensions
