#pragma once
// ObjectX: destruction that is safe to ask for from anywhere, including from
// a callback while the scene is being walked: it always takes effect at the
// end of the current frame.
//
//     m_level = ObjectX::SafeDestroy(m_level);  // and the reference is none

#include "engine/core/World.h"

namespace PellkinTools::Core::Extensions::ObjectX {

// Asks for obj's destruction at the end of the frame; returns none.
// forceImmediate is for editing tools and changes nothing in a run. A null
// or already destroyed obj is left alone.
template <class T>
T* SafeDestroy(T* obj, bool forceImmediate = false) {
    (void)forceImmediate;
    if (obj) engine::World::Current().Destroy(obj);
    return nullptr;
}
template <class T>
engine::Ref<T> SafeDestroy(const engine::Ref<T>& obj, bool forceImmediate = false) {
    SafeDestroy(obj.Get(), forceImmediate);
    return nullptr;
}

}  // namespace PellkinTools::Core::Extensions::ObjectX
