#pragma once
// HoleMask: cuts a hole in its parent's graphic. The parent's graphic is not
// drawn where this element's rect is (through the stencil buffer), so what
// lies below shows through, and pointers go through the hole too (the
// parent's HitTest is false there). The hole is the rect, scaled and moved
// with it; with `sprite` set it is the sprite's shape (where its alpha is
// above one half) stretched over the rect. Several holes on one parent add
// up. The hole itself draws nothing and catches no pointer.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class HoleMask : public Component {
    TOLM_CLASS(HoleMask, Component)
public:
    Ref<Sprite> sprite;
    // Whether the hole also lets pointers through (true) or only shows.
    bool passPointers = true;

    // The hole's triangles in screen pixels (one quad), appended to mesh.
    void Populate(UiMesh& screenMesh) const;
    // Whether a screen point is in the hole (rect test; the sprite's shape
    // is not consulted for pointers).
    bool Covers(Vector2 screenPoint) const;
};

}  // namespace engine
