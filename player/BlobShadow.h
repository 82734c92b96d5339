#pragma once
// BlobShadow: a soft dark blob on the back wall behind a body, as if a light
// in front of the shaft and a little above cast it, so the hero and every
// enemy stand out from the wall. Each frame, after the bodies have moved, it
// puts its object at the target's x and y plus `offset`, at depth `wallZ`
// (just in front of the back wall and its ribs); rotation and scale stay as
// authored (the blob's size).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

class BlobShadow : public engine::Component {
    TOLM_CLASS(BlobShadow, engine::Component)
public:
    // Whose shadow it is; none: the blob stays where it is.
    engine::Ref<engine::Transform> target;
    // World offset from the target in x and y (down and aside, away from the light).
    engine::Vector2 offset{0.15f, -0.2f};
    // World depth of the blob.
    float wallZ = 1.88f;

protected:
    void OnCreate() override { Follow(); }
    void LateFrame() override { Follow(); }

private:
    void Follow();
};
