/*
 * Works out the fade and lock state an object inherits, by folding the enabled groups on it and
 * its ancestors. The three queries share one upward walk, so they agree on which groups count.
 * Nothing is cached: a changed field shows in the next query.
 */
#include "engine/ui/UiGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"

namespace engine {

TOLM_REFLECT(UiGroup, "UiGroup") {
    t.Field<&UiGroup::alpha>("alpha");
    t.Field<&UiGroup::interactable>("interactable");
    t.Field<&UiGroup::blocksRaycasts>("blocksRaycasts");
    t.Field<&UiGroup::ignoreParentGroups>("ignoreParentGroups");
}

void UiGroup::Alpha(float a) { alpha = Clamp01(a); }

namespace {
// Visits the enabled groups of the object and its ancestors, innermost
// first, up to the first that ignores its parents.
template <class F>
void ForGroups(const SceneObject& object, F&& f) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (Component* c : o->Components()) {
            auto* g = dynamic_cast<UiGroup*>(c);
            if (!g || !g->Enabled()) continue;
            f(*g);
            // The loop goes on after a stop, so other groups on this same object still count; only
            // its ancestors are cut off.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float UiGroup::EffectiveAlpha(const SceneObject& object) {
    float a = 1;
    // Clamped again because the field is public and can bypass the setter. Alphas 0.5 and 0.5 give
    // 0.25.
    ForGroups(object, [&](const UiGroup& g) { a *= Clamp01(g.alpha); });
    return a;
}

bool UiGroup::EffectiveInteractable(const SceneObject& object) {
    bool on = true;
    ForGroups(object, [&](const UiGroup& g) { on = on && g.interactable; });
    return on;
}

bool UiGroup::EffectiveBlocksRaycasts(const SceneObject& object) {
    bool on = true;
    ForGroups(object, [&](const UiGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

}  // namespace engine
