#pragma once
// Internal to engine/physics: what the physics world keeps on every Bullet
// collision object (its user pointer), so that the pair filter, queries and
// contact gathering can tell what an object is without leaving the world.

#include <cstdint>

namespace engine {

class Collider;
class RigidBody;

struct PhysicsTag {
    RigidBody* body = nullptr;     // the body the object moves with; nullptr for a static collider
    Collider* collider = nullptr;  // the one collider of the object; nullptr for a body's own object
    std::uint8_t layer = 0;        // the layer used for contacts, refreshed before each step
    bool trigger = false;          // no contact response; raises trigger messages
    bool fixed = false;            // a static collider: moves only when code moves it
};

}  // namespace engine
