#pragma once
// The primitive meshes a Renderer draws, in local space, centred on the
// origin:
//   Cube      1 × 1 × 1
//   Sphere    diameter 1
//   Capsule   diameter 1, height 2 along y (hemispheres included)
//   Cylinder  diameter 1, height 2 along y, capped
//   Quad      1 × 1 in the xy plane, facing −z (towards a camera looking along +z)
//   Plane     1 × 1 in the xz plane, facing +y
// Texture coordinates run 0..1 over each face (u right, v up), around the
// round shapes, and over the quad and the plane. Triangles are wound
// counter-clockwise as seen from outside.

#include <cstdint>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

enum class PrimitiveMesh : std::uint8_t { Cube, Sphere, Capsule, Cylinder, Quad, Plane };
TOLM_ENUM(PrimitiveMesh)
inline constexpr int kPrimitiveMeshCount = 6;

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles
};

// Built on first use, then shared (read-only).
const MeshData& PrimitiveMeshData(PrimitiveMesh mesh);

}  // namespace engine
