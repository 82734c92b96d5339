#pragma once
// SetLossyScale: holds its object's world scale at chosen values on chosen
// axes whatever its parents' scales are: every frame the local scale
// becomes the target ÷ the parent's world scale, axis by axis (a free axis
// keeps its current world scale). Nothing is written while the world scale
// already matches, so a settled object costs one comparison a frame.
//
// The division is left to re-parenting: a helper object with the target
// scale at the scene root is moved under the parent keeping its world pose,
// and its local scale is copied. So a rotated or zero-scaled parent gives
// exactly what re-parenting an object there would.

#include "engine/core/Component.h"

class SetLossyScale : public engine::Component {
    TOLM_CLASS(SetLossyScale, engine::Component)
public:
    bool scaleX = false;
    float targetX = 1;
    bool scaleY = false;
    float targetY = 1;
    bool scaleZ = false;
    float targetZ = 1;

protected:
    void Update() override;
};
