/*
 * Clamped interpolation, tolerance comparison and text output for Color.
 */
#include "engine/math/Color.h"

#include <cmath>
#include <ostream>

namespace engine {

Color Color::Lerp(const Color& from, const Color& to, float t) { return LerpUnclamped(from, to, Clamp01(t)); }

// A NaN channel in either colour gives false, because a comparison with NaN fails.
bool Approximately(const Color& x, const Color& y, float eps) {
    return std::fabs(x.r - y.r) <= eps && std::fabs(x.g - y.g) <= eps && std::fabs(x.b - y.b) <= eps &&
           std::fabs(x.a - y.a) <= eps;
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
