/*
 * Generates the vertices and indices of six basic shapes in code and keeps them for the rest of
 * the run. Each shape function fills a Builder, using Face for flat sides, Revolve for round walls
 * and Cap for discs, then takes the finished data out of it. Triangles go through
 * Builder::Triangle, which settles the winding from the vertex normals, so shape code must supply
 * correct normals but need not care which way round its corners run. PrimitiveMeshData builds the
 * whole set on its first call and only looks up an entry after that.
 */
#include "engine/render/PrimitiveMesh.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {

TOLM_REFLECT_ENUM(PrimitiveMesh, "PrimitiveMesh") {
    e.Value("Cube", PrimitiveMesh::Cube)
            .Value("Sphere", PrimitiveMesh::Sphere)
            .Value("Capsule", PrimitiveMesh::Capsule)
            .Value("Cylinder", PrimitiveMesh::Cylinder)
            .Value("Quad", PrimitiveMesh::Quad)
            .Value("Plane", PrimitiveMesh::Plane);
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Collects one mesh. A triangle reads the positions and normals of its corners, so their Vertex
// calls have to come first.
class Builder {
public:
    std::uint16_t Vertex(const Vector3& p, const Vector3& n, float u, float v) {
        m_data.vertices.push_back(MeshVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}});
        // Indices are 16 bits wide, so a mesh must stay within 65536 vertices. The largest here,
        // the capsule, has 18 rings of 33, which is 594.
        return static_cast<std::uint16_t>(m_data.vertices.size() - 1);
    }
    // One triangle, turned if needed so that it is counter-clockwise seen
    // from the side its normals point to (in our left-handed space that is
    // when Cross(b − a, c − a) points away from the normal).
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        auto P = [&](std::uint16_t i) {
            const float* p = m_data.vertices[i].position;
            return Vector3(p[0], p[1], p[2]);
        };
        auto N = [&](std::uint16_t i) {
            const float* n = m_data.vertices[i].normal;
            return Vector3(n[0], n[1], n[2]);
        };
        // On the cube's front face a = (−0.5, −0.5, −0.5), b = (0.5, −0.5, −0.5) and c = (0.5,
        // 0.5, −0.5) give a cross product of (0, 0, 1). The normals sum to (0, 0, −3), the dot
        // product is −3, and the order stays.
        Vector3 cross = Vector3::Cross(P(b) - P(a), P(c) - P(a));
        if (Vector3::Dot(cross, N(a) + N(b) + N(c)) > 0) std::swap(b, c);
        m_data.indices.insert(m_data.indices.end(), {a, b, c});
    }
    // The corners must follow one another around the edge, because the face is split along the
    // diagonal from a to c.
    void QuadFace(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Moves the data out, so this has to be the last call on a builder.
    MeshData Take() { return std::move(m_data); }

private:
    MeshData m_data;
};

// A face of the unit cube or a flat quad: corner = centre ± u ± v.
void Face(Builder& b, const Vector3& centre, const Vector3& u, const Vector3& v, const Vector3& normal) {
    // Corners are not shared between faces, so each face keeps its own flat normal and texture
    // range; the cube therefore has 24 vertices, not 8.
    std::uint16_t i0 = b.Vertex(centre - u - v, normal, 0, 0);
    std::uint16_t i1 = b.Vertex(centre + u - v, normal, 1, 0);
    std::uint16_t i2 = b.Vertex(centre + u + v, normal, 1, 1);
    std::uint16_t i3 = b.Vertex(centre - u + v, normal, 0, 1);
    b.QuadFace(i0, i1, i2, i3);
}

MeshData Cube() {
    Builder b;
    const float h = 0.5f;
    Face(b, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});   // front (towards the viewer)
    Face(b, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});    // back
    Face(b, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});     // right
    Face(b, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});  // left
    Face(b, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});     // top
    Face(b, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});  // bottom
    return b.Take();
}

// A surface of revolution about y: rings of (radius, y, normal) from the
// bottom up, each with `segments` + 1 vertices (the seam doubled for u).
struct Ring {
    float radius, y;
    Vector2 normal;  // (outward, up) in the meridian plane
    float v;
};

