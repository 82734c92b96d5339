/*
 * Arranges child rects in rows and columns by writing their anchors, size and position. Arrange
 * gathers the children that take a cell, asks GridSize for the shape of the grid, aligns the whole
 * block in the padded rect, then turns each sibling index into a column and row. Nothing is kept
 * between calls, so the result depends only on the present fields, rect and children.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/UiRect.h"

namespace engine {

TOLM_REFLECT_ENUM(GridCorner, "GridCorner") {
    e.Value("UpperLeft", GridCorner::UpperLeft)
            .Value("UpperRight", GridCorner::UpperRight)
            .Value("LowerLeft", GridCorner::LowerLeft)
            .Value("LowerRight", GridCorner::LowerRight);
}
TOLM_REFLECT_ENUM(GridAxis, "GridAxis") {
    e.Value("Horizontal", GridAxis::Horizontal).Value("Vertical", GridAxis::Vertical);
}
TOLM_REFLECT_ENUM(GridConstraint, "GridConstraint") {
    e.Value("Flexible", GridConstraint::Flexible)
            .Value("FixedColumnCount", GridConstraint::FixedColumnCount)
            .Value("FixedRowCount", GridConstraint::FixedRowCount);
}

TOLM_REFLECT(GridLayout, "GridLayout") {
    t.Field<&GridLayout::cellSize>("cellSize");
    t.Field<&GridLayout::spacing>("spacing");
    t.Field<&GridLayout::padding>("padding");
    t.Field<&GridLayout::startCorner>("startCorner");
    t.Field<&GridLayout::startAxis>("startAxis");
    t.Field<&GridLayout::constraint>("constraint");
    t.Field<&GridLayout::constraintCount>("constraintCount");
    t.Field<&GridLayout::childAlignment>("childAlignment");
}

namespace {
// Division rounded up for the counts used here: 7 cells in columns of 3 give (7 + 2) / 3 = 3.
int Ceil(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }
}  // namespace

// With n above 0 both results are at least 1, which Arrange relies on when it divides by them. A
// fixed count larger than n is cut to n, so 2 cells under a count of 5 make a block 2 wide that
// aligns without empty columns.
void GridLayout::GridSize(int n, int& columns, int& rows) const {
    int count = std::max(1, constraintCount);
    if (n <= 0) {
        columns = rows = 0;
        return;
    }
    if (constraint == GridConstraint::FixedColumnCount) {
        columns = std::min(count, n);
        rows = Ceil(n, count);
        return;
    }
    if (constraint == GridConstraint::FixedRowCount) {
        rows = std::min(count, n);
        columns = Ceil(n, count);
        return;
    }
    // Flexible: as many as fit across (rows first) or down (columns first).
    UiRect* rect = Host().Get<UiRect>();
    Rect r = rect ? rect->LocalRect() : Rect{};
    auto fit = [](float space, float cell, float gap) {
        if (cell + gap <= 0) return 1;
        // k cells need only k - 1 gaps, so one gap is added to the space first: width 320 with
        // cells of 100 and gaps of 10 gives 330 / 110 = 3, where 320 / 110 would give 2. The small
        // addend keeps an exact fit from rounding down.
        float k = std::floor((space + gap + 0.001f) / (cell + gap));
        return std::max(1, static_cast<int>(std::isfinite(k) ? k : 1));
    };
    if (startAxis == GridAxis::Horizontal) {
        columns = std::min(n, fit(r.width - padding.x - padding.z, cellSize.x, spacing.x));
        rows = Ceil(n, columns);
    } else {
        rows = std::min(n, fit(r.height - padding.y - padding.w, cellSize.y, spacing.y));
        columns = Ceil(n, rows);
    }
}

void GridLayout::Arrange() {
    UiRect* rect = Host().Get<UiRect>();
    if (!rect) return;
    std::vector<UiRect*> cells;
    for (Transform* child : HostTransform().Children()) {
        SceneObject& c = child->Host();
        // Inactive children and those without a UiRect take no cell, so later siblings close up.
        if (!c.ActiveSelf()) continue;
        if (UiRect* r = c.Get<UiRect>()) cells.push_back(r);
    }
    int n = static_cast<int>(cells.size());
    int columns = 0, rows = 0;
    GridSize(n, columns, rows);
    if (n == 0) return;
    Rect r = rect->LocalRect();
    // In the rect's bottom-left-origin space.
    float innerW = r.width - padding.x - padding.z, innerH = r.height - padding.y - padding.w;
    float blockW = columns * cellSize.x + (columns - 1) * spacing.x;
    float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
    // The space left over is shared out by childAlignment: with 300 inside, a block of 210 and
    // alignment 1, the block starts 90 above the bottom padding. A block too big makes the
    // remainder negative, and alignment 1 then keeps its top edge in place while it overflows
    // below.
    float left = padding.x + (innerW - blockW) * childAlignment.x;
    float bottom = padding.y + (innerH - blockH) * childAlignment.y;
    bool fromRight = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
    bool fromTop = startCorner == GridCorner::UpperLeft || startCorner == GridCorner::UpperRight;
    for (int i = 0; i < n; ++i) {
        int col, row;
        if (startAxis == GridAxis::Horizontal) {
            col = i % columns;
            row = i / columns;
        } else {
            row = i % rows;
            col = i / rows;
        }
        if (fromRight) col = columns - 1 - col;
        // Rows count upwards from the bottom, so a start at the top mirrors them: of 3 rows, the
        // first cell's row 0 becomes 2.
        if (fromTop) row = rows - 1 - row;
        UiRect& cell = *cells[static_cast<std::size_t>(i)];
        Vector2 min{left + col * (cellSize.x + spacing.x), bottom + row * (cellSize.y + spacing.y)};
        // Anchored at the parent's bottom-left; position is the pivot's.
        Vector2 anchor{0, 0};
        // The cell's own pivot shifts the position: a left edge at 110, width 100 and pivot 0.5
        // give 160.
        Vector2 pos{min.x + cellSize.x * cell.pivot.x, min.y + cellSize.y * cell.pivot.y};
        // Each field is written only when it differs, so arranging a settled grid again changes
        // nothing.
        if (!(cell.anchorMin == anchor)) cell.anchorMin = anchor;
        if (!(cell.anchorMax == anchor)) cell.anchorMax = anchor;
        if (!(cell.sizeDelta == cellSize)) cell.sizeDelta = cellSize;
        if (!(cell.anchoredPosition == pos)) cell.anchoredPosition = pos;
    }
}

}  // namespace engine
