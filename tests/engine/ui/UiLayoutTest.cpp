// Layout: anchors, pivots and offsets against the canvas, its scaling, the
// cache, grids and the geometry of filled images.

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/UiClip.h"
#include "engine/ui/UiGroup.h"
#include "tests/support/UiFixture.h"

namespace ui_test {
namespace {

using namespace engine;

// Checks layout by giving small canvases known numbers and comparing the resulting screen rects,
// meshes and draw lists with values worked out by hand. Rects are x, y, width, height with the
// origin at the bottom left and y pointing up. A test builds widgets through the fixture, writes
// their fields or setters, then either queries a rect directly or runs a pass through Ui(). The
// counters RectsComputed and MeshesRebuilt show whether a pass reused its earlier results. The
// expected pixels rest on the 540×960 reference, where one canvas unit is one pixel unless a test
// changes the screen or the scale.
class UiLayoutTest : public UiFixture {};

// Compares side by side with a small tolerance, because scaling and pivots leave rounding in
// floats. The checks are non-fatal, so one failing call reports each wrong side along with the
// whole rect.
void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << ": " << actual;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what << ": " << actual;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what << ": " << actual;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what << ": " << actual;
}

// On each axis the size is the anchor span times the canvas size plus sizeDelta, and the pivot
// sits at the anchor point plus anchoredPosition. For the bottom strip the width is 540 - 20 = 520
// and the pivot is at x = 270, so the left edge is 270 - 260 = 10.
TEST_F(UiLayoutTest, AnchorsPivotsAndOffsetsPlaceRectsOnScreensOfTwoSizes) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, position, size, pivot;
        Rect atReference;  // 540×960: one unit a pixel
        Rect atDouble;     // 1080×1920: two pixels a unit
    };
    // The expected rects at 1080×1920 are the reference ones with all four numbers doubled, since
    // both screen axes grow by two and so does the scale factor.
    const Case cases[] = {
            {"centred",
             {0.5f, 0.5f},
             {0.5f, 0.5f},
             {0, 0},
             {100, 100},
             {0.5f, 0.5f},
             {220, 430, 100, 100},
             {440, 860, 200, 200}},
            {"top-left corner", {0, 1}, {0, 1}, {10, -20}, {50, 30}, {0, 1}, {10, 910, 50, 30}, {20, 1820, 100, 60}},
            {"bottom strip, stretched",
             {0, 0},
             {1, 0},
             {0, 5},
             {-20, 40},
             {0.5f, 0},
             {10, 5, 520, 40},
             {20, 10, 1040, 80}},
            {"right edge, pivot top-right",
             {1, 0.5f},
             {1, 0.5f},
             {0, 0},
             {60, 40},
             {1, 1},
             {480, 440, 60, 40},
             {960, 880, 120, 80}},
            {"full screen minus a margin",
             {0, 0},
             {1, 1},
             {0, 0},
             {-40, -40},
             {0.5f, 0.5f},
             {20, 20, 500, 920},
             {40, 40, 1000, 1840}},
    };
    Canvas& canvas = MakeCanvas();
    for (const Case& c : cases) {
        UiRect* r = Make(c.what, &canvas.Host()).Add<UiRect>();
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->anchoredPosition = c.position;
        r->sizeDelta = c.size;
        r->pivot = c.pivot;
        // The same rect is queried on both screens, so a rect cached for one screen must not be
        // returned for the other. Setting the small screen here also undoes the large one left by
        // the previous case.
        UseScreen(540, 960);
        ExpectRect(r->ScreenRect(), c.atReference, c.what);
        UseScreen(1080, 1920);
        ExpectRect(r->ScreenRect(), c.atDouble, c.what);
        EXPECT_NEAR(canvas.ScaleFactor(), 2.0f, 1e-5f);
    }
}

