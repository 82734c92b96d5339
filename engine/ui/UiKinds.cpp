#include "engine/ui/UiKinds.h"

#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/UiClip.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"

namespace engine {

std::uint8_t UiKindOf(const Component& c) {
    // Classes, not instances: a handful of entries for the whole run (main thread only).
    static std::vector<std::pair<const TypeInfo*, std::uint8_t>> cache;
    const TypeInfo* type = &c.GetType();
    for (const auto& [t, k] : cache)
        if (t == type) return k;
    std::uint8_t k = 0;
    if (dynamic_cast<const UiRect*>(&c)) k |= kUiRect;
    if (dynamic_cast<const Graphic*>(&c)) k |= kUiGraphic;
    if (dynamic_cast<const UiGroup*>(&c)) k |= kUiGroup;
    if (dynamic_cast<const UiClip*>(&c)) k |= kUiClip;
    if (dynamic_cast<const GridLayout*>(&c)) k |= kUiGrid;
    if (dynamic_cast<const HoleMask*>(&c)) k |= kUiHole;
    if (dynamic_cast<const PointerHandler*>(&c)) k |= kUiHandler;
    cache.emplace_back(type, k);
    return k;
}

UiRect* UiRectOf(const SceneObject& o) {
    for (Component* c : o.Components())
        if (UiKindOf(*c) & kUiRect) return static_cast<UiRect*>(c);
    return nullptr;
}

} // namespace engine
