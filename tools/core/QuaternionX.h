#pragma once
// QuaternionX: random rotations and comparison within a tolerance.

#include "engine/math/Quaternion.h"

namespace PellkinTools::Core::Extensions::QuaternionX {

// Euler(x, y, z), each engine random in [−180, 180] degrees.
engine::Quaternion RandomQuaternion();

// Whether the angle between the rotations, in degrees, is within tolerance
// (q and −q are the same rotation).
bool IsEqualTo(const engine::Quaternion& q, const engine::Quaternion& other, float tolerance);

}  // namespace PellkinTools::Core::Extensions::QuaternionX