// On this screen the width ratio is 1080 / 540 = 2 and the height ratio is 960 / 960 = 1, so the
// two axes ask for different scales. A match of 0 takes the width, 1 the height, and 0.5 gives
// sqrt(2 × 1), about 1.414, rather than the average 1.5.
TEST_F(UiLayoutTest, MatchWidthOrHeightPicksTheAxisThatScales) {
    Canvas& canvas = MakeCanvas();
    UseScreen(1080, 960);  // twice as wide as the reference, as tall
    EXPECT_NEAR(canvas.ScaleFactor(), 2.0f, 1e-5f);
    canvas.matchWidthOrHeight = 1;
    EXPECT_NEAR(canvas.ScaleFactor(), 1.0f, 1e-5f);
    canvas.matchWidthOrHeight = 0.5f;  // the geometric mean
    EXPECT_NEAR(canvas.ScaleFactor(), std::sqrt(2.0f), 1e-5f);
    canvas.scaleWithScreen = false;
    // With screen scaling off the factor is exactly 1 and involves no division, hence the exact
    // comparison.
    EXPECT_EQ(canvas.ScaleFactor(), 1.0f);
}

TEST_F(UiLayoutTest, ChildrenFollowTheirParentAndAnUnchangedPassComputesNothing) {
    Canvas& canvas = MakeCanvas();
    UiRect& panel = MakeRect(canvas.Host(), {100, 100}, {200, 100});
    // The panel covers 0..200 × 50..150, so its top-right corner is (200, 150). A 20×20 child
    // centred there starts at (190, 140).
    UiRect& corner = MakeRect(panel.Host(), {0, 0}, {20, 20}, {1, 1});  // centred on the panel's top-right
    Frames(1);
    ExpectRect(corner.ScreenRect(), {190, 140, 20, 20}, "before");

    // The frame and the query above have already computed these rects, so the extra pass should
    // leave the counter where it is.
    std::uint64_t before = UiLayout::RectsComputed();
    Ui().Layout();
    EXPECT_EQ(UiLayout::RectsComputed(), before) << "nothing changed, nothing computed";

    panel.anchoredPosition = {300, 100};  // a direct field write shows at the next query
    ExpectRect(corner.ScreenRect(), {390, 140, 20, 20}, "after the parent moved");
    // The panel shrinks about its centre (300, 100) to 250..350 × 75..125. Its top-right corner is
    // now (350, 125), which puts the child at (340, 115).
    panel.SizeDelta({100, 50});
    ExpectRect(corner.ScreenRect(), {340, 115, 20, 20}, "after the parent shrank");

    // The transform's scale scales about the pivot, children included.
    panel.HostTransform().LocalScale({2, 2, 1});
    ExpectRect(panel.ScreenRect(), {200, 50, 200, 100}, "scaled panel");
    // The child's centre was (50, 25) from the panel's pivot and is now (100, 50) from it, at
    // (400, 150). Its size doubles to 40, so it covers 380..420 × 130..170.
    ExpectRect(corner.ScreenRect(), {380, 130, 40, 40}, "child of a scaled panel");
    // This point is inside only if the hit test uses the scaled rect: the unscaled child would
    // cover 340..360 × 115..135.
    EXPECT_TRUE(corner.Contains({399, 169}));
    EXPECT_FALSE(corner.Contains({379, 150}));
}

TEST_F(UiLayoutTest, OffsetsMoveOneCornerAndKeepTheOther) {
    Canvas& canvas = MakeCanvas();
    UiRect& r = MakeRect(canvas.Host(), {100, 100}, {40, 20});
    // The anchors are at the canvas corner, so the offsets are simply the rect's two corners: 100
    // - 20 = 80 and 100 - 10 = 90 for the lower one.
    EXPECT_EQ(r.OffsetMin(), (Vector2{80, 90}));
    EXPECT_EQ(r.OffsetMax(), (Vector2{120, 110}));
    // Moving the lower corner from x = 80 to 60 widens the rect from 40 to 60. The position has to
    // move as well, to x = 90, or the upper corner would not stay at 120.
    r.OffsetMin({60, 90});
    EXPECT_EQ(r.OffsetMax(), (Vector2{120, 110}));
    ExpectRect(r.ScreenRect(), {60, 90, 60, 20}, "after OffsetMin");
    r.anchorMax = {1, 0};  // stretch across: the size along x now adds to the canvas width
    // The anchors now span the 540 units of the canvas, so reaching a width of 100 takes a
    // sizeDelta.x of 100 - 540 = -440.
    r.SetSizeWithCurrentAnchors(Axis::Horizontal, 100);
    EXPECT_NEAR(r.LocalRect().width, 100, 1e-4f);
}

