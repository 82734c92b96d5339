#pragma once
// UiClip: clips everything below its object (not its own graphic) to its
// rect on the screen: the scroll view's viewport. Pointers outside the rect
// do not reach what it clips. Nested clips intersect. Rotated rects clip to
// their screen bounding box.

#include "engine/core/Component.h"

namespace engine {

class UiClip : public Component {
    TOLM_CLASS(UiClip, Component)
public:
    // Also clip the object's own graphic.
    bool clipSelf = false;
};

}  // namespace engine
