#pragma once
// GridLayout: places the active child rects of its object in a grid, in
// sibling order, each `cellSize` big, `spacing` apart, inside its rect
// minus `padding`. Cells fill rows (Horizontal start axis) or columns from
// the start corner. The number of columns is `constraintCount` with
// FixedColumnCount, the rows' with FixedRowCount, and with Flexible as many
// as fit across the rect. The block of cells is aligned in the rect by
// `childAlignment` (0,0 bottom-left, 0.5,0.5 centre, 0,1 top-left).
//
// It drives the children's anchors (both at the parent's bottom-left),
// pivot-free position and size; runs within the layout pass, before the
// children are laid out, and only when something it reads changed.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

enum class GridCorner : std::uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
TOLM_ENUM(GridCorner)
enum class GridAxis : std::uint8_t { Horizontal, Vertical };
TOLM_ENUM(GridAxis)
enum class GridConstraint : std::uint8_t { Flexible, FixedColumnCount, FixedRowCount };
TOLM_ENUM(GridConstraint)

class GridLayout : public Component {
    TOLM_CLASS(GridLayout, Component)
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    Vector4 padding;  // left, bottom, right, top
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;  // >= 1
    Vector2 childAlignment{0, 1};

    // Places the children now (the layout pass calls it).
    void Arrange();
    // Columns and rows for n children in the current rect.
    void GridSize(int n, int& columns, int& rows) const;
};

}  // namespace engine
