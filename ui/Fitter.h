#pragma once
// Fitter: sizes a UI rect, every frame, to the summed heights of the rects
// of its object's direct children that are active themselves (a list that
// grows and shrinks as rows are shown and hidden); the width stays.
// Cost: one pass over the direct children a frame.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UiRect;
}

class Fitter : public engine::Component {
    TOLM_CLASS(Fitter, engine::Component)
public:
    // The rect to size; none: nothing happens.
    engine::Ref<engine::UiRect> self;

protected:
    void Update() override;
};
