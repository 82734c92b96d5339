#pragma once
// StateHash: one 64-bit number that changes when anything a run's outcome
// depends on changes, for checking that a replayed run stays on the recorded
// path (apps/tolm replays compare one every 60 frames).
//
// What goes in, in this order:
//   1. every scene object of the loaded scenes, active or not, in scene then
//      hierarchy order: its name, its own active flag, its world position,
//      rotation and scale (the floats' bits, so -0 and 0 differ);
//   2. on the same walk, every rigid body's velocity and angular velocity;
//   3. the serialized fields of the components whose class is one of
//      `componentKinds` or derives from one: scalars by value (floats by
//      their bits), enumerations by number, records and lists field by field
//      and element by element, references as "none" or the target's class
//      and name (ids are not stable across processes);
//   4. the stored settings named in `storedKeys`, as stored (kind and
//      value), an absent key as absent.
// Nothing else: render-only state (materials, particles, UI layout) is left
// out unless a kind listed asks for it.
//
// Cost: linear in the objects plus the listed components' fields, plus a
// store lookup (about a microsecond) per stored key; below a millisecond
// for the game's scene, so every 60 frames is lost in the noise. Main
// thread only (it reads the World and the shared store).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class TypeInfo;

struct StateHashOptions {
    // Classes whose components' serialized fields are hashed (subclasses too).
    std::vector<const TypeInfo*> componentKinds;
    // StoredSettings keys read from StoredSettings::Shared().
    std::vector<std::string> storedKeys;
};

// The hash of the world's state as described above; equal for equal states
// in any process on the same build.
std::uint64_t StateHash(const World& world, const StateHashOptions& options);

// "0123456789abcdef": 16 lower-case hex digits.
std::string HashText(std::uint64_t hash);
// The inverse of HashText; false (out untouched) unless exactly 16 hex digits.
bool ParseHashText(std::string_view text, std::uint64_t& out);

}  // namespace engine
