#pragma once
// What a component is to the UI toolkit, by class, found once per class and
// then read from a small cache (the walks over a canvas classify every
// component of every object each frame; a dynamic_cast per question cost
// more than the rest of an unchanged frame). Internal to engine/ui.

#include <cstdint>

namespace engine {

class Component;
class SceneObject;
class UiRect;

enum UiKind : std::uint8_t {
    kUiRect = 1u << 0,
    kUiGraphic = 1u << 1,
    kUiGroup = 1u << 2,
    kUiClip = 1u << 3,
    kUiGrid = 1u << 4,
    kUiHole = 1u << 5,
    kUiHandler = 1u << 6,  // a PointerHandler
};

// The UiKind bits of a component's class. Cost: a virtual call and a search
// of a few pointers.
std::uint8_t UiKindOf(const Component& c);
// The object's first UiRect, or nullptr.
UiRect* UiRectOf(const SceneObject& o);

}  // namespace engine
