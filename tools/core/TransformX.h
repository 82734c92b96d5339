#pragma once
// TransformX: a transform's direct children, and their destruction.

#include <vector>

#include "engine/core/World.h"
#include "tools/core/ObjectX.h"

namespace PellkinTools::Core::Extensions::TransformX {

// The direct children, in order (a snapshot: safe to destroy while walking).
std::vector<engine::Transform*> GetOnlyChildren(const engine::Transform& container);

// The T of each direct child that carries one (on the child itself), in
// child order.
template <class T>
std::vector<T*> GetOnlyChildrenOfType(const engine::Transform& container) {
    std::vector<T*> out;
    for (engine::Transform* child : container.Children())
        if (T* t = child->Host().template Get<T>()) out.push_back(t);
    return out;
}

// ObjectX::SafeDestroy on the object of each direct child: they go at the
// end of the frame.
void SafeDestroyChildren(engine::Transform& container, bool forceImmediate = false);

// The same for the children that carry a T.
template <class T>
void SafeDestroyChildrenOfType(engine::Transform& container, bool forceImmediate = false) {
    for (T* t : GetOnlyChildrenOfType<T>(container)) ObjectX::SafeDestroy(&t->Host(), forceImmediate);
}

}  // namespace PellkinTools::Core::Extensions::TransformX
