#pragma once
// UiMesh: the triangles one graphic draws, built by Graphic::Populate.
// Positions are canvas units relative to the graphic's rect pivot; the UI
// system places them on the screen (so moving a rect never rebuilds it).

#include <cstdint>
#include <vector>

#include "engine/render/UiDrawList.h"

namespace engine {

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Appends a vertex; returns its index.
    std::uint32_t AddVertex(Vector2 position, Vector2 uv, const Color& color);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // An axis-aligned quad spanning rect (positions) with uvRect's texture
    // coordinates, corners in the same places (bottom-left to top-right).
    void AddQuad(const Rect& rect, const Rect& uvRect, const Color& color);
    // A quad from four corners given counter-clockwise from the bottom left,
    // with their uvs.
    void AddQuad(const Vector2 (&positions)[4], const Vector2 (&uvs)[4], const Color& color);
};

}  // namespace engine
