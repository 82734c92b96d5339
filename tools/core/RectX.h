#pragma once
// RectX: a random point of a rectangle's extent around its position.

#include "engine/math/Rect.h"

namespace PellkinTools::Core::Extensions::RectX {

// (rect.x + u, rect.y + w), u and w engine random in ±width/2 and ±height/2:
// the extent is centred on (x, y), the rectangle's position.
engine::Vector2 GetRandomPosition(const engine::Rect& rect);

}  // namespace PellkinTools::Core::Extensions::RectX
