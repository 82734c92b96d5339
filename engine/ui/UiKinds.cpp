/*
 * Turns a component's class into a set of bits. A lookup tries the class's slot in a small table,
 * then a list of the classes met so far, and only then runs the casts, whose result goes into
 * both.
 */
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

namespace {
// Classes, not instances: a few dozen entries for the whole run (main thread
// only), found by the TypeInfo's address in a direct-mapped table first.
struct KindCache {
    static constexpr std::size_t kSlots = 64;
    const TypeInfo* types[kSlots] = {};
    std::uint8_t kinds[kSlots] = {};
    std::vector<std::pair<const TypeInfo*, std::uint8_t>> all;
    // Addresses 1024 bytes apart share a slot (16 × 64); the later lookup takes it over.
    static std::size_t Slot(const TypeInfo* t) { return (reinterpret_cast<std::uintptr_t>(t) >> 4) % kSlots; }
};
KindCache& Cache() {
    static KindCache cache;
    return cache;
}
std::uint8_t Classify(const Component& c);
}  // namespace

std::uint8_t UiKindOf(const Component& c) {
    KindCache& cache = Cache();
    const TypeInfo* type = &c.GetType();
    std::size_t slot = KindCache::Slot(type);
    if (cache.types[slot] == type) return cache.kinds[slot];
    // Marks "not found". It can't be a real result, since Classify sets only the low seven bits.
    std::uint8_t k = 0xFF;
    for (const auto& [t, kind] : cache.all)
        if (t == type) k = kind;
    if (k == 0xFF) {
        k = Classify(c);
        cache.all.emplace_back(type, k);
    }
    // The class evicted here stays in `all`, so it is searched for again but not classified again.
    cache.types[slot] = type;
    cache.kinds[slot] = k;
    return k;
}

namespace {
std::uint8_t Classify(const Component& c) {
    std::uint8_t k = 0;
    if (dynamic_cast<const UiRect*>(&c)) k |= kUiRect;
    if (dynamic_cast<const Graphic*>(&c)) k |= kUiGraphic;
    if (dynamic_cast<const UiGroup*>(&c)) k |= kUiGroup;
    if (dynamic_cast<const UiClip*>(&c)) k |= kUiClip;
    if (dynamic_cast<const GridLayout*>(&c)) k |= kUiGrid;
    if (dynamic_cast<const HoleMask*>(&c)) k |= kUiHole;
    if (dynamic_cast<const PointerHandler*>(&c)) k |= kUiHandler;
    return k;
}
}  // namespace

UiRect* UiRectOf(const SceneObject& o) {
    for (Component* c : o.Components())
        if (UiKindOf(*c) & kUiRect) return static_cast<UiRect*>(c);
    return nullptr;
}

}  // namespace engine
