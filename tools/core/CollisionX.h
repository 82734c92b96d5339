#pragma once
// CollisionX: one normal and one point for a whole contact.

#include "engine/physics/PhysicsTypes.h"

namespace PellkinTools::Core::Extensions::CollisionX {

// The mean of the contact normals, normalised; zero without contacts (a
// collision end has none).
engine::Vector3 GetAverageNormal(const engine::Collision& collision);
// The mean of the contact points; zero without contacts.
engine::Vector3 GetAverageCenter(const engine::Collision& collision);

}  // namespace PellkinTools::Core::Extensions::CollisionX
