#pragma once
// Values the physics world hands out: contact points, collisions, ray hits,
// the kinds of force, and layer masks.
//
// Pointers in these values name live components and stay valid for the call
// that received them (a message handler, the statement that made a query);
// keep a Ref<T> to hold on to one past that.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/math/Vector.h"

namespace engine {

class Collider;
class RigidBody;

// How a force given to RigidBody::AddForce acts on the body.
enum class ForceKind : std::uint8_t {
    Force,           // newtons, spread over the next step
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
    Acceleration,    // metres per second squared, over the next step, whatever the mass
};

// A bit per layer (bit n is layer n).
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

// The mask of the named layers; a name that is no layer is skipped with a
// warning.
LayerMask LayerMaskOf(std::initializer_list<std::string_view> names);

struct ContactPoint {
    Vector3 point;     // world space, between the two surfaces
    Vector3 normal;    // unit, from the other collider towards the receiving one
    float separation;  // metres; negative while the surfaces overlap
};

// What a collision message tells its receiver. "Own" is the receiving side's
// collider; the other fields describe what it touched.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    RigidBody* rigidBody = nullptr;   // the other collider's rigid body; nullptr for a static collider
    Collider* ownCollider = nullptr;  // the receiving side's collider that touched it
    // Every contact point this step (empty in OnCollisionEnd).
    std::span<const ContactPoint> contacts;
    // The receiving side's velocity minus the other's, as they were when the
    // step began: a box falling onto the floor reads (0, −speed, 0).
    Vector3 relativeVelocity;
};

struct RayHit {
    Vector3 point;
    Vector3 normal;  // unit, the surface's outward normal
    float distance = 0;
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;  // the collider's rigid body, or nullptr for a static collider
};

}  // namespace engine