// Joins each ring to the one before it with a band of quads, so neighbours in the list must be
// neighbours on the surface.
void Revolve(Builder& b, const std::vector<Ring>& rings, int segments) {
    std::vector<std::uint16_t> previous;
    for (const Ring& ring : rings) {
        std::vector<std::uint16_t> row;
        for (int s = 0; s <= segments; ++s) {
            // The last vertex lies where the first does but has u = 1. Without it, the last of 32
            // columns would run its texture from 31/32 back to 0.
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float angle = u * 2 * kPi;
            float c = std::cos(angle), sn = std::sin(angle);
            Vector3 p{ring.radius * c, ring.y, ring.radius * sn};
            Vector3 n = Vector3(ring.normal.x * c, ring.normal.y, ring.normal.x * sn).Normalized();
            row.push_back(b.Vertex(p, n, u, ring.v));
        }
        if (!previous.empty())
            for (int s = 0; s < segments; ++s) {
                std::size_t i = static_cast<std::size_t>(s);
                b.QuadFace(previous[i], previous[i + 1], row[i + 1], row[i]);
            }
        previous = std::move(row);
    }
}

MeshData Sphere(float radius, int segments, int rings) {
    Builder b;
    std::vector<Ring> list;
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        // The latitude, from −90° at the bottom pole to 90° at the top; with 16 rings, r = 8 gives
        // 0, the equator at full radius.
        float phi = -kPi / 2 + t * kPi;
        list.push_back({radius * std::cos(phi), radius * std::sin(phi), {std::cos(phi), std::sin(phi)}, t});
    }
    Revolve(b, list, segments);
    return b.Take();
}

MeshData Capsule(int segments, int capRings) {
    Builder b;
    const float radius = 0.5f, half = 0.5f;  // the straight part is y in [−0.5, 0.5]
    std::vector<Ring> list;
    const float total = 2 * half + 2 * radius;
    auto add = [&](float phi, float centreY) {
        float y = centreY + radius * std::sin(phi);
        // v follows the height rather than the length of the curve: y = −0.5, where the straight
        // part begins, gives (−0.5 + 1) / 2 = 0.25.
        list.push_back({radius * std::cos(phi), y, {std::cos(phi), std::sin(phi)}, (y + total / 2) / total});
    };
    // Both loops include phi = 0, so there is one full-width ring at y = −0.5 and another at 0.5;
    // the band Revolve puts between them is the straight wall.
    for (int r = 0; r <= capRings; ++r) add(-kPi / 2 + static_cast<float>(r) / capRings * (kPi / 2), -half);
    for (int r = 0; r <= capRings; ++r) add(static_cast<float>(r) / capRings * (kPi / 2), half);
    Revolve(b, list, segments);
    return b.Take();
}

void Cap(Builder& b, float y, float normalY, int segments) {
    Vector3 n{0, normalY, 0};
    // The cap has its own vertices instead of reusing the wall's rim, because its normals point
    // along y while the wall's point outwards.
    std::uint16_t centre = b.Vertex({0, y, 0}, n, 0.5f, 0.5f);
    std::vector<std::uint16_t> rim;
    for (int s = 0; s <= segments; ++s) {
        float angle = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
        float c = std::cos(angle), sn = std::sin(angle);
        rim.push_back(b.Vertex({0.5f * c, y, 0.5f * sn}, n, 0.5f + 0.5f * c, 0.5f + 0.5f * sn));
    }
    for (int s = 0; s < segments; ++s)
        b.Triangle(centre, rim[static_cast<std::size_t>(s)], rim[static_cast<std::size_t>(s) + 1]);
}

MeshData Cylinder(int segments) {
    Builder b;
    Revolve(b, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}}, segments);
    Cap(b, 1, 1, segments);
    Cap(b, -1, -1, segments);
    return b.Take();
}

MeshData Quad() {
    Builder b;
    Face(b, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return b.Take();
}

MeshData Plane() {
    Builder b;
    Face(b, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
    return b.Take();
}

}  // namespace

const MeshData& PrimitiveMeshData(PrimitiveMesh mesh) {
    // The order must match the enumerators of PrimitiveMesh, since the value is used directly as
    // the index.
    static const std::array<MeshData, kPrimitiveMeshCount> meshes = {
            Cube(), Sphere(0.5f, 32, 16), Capsule(32, 8), Cylinder(32), Quad(), Plane(),
    };
    auto i = static_cast<std::size_t>(mesh);
    // A value outside the enum gets the cube instead of reading past the array.
    return meshes[i < meshes.size() ? i : 0];
}

}  // namespace engine
