/*
 * Appends vertices and index triples to one graphic's mesh. The rect form of AddQuad only works
 * out corners and passes them to the array form, which stores four vertices and splits the quad
 * along the diagonal from corner 0 to corner 2.
 */
#include "engine/ui/UiMesh.h"

#include "engine/core/World.h"

namespace engine {

std::uint32_t UiMesh::AddVertex(Vector2 position, Vector2 uv, const Color& color) {
    vertices.push_back({position, uv, color});
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void UiMesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void UiMesh::AddQuad(const Rect& rect, const Rect& uvRect, const Color& color) {
    const Vector2 p[4] = {{rect.xMin(), rect.yMin()},
                          {rect.xMax(), rect.yMin()},
                          {rect.xMax(), rect.yMax()},
                          {rect.xMin(), rect.yMax()}};
    const Vector2 uv[4] = {{uvRect.xMin(), uvRect.yMin()},
                           {uvRect.xMax(), uvRect.yMin()},
                           {uvRect.xMax(), uvRect.yMax()},
                           {uvRect.xMin(), uvRect.yMax()}};
    AddQuad(p, uv, color);
}

void UiMesh::AddQuad(const Vector2 (&positions)[4], const Vector2 (&uvs)[4], const Color& color) {
    // Taken before the pushes, so the indices count from what the mesh already holds: with 8
    // vertices present, the triangles are 8, 9, 10 and 8, 10, 11.
    std::uint32_t first = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({positions[i], uvs[i], color});
    AddTriangle(first, first + 1, first + 2);
    AddTriangle(first, first + 2, first + 3);
}

}  // namespace engine
