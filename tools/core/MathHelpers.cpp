// VectorX, RectX and QuaternionX: a few lines each.
#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "tools/core/QuaternionX.h"
#include "tools/core/RectX.h"
#include "tools/core/VectorX.h"

namespace PellkinTools::Core::Extensions {

float VectorX::Lerp(const engine::Vector2& interval, float value) {
    return engine::Lerp(interval.x, interval.y, value);
}

float VectorX::RandomRange(const engine::Vector2& range) { return engine::Random::Range(range.x, range.y); }

// The rectangle's x and y act as its centre, since each offset runs from minus half to plus half
// the size. With x = 10 and width = 4 the result lies between 8 and 12.
engine::Vector2 RectX::GetRandomPosition(const engine::Rect& rect) {
    const float u = engine::Random::Range(-rect.width / 2, rect.width / 2);
    const float w = engine::Random::Range(-rect.height / 2, rect.height / 2);
    return {rect.x + u, rect.y + w};
}

engine::Quaternion QuaternionX::RandomQuaternion() {
    const float x = engine::Random::Range(-1.0f, 1.0f) * 180;
    const float y = engine::Random::Range(-1.0f, 1.0f) * 180;
    const float z = engine::Random::Range(-1.0f, 1.0f) * 180;
    return engine::Quaternion::Euler(x, y, z);
}

bool QuaternionX::IsEqualTo(const engine::Quaternion& q, const engine::Quaternion& other, float tolerance) {
    const float dot = engine::Quaternion::Dot(q, other);
    // The absolute value makes q and −q count as equal, because both describe the same rotation.
    // The cap at 1 keeps a rounding excess from turning acos into NaN. A dot of about 0.7071 gives
    // 2 · 45° = 90°.
    const float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(std::fabs(dot), 1.0f)) * engine::kRad2Deg;
    // Comparing squares makes the sign of the tolerance, which is in degrees, irrelevant.
    return angle * angle <= tolerance * tolerance;
}

}  // namespace PellkinTools::Core::Extensions