TEST_F(UiLayoutTest, AGridPlacesActiveChildrenInOrderFromItsStartCorner) {
    Canvas& canvas = MakeCanvas();
    UiRect& area = MakeRect(canvas.Host(), {0, 0}, {230, 400});
    // With the pivot in the corner, the area covers 0..230 × 0..400, so positions inside it are
    // also screen positions.
    area.pivot = {0, 0};
    GridLayout* grid = area.Host().Add<GridLayout>();
    grid->cellSize = {50, 40};
    grid->spacing = {10, 5};
    UiRect* cells[6];
    // The cells start at 1×1, so the 50×40 checked below can only come from the grid.
    for (UiRect*& c : cells) c = &MakeRect(area.Host(), {}, {1, 1});
    // Leaves five active children, the count passed to GridSize below, with a gap in the middle of
    // the order.
    cells[4]->Host().SetActive(false);

    struct Case {
        GridConstraint constraint;
        int count;
        GridCorner corner;
        Vector2 alignment;
        int columns, rows;
        Vector2 first, second;  // bottom-left corners of the first two cells
    };
    // Cells repeat every 60 units across and 45 up. The single row is 5 × 50 + 4 × 10 = 290 wide,
    // more than the area; aligned right it ends at 230 and overflows on the left, so the first
    // cell is at 180 and the next at 120. The single column leaves 230 - 50 = 180 free, and half
    // of that puts it at x = 90.
    const Case cases[] = {
            // 230 wide fits exactly 4 cells of 50 with 10 between.
            {GridConstraint::Flexible, 0, GridCorner::UpperLeft, {0, 1}, 4, 2, {0, 360}, {60, 360}},
            {GridConstraint::FixedColumnCount, 2, GridCorner::UpperLeft, {0, 1}, 2, 3, {0, 360}, {60, 360}},
            {GridConstraint::FixedRowCount, 1, GridCorner::LowerRight, {1, 0}, 5, 1, {180, 0}, {120, 0}},
            {GridConstraint::FixedColumnCount, 1, GridCorner::LowerLeft, {0.5f, 0}, 1, 5, {90, 0}, {90, 45}},
    };
    for (const Case& c : cases) {
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        grid->startCorner = c.corner;
        grid->childAlignment = c.alignment;
        int columns = 0, rows = 0;
        // Asks for the shape alone, before any pass, so a wrong column count is told apart from
        // wrong placement.
        grid->GridSize(5, columns, rows);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
        // Runs a pass with the new settings, so the rects read next come from this case and not
        // the previous one.
        Canvas::ForceUpdateCanvases();
        ExpectRect(cells[0]->ScreenRect(), {c.first.x, c.first.y, 50, 40}, "first cell");
        ExpectRect(cells[1]->ScreenRect(), {c.second.x, c.second.y, 50, 40}, "second cell");
    }
    // The inactive cell is skipped: the fifth active cell (index 5) takes its place.
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->startCorner = GridCorner::LowerLeft;
    grid->childAlignment = {0, 0};
    Canvas::ForceUpdateCanvases();
    // The active cells 0 to 3 fill the bottom row, so index 5 starts the second row at y = 40 + 5
    // = 45. Had the inactive cell kept its slot, index 5 would be at x = 60.
    ExpectRect(cells[5]->ScreenRect(), {0, 45, 50, 40}, "the cell after the inactive one");
}

// The extent of a mesh's positions.
Rect Extent(const UiMesh& mesh) {
    // An empty mesh gives the zero rect that the fill amount of 0 expects. Without this return the
    // starting bounds would come out as a huge inverted rect.
    if (mesh.vertices.empty()) return {};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const UiVertex& v : mesh.vertices) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Sums the triangles, each half the absolute cross product of two edges, so the winding does not
