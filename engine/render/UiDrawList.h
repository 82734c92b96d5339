#pragma once
// UiDrawList: what the UI toolkit draws in one overlay pass, in screen
// pixels (origin bottom-left, y up). Vertices and indices are shared; each
// command draws a range of indices with one texture, an optional scissor
// rectangle and a stencil operation (hole masks). Commands draw in order,
// over everything the cameras drew, without depth.
//
// Colours are straight (not premultiplied) alpha: a fragment is vertex colour
// × texel, blended with src-alpha / one-minus-src-alpha.
//
// Stencil: a MaskWrite command writes its stencilRef where its triangles
// cover (and, with a texture, where the texel's alpha is above one half)
// without touching colour; a Masked command draws only where the stencil is
// not its stencilRef. ClearStencil resets the stencil to 0 before the
// command's own range (which may be empty). The stencil is cleared at the
// start of each list.

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace engine {

class Texture;

struct UiVertex {
    Vector2 position;  // canvas units relative to the rect's pivot in a mesh; pixels in a draw list
    Vector2 uv;        // texture coordinates, v = 0 at the bottom row
    Color color;       // straight alpha
};

enum class UiStencil : std::uint8_t {
    None,       // drawn everywhere
    MaskWrite,  // writes stencilRef, no colour
    Masked,     // drawn where the stencil is not stencilRef
    ClearStencil,
};

struct UiDrawCommand {
    const Texture* texture = nullptr;  // nullptr: plain white
    std::uint32_t firstIndex = 0, indexCount = 0;
    UiStencil stencil = UiStencil::None;
    std::uint8_t stencilRef = 0;
    bool clip = false;  // scissor to clipRect
    Rect clipRect;      // pixels
};

struct UiDrawList {
    int width = 0, height = 0;  // the screen the positions are in
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace engine
