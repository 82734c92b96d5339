#pragma once
// SceneObjectX: layers over a hierarchy, component lookup-or-add, component
// copies, and the nearest component of a type.

#include <limits>

#include "engine/core/World.h"
#include "tools/core/ComponentX.h"

namespace PellkinTools::Core::Extensions::SceneObjectX {

// Sets the object's layer (0..31; others are refused with the runtime's
// warning) and, when recursively, every descendant's, depth first in child
// order.
void SetLayer(engine::SceneObject& object, int layer, bool recursively);

// The object's T, or a new one.
template <class T>
T* GetOrAddComponent(engine::SceneObject& object) {
    if (T* found = object.Get<T>()) return found;
    return object.Add<T>();
}

// A new T on the object with ComponentX::CopyFieldsOf(new, componentToCopy):
// nullptr, and the new T left as it was made, when componentToCopy is not
// exactly a T.
template <class T>
T* CopyComponent(engine::SceneObject& object, const T& componentToCopy) {
    T* added = object.Add<T>();
    return added ? ComponentX::CopyFieldsOf(added, &componentToCopy) : nullptr;
}

// Among the T on active objects of the loaded scenes, the one whose object
// is nearest to center (the first found on a tie); nullptr when there is
// none.
template <class T>
T* FindClosestObjectsOfType(const engine::Vector3& center) {
    T* closest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (T* t : engine::World::Current().FindAll<T>()) {
        const float d = (t->HostTransform().Position() - center).SqrMagnitude();
        if (!closest || d < best) {
            closest = t;
            best = d;
        }
    }
    return closest;
}

}  // namespace PellkinTools::Core::Extensions::SceneObjectX
