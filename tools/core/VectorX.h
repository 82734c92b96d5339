#pragma once
// VectorX: vector reshaping, and lerps and draws over an interval given as a
// Vector2 (x the start, y the end).

#include "engine/math/Vector.h"

namespace PellkinTools::Core::Extensions::VectorX {

constexpr engine::Vector3 WithX(const engine::Vector3& v, float x) { return {x, v.y, v.z}; }
constexpr engine::Vector3 WithY(const engine::Vector3& v, float y) { return {v.x, y, v.z}; }
constexpr engine::Vector3 WithZ(const engine::Vector3& v, float z) { return {v.x, v.y, z}; }
constexpr engine::Vector2 WithX(const engine::Vector2& v, float x) { return {x, v.y}; }
constexpr engine::Vector2 WithY(const engine::Vector2& v, float y) { return {v.x, y}; }

constexpr engine::Vector2 ToVector2XY(const engine::Vector3& v) { return {v.x, v.y}; }
constexpr engine::Vector2 ToVector2XZ(const engine::Vector3& v) { return {v.x, v.z}; }
constexpr engine::Vector2 ToVector2YZ(const engine::Vector3& v) { return {v.y, v.z}; }

// The axis named first gets v.x, the one named second v.y, the third 0.
constexpr engine::Vector3 ToVector3XY(const engine::Vector2& v) { return {v.x, v.y, 0}; }
constexpr engine::Vector3 ToVector3YX(const engine::Vector2& v) { return {v.y, v.x, 0}; }
constexpr engine::Vector3 ToVector3XZ(const engine::Vector2& v) { return {v.x, 0, v.y}; }
constexpr engine::Vector3 ToVector3ZX(const engine::Vector2& v) { return {v.y, 0, v.x}; }
constexpr engine::Vector3 ToVector3YZ(const engine::Vector2& v) { return {0, v.x, v.y}; }
constexpr engine::Vector3 ToVector3ZY(const engine::Vector2& v) { return {0, v.y, v.x}; }

// From interval.x to interval.y, value clamped to [0, 1].
float Lerp(const engine::Vector2& interval, float value);
// An engine random float in [range.x, range.y].
float RandomRange(const engine::Vector2& range);

}  // namespace PellkinTools::Core::Extensions::VectorX