// matter. Overlapping triangles are counted twice, which makes an overlap show up as too large an
// area.
float Area(const UiMesh& mesh) {
    float area = 0;
    // Adding to i instead of subtracting from size() keeps the unsigned arithmetic from wrapping
    // when the mesh has no indices.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Vector2 a = mesh.vertices[mesh.indices[i]].position, b = mesh.vertices[mesh.indices[i + 1]].position,
                c = mesh.vertices[mesh.indices[i + 2]].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

TEST_F(UiLayoutTest, AFilledImageCoversItsFillAmountWithUvsToMatch) {
    Canvas& canvas = MakeCanvas();
    Image& bar = MakeImage(canvas.Host(), {100, 100}, {200, 40});  // local rect (-100, -20, 200, 40)
    bar.type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Rect extent;
        float area;
    };
    // The extent alone cannot tell a pie from its bounding box, so the area is checked too: the
    // full image is 200 × 40 = 8000, and a quarter is 2000. Origin 1 fills from the opposite side,
    // so a quarter bar lies at 50..100 instead of -100..-50.
    const Case cases[] = {
            {FillMethod::Horizontal, 0, 0.25f, {-100, -20, 50, 40}, 2000},
            {FillMethod::Horizontal, 1, 0.25f, {50, -20, 50, 40}, 2000},
            {FillMethod::Vertical, 0, 0.5f, {-100, -20, 200, 20}, 4000},
            {FillMethod::Vertical, 1, 0.5f, {-100, 0, 200, 20}, 4000},
            {FillMethod::Horizontal, 0, 0, {}, 0},
            // A quarter pie from the bottom, clockwise: the bottom-left quadrant.
            {FillMethod::Radial360, 0, 0.25f, {-100, -20, 100, 20}, 2000},
            {FillMethod::Radial360, 0, 0.5f, {-100, -20, 100, 40}, 4000},
            {FillMethod::Radial360, 0, 1, {-100, -20, 200, 40}, 8000},
    };
    for (const Case& c : cases) {
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        bar.FillAmount(c.amount);
        const UiMesh& mesh = bar.Mesh();
        ExpectRect(Extent(mesh), c.extent, "fill extent");
        EXPECT_NEAR(Area(mesh), c.area, 1.0f);
        // Each vertex's uv is where it sits in the rect.
        for (const UiVertex& v : mesh.vertices) {
            // A quarter bar filled from the left ends at x = -50, where u is 50 / 200 = 0.25. The
            // picture is therefore cropped by the fill, not squeezed into it.
            EXPECT_NEAR(v.uv.x, (v.position.x + 100) / 200, 1e-4f);
            EXPECT_NEAR(v.uv.y, (v.position.y + 20) / 40, 1e-4f);
        }
    }
    // The setter limits the amount to 1, so values beyond a full image are accepted and cut.
    bar.FillAmount(3);
    EXPECT_EQ(bar.FillAmount(), 1.0f);
}

TEST_F(UiLayoutTest, ADrawListRebuildsOnlyWhatChangedAndAppliesGroupAlpha) {
    Canvas& canvas = MakeCanvas();
    Image& a = MakeImage(canvas.Host(), {50, 50}, {20, 20}, Color::red);
    Image& b = MakeImage(canvas.Host(), {100, 50}, {20, 20}, Color::blue);
    UiDrawList list;
    Ui().BuildDrawList(list);
    // The count belongs to the latest BuildDrawList alone, which is why it can drop back to 0
    // below.
    EXPECT_EQ(Ui().MeshesRebuilt(), 2);
    ASSERT_EQ(list.commands.size(), 1u) << "same texture, no clip: one batch";
    // Each image is a quad of 4 vertices and 6 indices, written in sibling order: a has vertices 0
    // to 3 and b has 4 to 7.
    EXPECT_EQ(list.indices.size(), 12u);
    EXPECT_EQ(list.vertices[0].position, (Vector2{40, 40})) << "screen pixels";

    Ui().BuildDrawList(list);
    EXPECT_EQ(Ui().MeshesRebuilt(), 0);
    b.HostRect()->anchoredPosition = {200, 50};  // moving costs no rebuild
    Ui().BuildDrawList(list);
    EXPECT_EQ(Ui().MeshesRebuilt(), 0);
    // The list holds the new position, 200 - 10 = 190, although the mesh was reused, so positions
    // are applied when the list is built and not stored in the mesh.
    EXPECT_EQ(list.vertices[4].position, (Vector2{190, 40}));

    // The group sits on a alone, so b keeps its full alpha and is what remains once the group
    // turns transparent.
    UiGroup* group = a.Host().Add<UiGroup>();
    group->alpha = 0.5f;
    Ui().BuildDrawList(list);
    EXPECT_FLOAT_EQ(list.vertices[0].color.a, 0.5f);
    group->alpha = 0;
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.indices.size(), 6u) << "a transparent group is skipped";
    b.Host().SetActive(false);
    Ui().BuildDrawList(list);
    EXPECT_TRUE(list.indices.empty());
}

