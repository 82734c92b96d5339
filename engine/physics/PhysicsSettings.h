#pragma once
// PhysicsSettings: the fixed step, gravity, layer names and collision matrix,
// the solver's passes and the sleeping thresholds, from
// content/settings/physics.json:
//
//     {
//       "fixedStep": 0.02,                      // seconds, 0.0001 .. 1
//       "gravity": [0, -9.81, 0],
//       "layers": {"Default": 0, "Player": 8},  // name: 0..31
//       "ignoredPairs": [["Player", "Dead"]],   // layer pairs that never touch
//       "solverIterations": 10,                 // contact and joint passes a step, 1 .. 1000
//       "sleepLinearSpeed": 0.8,                // m/s: slower for 2 s and ...
//       "sleepAngularSpeed": 1.0                // ... rad/s slower: the body sleeps
//     }
//
// Every member is optional. Problems are reported as "FILE: POINTER: what"
// and a file with any problem gives nothing (the defaults stay).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/content/ContentError.h"
#include "engine/content/Json.h"
#include "engine/math/Vector.h"

namespace engine {

struct PhysicsSettings {
    static constexpr const char* kResourcePath = "settings/physics";

    double fixedStep = 0.02;
    Vector3 gravity{0, -9.81f, 0};
    std::array<std::string, 32> layerNames{"Default"};
    // Bit b of collides[a]: layers a and b touch. Always symmetric.
    std::array<std::uint32_t, 32> collides;
    // More passes hold stacks and joints stiffer and cost more a step.
    int solverIterations = 10;
    // A body slower than both for 2 s goes to sleep (Bullet's defaults).
    float sleepLinearSpeed = 0.8f;
    float sleepAngularSpeed = 1.0f;

    PhysicsSettings() { collides.fill(0xFFFFFFFFu); }

    // From parsed JSON; none (with errors added) when anything is wrong.
    static std::optional<PhysicsSettings> FromJson(const Json& json, const std::string& file, ContentErrors& errors);
    // From a file; none when it is missing (`missing` set, no error) or wrong.
    static std::optional<PhysicsSettings> Load(const std::filesystem::path& path, const std::string& file,
                                               ContentErrors& errors, bool* missing = nullptr);
    // From the content root (Resources::Root()); problems are logged as errors.
    static PhysicsSettings FromContent();
};

}  // namespace engine
