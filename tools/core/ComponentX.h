#pragma once
// ComponentX: copies a component's own fields from another of exactly the
// same class, through reflection.

#include "engine/core/Component.h"

namespace PellkinTools::Core::Extensions::ComponentX {

// When comp and other are of exactly the same class, copies every field
// that class itself registers (public or not, serialized or not; fields of
// its bases are left alone), then lets comp bring derived state up to date
// (AfterFieldsWritten), and returns comp. Otherwise returns nullptr and
// copies nothing. A field whose type cannot be copied is skipped after the
// error "GetCopyOf error".
engine::Component* CopyFieldsOf(engine::Component* comp, const engine::Component* other);

template <class T>
T* CopyFieldsOf(T* comp, const T* other) {
    return static_cast<T*>(
            CopyFieldsOf(static_cast<engine::Component*>(comp), static_cast<const engine::Component*>(other)));
}

}  // namespace PellkinTools::Core::Extensions::ComponentX
