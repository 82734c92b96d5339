/*
 * Reduces a collision's contacts to one direction and one position, each in a single pass.
 */
#include "tools/core/CollisionX.h"

namespace PellkinTools::Core::Extensions::CollisionX {

engine::Vector3 GetAverageNormal(const engine::Collision& collision) {
    engine::Vector3 sum;
    for (const engine::ContactPoint& c : collision.contacts) sum += c.normal;
    // No division by the count is needed, as normalising drops the length: (1,0,0) and (0,1,0)
    // give about (0.71,0.71,0).
    return sum.Normalized();
}

engine::Vector3 GetAverageCenter(const engine::Collision& collision) {
    if (collision.contacts.empty()) return engine::Vector3::zero;
    engine::Vector3 sum;
    for (const engine::ContactPoint& c : collision.contacts) sum += c.point;
    return sum / static_cast<float>(collision.contacts.size());
}

}  // namespace PellkinTools::Core::Extensions::CollisionX