// The smallest corner of quad q (an image of type Simple is one quad).
Vector2 QuadMin(const UiDrawList& list, std::size_t q) {
    // The at() turns a missing quad into an exception, and so a failed test. Taking the minimum
    // over the four vertices spares the callers from knowing which corner comes first.
    Vector2 m = list.vertices.at(q * 4).position;
    for (std::size_t v = q * 4; v < q * 4 + 4; ++v) {
        m.x = std::min(m.x, list.vertices[v].position.x);
        m.y = std::min(m.y, list.vertices[v].position.y);
    }
    return m;
}

// Every pass after an unchanged one still notices what changed since: plain
// field writes (no setter), a rect computed by a query in between, and
// changes to the hierarchy's shape.
TEST_F(UiLayoutTest, APassAfterAnUnchangedOneNoticesDirectWritesAndNewShapes) {
    struct Scene {
        Canvas* canvas;
        Image* panel;  // 80..120 × 90..110
        Image* child;  // under the panel: 85..95 × 95..105
    };
    // A case makes one change after a pass that found nothing to do, then checks the next draw
    // list and the number of meshes that pass rebuilt.
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        std::function<void(const Scene&, const UiDrawList&, int rebuilt)> expect;
    };
    // Quads follow the hierarchy: the panel is quad 0, its child quad 1, and a further child quad
    // 2. The child is anchored to the panel's bottom-left corner, at (80, 90) before any change.
    const Case cases[] = {
            {"a rect's field",
             [](Scene& s) {
                 s.child->HostRect()->anchoredPosition = {20, 10};
             },
             [](const Scene&, const UiDrawList& l, int) {
                 // The child's centre is (80 + 20, 90 + 10) = (100, 100), and half its size of 10
                 // comes off.
                 EXPECT_EQ(QuadMin(l, 1), (Vector2{95, 95}));
             }},
            {"the parent rect's field",
             [](Scene& s) {
                 s.panel->HostRect()->anchoredPosition = {200, 100};
             },
             [](const Scene&, const UiDrawList& l, int) {
                 // The panel's corner moves to (180, 90), so the child, whose own fields are
                 // untouched, has its centre at (190, 100).
                 EXPECT_EQ(QuadMin(l, 1), (Vector2{185, 95}));
             }},
            {"the transform's scale",
             [](Scene& s) {
                 s.child->HostTransform().LocalScale({2, 2, 1});
             },
             [](const Scene&, const UiDrawList& l, int) {
                 // The child grows to 20×20 about its centre (90, 100), so its lower corner moves
                 // out by 5 on each axis.
                 EXPECT_EQ(QuadMin(l, 1), (Vector2{80, 90}));
             }},
            {"a write, a query, and the old value written back",
             [](Scene& s) {
                 UiRect& r = *s.child->HostRect();
                 r.anchoredPosition = {50, 50};
                 // This query stores the rect of the temporary position, 80 + 50 - 5 = 125. After
                 // the old value is written back, a check of the field against the last pass would
                 // see no difference and could keep the rect from this query.
                 EXPECT_EQ(r.ScreenRect().x, 125.0f);
                 r.anchoredPosition = {10, 10};
             },
             [](const Scene&, const UiDrawList& l, int) {
                 EXPECT_EQ(QuadMin(l, 1), (Vector2{85, 95}));
             }},
            {"a graphic's colour", [](Scene& s) { s.child->color = Color::red; },
             [](const Scene&, const UiDrawList& l, int rebuilt) {
                 // Exactly one rebuild means the child's mesh was refreshed while the panel's was
                 // reused.
                 EXPECT_EQ(rebuilt, 1);
                 EXPECT_EQ(l.vertices.at(4).color, Color::red);
             }},
            {"an image's fill", [](Scene& s) { s.child->fillAmount = 0.5f; },
             [](const Scene&, const UiDrawList&, int rebuilt) { EXPECT_EQ(rebuilt, 1); }},
            {"deactivating an object", [](Scene& s) { s.child->Host().SetActive(false); },
             [](const Scene&, const UiDrawList& l, int) { EXPECT_EQ(l.vertices.size(), 4u); }},
            {"disabling a graphic", [](Scene& s) { s.child->Enabled(false); },
             [](const Scene&, const UiDrawList& l, int) { EXPECT_EQ(l.vertices.size(), 4u); }},
            {"a new child",
             [this](Scene& s) {
                 MakeImage(s.panel->Host(), {30, 10}, {10, 10});
             },
             [](const Scene&, const UiDrawList& l, int) {
                 // The new child's centre is (80 + 30, 90 + 10), so its corner is (105, 95).
                 EXPECT_EQ(QuadMin(l, 2), (Vector2{105, 95}));
             }},
            {"moving to another parent",
             [](Scene& s) { s.child->HostTransform().SetParent(&s.canvas->HostTransform(), false); },
             [](const Scene&, const UiDrawList& l, int) {
                 // The anchored position (10, 10) is kept but now counts from the canvas corner,
                 // so the image starts at 10 - 5 = 5.
                 EXPECT_EQ(QuadMin(l, 1), (Vector2{5, 5}));
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.canvas = &MakeCanvas();
        s.panel = &MakeImage(s.canvas->Host(), {100, 100}, {40, 20});
        s.child = &MakeImage(s.panel->Host(), {10, 10}, {10, 10});
        UiDrawList list;
        Ui().BuildDrawList(list);
        // Fixes the starting point; if this fails, the expectations of the case mean nothing.
        ASSERT_EQ(QuadMin(list, 1), (Vector2{85, 95}));
        std::uint64_t computed = UiLayout::RectsComputed();
        Ui().BuildDrawList(list);
        EXPECT_EQ(UiLayout::RectsComputed(), computed) << "the pass before the change computes nothing";
        EXPECT_EQ(Ui().MeshesRebuilt(), 0);
        c.change(s);
        Ui().BuildDrawList(list);
        c.expect(s, list, Ui().MeshesRebuilt());
        // The next case makes its own canvas. If this one stayed active, its quads would be in
        // that list too and the quad indices would no longer fit.
        s.canvas->Host().SetActive(false);
    }
}

// A graphic that adds a child with an image while its mesh is built, for
// its first `reshapes` builds (it asks to be built again until then).
class Reshaper : public Graphic {
    TOLM_CLASS(Reshaper, Graphic)
public:
    // Raising it after the builds are used up makes the graphic ask for builds again, since it is
    // compared with the running count in m_done.
    int reshapes = 1;
    void Populate(UiMesh& mesh) const override {
        mesh.AddQuad(HostRect()->LocalRect(), {0, 0, 1, 1}, color);
        // The graphic's own quad is already in the mesh at this point, so it is drawn whether or
        // not a child is added.
        if (m_done >= reshapes) return;
        ++m_done;
        // Adding a child here changes the hierarchy while the pass is still walking it, which is
        // the situation under test.
        engine::World::Current().CreateObject("Late", &Host()).Add<Image>();
    }

protected:
    // Reports changed inputs until the count is reached, so Populate runs again even though no
    // field was written.
    bool InputsChanged() override { return m_done < reshapes; }

private:
    // Mutable because Populate is const yet has to count its builds.
    mutable int m_done = 0;
};
TOLM_REFLECT(Reshaper, "ui_test.Reshaper") {}

TEST_F(UiLayoutTest, AGraphicThatReshapesTheHierarchyWhileDrawnIsDrawnOnTheNewShape) {
    Canvas& canvas = MakeCanvas();
    Reshaper* once = MakeRect(canvas.Host(), {100, 100}, {20, 20}).Host().Add<Reshaper>();
    UiDrawList list;
    {
        // The inner scope ends this capture before the second one starts, so each counts only its
        // own build.
        LogCapture log;
        Ui().BuildDrawList(list);
        EXPECT_EQ(log.CountOf(LogKind::Error), 0);
    }
    // Four vertices for the graphic and four for the image. The single reshape is used up in the
    // first walk, so a further walk finds a stable shape.
    EXPECT_EQ(list.vertices.size(), 8u) << "the graphic and the image it added, this frame";

    once->reshapes = 1000;  // reshapes on every walk: the canvas sits the frame out, and says so
    LogCapture log;
    Ui().BuildDrawList(list);
    // One message for the whole build, however many walks were tried before giving up.
    EXPECT_EQ(log.CountOf(LogKind::Error, "changed shape"), 1);
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(UiLayoutTest, AClipCutsWhatIsBelowItToItsRectButNotItself) {
    Canvas& canvas = MakeCanvas();
    Image& view = MakeImage(canvas.Host(), {100, 100}, {100, 50}, Color::gray);  // 50..150, 75..125
    view.Host().Add<UiClip>();
    // Its centre is (50 + 50, 75 + 25) = (100, 100), so it covers -50..250 across and sticks out
    // 100 on both sides of the view.
    MakeImage(view.Host(), {50, 25}, {300, 20}, Color::red);  // spills out of the view
    UiDrawList list;
    Ui().BuildDrawList(list);
    // Both images could share a batch, but only the second is clipped, and a command carries a
    // single clip state.
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_FALSE(list.commands[0].clip);
    EXPECT_TRUE(list.commands[1].clip);
    EXPECT_EQ(list.commands[1].clipRect, (Rect{50, 75, 100, 50}));
}

TEST_F(UiLayoutTest, AWorldSpaceCanvasSitsWhereItsObjectIsOnTheScreen) {
    SceneObject& eye = Make("Camera");
    eye.GetTransform().Position({0, 0, -10});
    Camera* camera = eye.Add<Camera>();
    camera->orthographic = true;
    // The view is 9.6 units high, and 960 / 9.6 gives the 100 pixels. World (1, 2) is therefore at
    // 270 + 100 = 370 and 480 + 200 = 680.
    camera->orthographicHalfHeight = 4.8f;  // 100 pixels a world unit on 540×960
    Canvas& canvas = MakeCanvas();
    canvas.renderMode = CanvasRenderMode::WorldSpace;
    canvas.HostTransform().Position({1, 2, 0});
    canvas.HostTransform().LocalScale({0.01f, 0.01f, 1});  // a canvas unit is a pixel again
    canvas.HostRect().sizeDelta = {200, 100};
    UiRect& marker = MakeRect(canvas.Host(), {10, 0}, {20, 20}, {0.5f, 0.5f});
    Vector3 centre = camera->WorldToScreen({1, 2, 0});
    EXPECT_NEAR(centre.x, 370, 1e-2f);
    Vector2 at = marker.ScreenPosition();
    EXPECT_NEAR(at.x, centre.x + 10, 1e-2f);
    // The marker is anchored to the canvas's middle, so only its 10 units to the right separate it
    // from the canvas's own position.
    EXPECT_NEAR(at.y, centre.y, 1e-2f);
    EXPECT_NEAR(marker.ScreenRect().width, 20, 1e-2f);
    canvas.HostTransform().Position({0, 0, 0});  // moving the canvas moves what is on it
    // The origin projects to the middle of the screen, x = 270, plus the marker's 10.
    EXPECT_NEAR(marker.ScreenPosition().x, 280, 1e-2f);
}

}  // namespace
}  // namespace ui_test
