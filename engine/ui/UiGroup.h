#pragma once
// UiGroup: fades and locks a whole subtree. The effective values of an
// object are those of every group on it and its ancestors, up to and
// including the first group with `ignoreParentGroups`: the alphas
// multiplied, `interactable` and `blocksRaycasts` and-ed. Disabled groups
// count for nothing.
//
// Drawing multiplies each graphic's alpha by the effective alpha, and skips
// a subtree whose group alpha is 0. Pointers pass through graphics whose
// effective blocksRaycasts is false; handlers on objects whose effective
// interactable is false get no events (UiEventSystem.h).

#include "engine/core/Component.h"

namespace engine {

class SceneObject;

class UiGroup : public Component {
    TOLM_CLASS(UiGroup, Component)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Alpha(v) is clamped to 0..1.
    float Alpha() const { return alpha; }
    void Alpha(float a);

    // Effective values for an object (walks its ancestors: cost is its depth).
    static float EffectiveAlpha(const SceneObject& object);
    static bool EffectiveInteractable(const SceneObject& object);
    static bool EffectiveBlocksRaycasts(const SceneObject& object);
};

}  // namespace engine
