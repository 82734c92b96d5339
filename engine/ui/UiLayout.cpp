// The layout pass and UiRect's geometry. Sections: affine maps · rect
// properties · computing one rect · the pass · queries.

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// Works out each UiRect's local rect and its map to screen pixels, from the canvas down. A canvas
// pass validates the root and then walks the subtree, while a query first climbs to the topmost
// rect and validates the chain on the way back. Both end in ComputeRoot or ComputeChild, which
// return early when the inputs and the parent's stamp match the cached ones. New results take a
// fresh number from one shared counter, which is how children notice a changed parent. A parent
// must therefore be current before its children are computed.
TOLM_REFLECT_ENUM(Axis, "Axis") { e.Value("Horizontal", Axis::Horizontal).Value("Vertical", Axis::Vertical); }

TOLM_REFLECT(UiRect, "UiRect") {
    t.Field<&UiRect::anchorMin>("anchorMin");
    t.Field<&UiRect::anchorMax>("anchorMax");
    t.Field<&UiRect::anchoredPosition>("anchoredPosition");
    t.Field<&UiRect::sizeDelta>("sizeDelta");
    t.Field<&UiRect::pivot>("pivot");
}

namespace {
// NextStamp increments first, so the first stamp handed out is 2 and 0 stays free to mean "never
// computed".
std::uint64_t s_stamp = 1;
// Counts stored computations, not staleness checks that ended early.
std::uint64_t s_computed = 0;
std::uint64_t NextStamp() { return ++s_stamp; }
bool Same(const UiAffine& a, const UiAffine& b) {
    return a.m00 == b.m00 && a.m01 == b.m01 && a.m10 == b.m10 && a.m11 == b.m11 && a.tx == b.tx && a.ty == b.ty;
}
}  // namespace

// --- affine maps ---------------------------------------------------------------------------

UiAffine UiAffine::Then(const UiAffine& o) const {
    // The product o × this, so this map applies first. With this scaling by 2 and o shifting by 5,
    // the point 1 goes to 7.
    UiAffine r;
    r.m00 = o.m00 * m00 + o.m01 * m10;
    r.m01 = o.m00 * m01 + o.m01 * m11;
    r.m10 = o.m10 * m00 + o.m11 * m10;
    r.m11 = o.m10 * m01 + o.m11 * m11;
    r.tx = o.m00 * tx + o.m01 * ty + o.tx;
    r.ty = o.m10 * tx + o.m11 * ty + o.ty;
    return r;
}

bool UiAffine::Inverse(UiAffine& out) const {
    float det = m00 * m11 - m01 * m10;
    // The limit is absolute: a uniform scale of about 1e-6 already has a determinant near 1e-12
    // and counts as singular.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) {
        out = UiAffine{};
        return false;
    }
    // `out` must be a different object from this one, because the lines below still read the
    // source fields after writing to `out`.
    float inv = 1.0f / det;
    out.m00 = m11 * inv;
    out.m01 = -m01 * inv;
    out.m10 = -m10 * inv;
    out.m11 = m00 * inv;
    // Undoes the translation by sending it through the linear part just inverted, so m00 to m11 of
    // `out` must be filled in first.
    out.tx = -(out.m00 * tx + out.m01 * ty);
    out.ty = -(out.m10 * tx + out.m11 * ty);
    return true;
}

// --- rect properties -----------------------------------------------------------------------

void UiRect::AnchorMin(Vector2 v) {
    anchorMin = v;
    MarkLayoutDirty();
}
void UiRect::AnchorMax(Vector2 v) {
    anchorMax = v;
    MarkLayoutDirty();
}
void UiRect::AnchoredPosition(Vector2 v) {
    anchoredPosition = v;
    MarkLayoutDirty();
}
void UiRect::SizeDelta(Vector2 v) {
    sizeDelta = v;
    MarkLayoutDirty();
}
void UiRect::Pivot(Vector2 v) {
    pivot = v;
    MarkLayoutDirty();
}
void UiRect::MarkLayoutDirty() { m_dirty = true; }

Vector2 UiRect::OffsetMin() const {
    // With position 10, size 100 and pivot 0.5 the lower offset is 10 - 50 = -40, and OffsetMax
    // gives 60.
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}
Vector2 UiRect::OffsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}
void UiRect::OffsetMin(Vector2 v) {
    // Read the opposite corner before sizeDelta changes, since it is derived from it. Moving the
    // lower offset from -40 to 0 with the upper at 60 gives size 60 and position 30, which keeps
    // the upper at 60.
    Vector2 max = OffsetMax();
    sizeDelta = {max.x - v.x, max.y - v.y};
    anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
    MarkLayoutDirty();
}
void UiRect::OffsetMax(Vector2 v) {
    Vector2 min = OffsetMin();
    sizeDelta = {v.x - min.x, v.y - min.y};
    anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
    MarkLayoutDirty();
}

void UiRect::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // Without a parent rect the anchor span counts as 0 and sizeDelta becomes the size itself.
    // With a parent 400 wide, anchors at 0.25 and 0.75 and a wanted width of 300, sizeDelta.x
    // becomes 300 - 200 = 100. LocalRect brings the parent up to date first.
    float parentSize = 0;
    if (UiRect* parent = ParentRect()) {
        Rect p = parent->LocalRect();
        parentSize = axis == Axis::Horizontal ? p.width : p.height;
    }
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parentSize;
    else
        sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parentSize;
    MarkLayoutDirty();
}

UiRect::Inputs UiRect::CurrentInputs() const { return InputsWith(HostTransform()); }

UiRect::Inputs UiRect::InputsWith(const Transform& t) const {
    // Only what affects the result is copied, so moving the transform or changing its z scale does
    // not make a rect stale.
    Inputs in{anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot};
    Vector3 s = t.LocalScale();
    Quaternion q = t.LocalRotation();
    in.scale = {s.x, s.y};
    in.rotZ = q.z;
    in.rotW = q.w;
    return in;
}

UiRect* UiRect::ParentRect() const {
    for (SceneObject* o = Host().Parent(); o; o = o->Parent())
        if (UiRect* r = UiRectOf(*o)) return r;
    return nullptr;
}

Canvas* UiRect::GetCanvas() const {
    const UiRect* top = this;
    while (UiRect* p = top->ParentRect()) top = p;
    return top->Host().Get<Canvas>();
}

int UiRect::SiblingIndex() const { return HostTransform().SiblingIndex(); }
void UiRect::SiblingIndex(int index) { HostTransform().SiblingIndex(index); }

std::uint64_t UiRect::LocalStamp() const {
    // Lays out first, so a field written just before the call is already reflected in the stamp.
    UiLayout::Rebuild(const_cast<UiRect&>(*this));
    return m_localStamp;
}

// --- the canvas's mapping ------------------------------------------------------------------

void Canvas::Refresh() {
    // Recomputes the mapping on each call but takes a new screen stamp only when the mapping or
    // the size differs, so an unchanged canvas leaves its rects cached.
    UiRect& root = HostRect();
    UiAffine map;
    Vector2 units;
    Vector2 p = root.pivot;
    if (renderMode == CanvasRenderMode::ScreenOverlay) {
        float s = ScaleFactor();
        float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
        // On a 1920 by 1080 screen with factor 2, the root is 960 by 540 units. With a centred
        // pivot tx is 960, so the left edge at -480 units lands on pixel 0.
        units = {w / s, h / s};
        map.m00 = map.m11 = s;
        map.tx = p.x * w;
        map.ty = p.y * h;
    } else {
        units = root.sizeDelta;
        const Transform& t = HostTransform();
        Camera* camera = Camera::Main();
        // The images of the origin and of the two unit points give the map: their differences from
        // the origin are its columns. Without a main camera the world x and y are used directly.
        Vector3 o = t.TransformPoint(Vector3::zero), ex = t.TransformPoint({1, 0, 0}), ey = t.TransformPoint({0, 1, 0});
        if (camera) {
            o = camera->WorldToScreen(o);
            ex = camera->WorldToScreen(ex);
            ey = camera->WorldToScreen(ey);
        }
        // The plane's map at its origin: exact for orthographic cameras, a
        // close tangent for perspective ones at the sizes world canvases have.
        map.m00 = ex.x - o.x;
        map.m10 = ex.y - o.y;
        map.m01 = ey.x - o.x;
        map.m11 = ey.y - o.y;
        map.tx = o.x;
        map.ty = o.y;
    }
    if (!Same(map, m_map) || !(units == m_units)) {
        m_map = map;
        m_units = units;
        m_screenStamp = NextStamp();
    }
}

// --- computing one rect --------------------------------------------------------------------

class UiLayoutAccess {
public:
    static bool Stale(const UiRect& r, const UiRect::Inputs& in, std::uint64_t parentStamp) {
        return r.m_dirty || r.m_parentStamp != parentStamp || !(in == r.m_inputs);
    }
    static void Store(UiRect& r, const UiRect::Inputs& in, std::uint64_t parentStamp, const Rect& local,
                      const UiAffine& toScreen) {
        ++s_computed;
        r.m_inputs = in;
        r.m_parentStamp = parentStamp;
        r.m_dirty = false;
        // Compare with the old results before they are overwritten below. The test for stamp 0
        // gives a first computation a stamp even when its result equals the defaults.
        bool localChanged = !(local == r.m_local) || r.m_localStamp == 0;
        if (localChanged) r.m_localStamp = NextStamp();
        // A changed local rect also advances the general stamp, because children are placed from
        // the parent's rect as well as its map.
        if (localChanged || !Same(toScreen, r.m_toScreen) || r.m_stamp == 0) r.m_stamp = NextStamp();
        r.m_local = local;
        r.m_toScreen = toScreen;
    }
    static std::uint64_t StampOf(const UiRect& r) { return r.m_stamp; }
    static const Rect& LocalOf(const UiRect& r) { return r.m_local; }
    static const UiAffine& MapOf(const UiRect& r) { return r.m_toScreen; }
};

namespace {

// A root rect: the canvas's rect, or a rect on no canvas (its own size,
// about the origin).
void ComputeRoot(UiRect& r) {
    // Scale and rotation stay at their defaults here. A world-space canvas's transform reaches the
    // root through the canvas's map and screen stamp instead.
    UiRect::Inputs in = UiRect::Inputs{};
    Canvas* canvas = r.Host().Get<Canvas>();
    in.anchorMin = r.anchorMin;
    in.anchorMax = r.anchorMax;
    in.anchoredPosition = r.anchoredPosition;
    in.sizeDelta = r.sizeDelta;
    in.pivot = r.pivot;
    std::uint64_t stamp = 0;
    if (canvas) {
        // Must come before the stamp is read, or a resized screen would go unnoticed until a later
        // layout.
        canvas->Refresh();
        stamp = canvas->ScreenStamp();
    }
    if (!UiLayoutAccess::Stale(r, in, stamp)) return;
    Vector2 size = canvas ? canvas->RootUnits() : r.sizeDelta;
    size = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
    Rect local{-r.pivot.x * size.x, -r.pivot.y * size.y, size.x, size.y};
    UiLayoutAccess::Store(r, in, stamp, local, canvas ? canvas->RootMap() : UiAffine{});
}

void ComputeChild(UiRect& r, const UiRect& parent, const Transform& transform) {
    // The parent has to be up to date already, since its stamp, rect and map are read from the
    // cache.
    UiRect::Inputs in = r.InputsWith(transform);
    std::uint64_t stamp = UiLayoutAccess::StampOf(parent);
    if (!UiLayoutAccess::Stale(r, in, stamp)) return;
    const Rect& p = UiLayoutAccess::LocalOf(parent);
    Vector2 amin{p.x + in.anchorMin.x * p.width, p.y + in.anchorMin.y * p.height};
    Vector2 amax{p.x + in.anchorMax.x * p.width, p.y + in.anchorMax.y * p.height};
    // Anchors at 0 and 1 in a parent 400 wide with sizeDelta -20 give a width of 380. A negative
    // result is clamped to 0 on the next line.
    Vector2 size{amax.x - amin.x + in.sizeDelta.x, amax.y - amin.y + in.sizeDelta.y};
    size = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
    // The pivot's place in the parent's coordinates, taken on the anchor span before sizeDelta is
    // added. For a parent running from -200 to 200, centred anchors and position 10 put it at x =
    // 10.
    Vector2 at{amin.x + (amax.x - amin.x) * in.pivot.x + in.anchoredPosition.x,
               amin.y + (amax.y - amin.y) * in.pivot.y + in.anchoredPosition.y};
    Rect local{-in.pivot.x * size.x, -in.pivot.y * size.y, size.x, size.y};
    // Rotation about z from the quaternion's z and w, without trigonometry.
    float n = in.rotZ * in.rotZ + in.rotW * in.rotW;
    float c = 1, s = 0;
    // Double-angle formulas: z and w are the half angle's sine and cosine, and dividing by n
    // normalises them once x and y are dropped. For 90 degrees both are about 0.707, giving c = 0
    // and s = 1. When n is near 0 there is no usable z rotation and the identity stays.
    if (n > 1e-12f) {
        c = (in.rotW * in.rotW - in.rotZ * in.rotZ) / n;
        s = 2 * in.rotW * in.rotZ / n;
    }
    UiAffine toParent;
    // Scales, then rotates, then moves to the pivot's place. The pivot is the local origin, so
    // scale and rotation leave it fixed.
    toParent.m00 = c * in.scale.x;
    toParent.m01 = -s * in.scale.y;
    toParent.m10 = s * in.scale.x;
    toParent.m11 = c * in.scale.y;
    toParent.tx = at.x;
    toParent.ty = at.y;
    UiLayoutAccess::Store(r, in, stamp, local, toParent.Then(UiLayoutAccess::MapOf(parent)));
}

void ArrangeIfGrid(SceneObject& o) {
    for (Component* c : o.Components())
        if ((UiKindOf(*c) & kUiGrid) && c->Enabled()) static_cast<GridLayout*>(c)->Arrange();
}

// Lays out everything below `o` (whose nearest rect, itself included, is
// `rect`), depth first, skipping inactive objects.
void Walk(SceneObject& o, UiRect& rect) {
    bool grid = false;
    for (Component* c : o.Components())
        if ((UiKindOf(*c) & kUiGrid) && c->Enabled()) grid = true;
    // Arranges before the loop below, so anything the grid changes in its children is picked up in
    // this same pass.
    if (grid) ArrangeIfGrid(o);
    for (Transform* child : o.GetTransform().Children()) {
        SceneObject& c = child->Host();
        // The whole inactive subtree is skipped and keeps its old cached results; a direct query
        // still brings them up to date.
        if (!c.ActiveSelf()) continue;
        UiRect* r = UiRectOf(c);
        if (r) ComputeChild(*r, rect, c.GetTransform());
        // An object without a rect passes on the nearest rect above it, so its children are placed
        // against that one.
        Walk(c, r ? *r : rect);
    }
}

// Brings r and the chain above it up to date.
void Validate(UiRect& r) {
    UiRect* parent = r.ParentRect();
    if (!parent) {
        ComputeRoot(r);
        return;
    }
    // Recurses to the top first, so each rect is computed against a parent that is already
    // current.
    Validate(*parent);
    SceneObject* above = r.Host().Parent();
    // Only a grid on the object directly above is run here, and only when that object holds the
    // parent rect.
    if (above == &parent->Host()) ArrangeIfGrid(*above);
    ComputeChild(r, *parent, r.HostTransform());
}

}  // namespace

// --- the pass ------------------------------------------------------------------------------

void UiLayout::Rebuild(UiRect& rect) { Validate(rect); }

void UiLayout::Run(Canvas& canvas) {
    UiRect& root = canvas.HostRect();
    Validate(root);
    Walk(canvas.Host(), root);
}

std::uint64_t UiLayout::RectsComputed() { return s_computed; }

void UiLayout::Compute(UiRect& rect, const UiRect* parent) {
    // Does not climb the chain: the caller must pass a parent that has just been laid out, or
    // nullptr for a topmost rect.
    if (parent)
        ComputeChild(rect, *parent, rect.HostTransform());
    else
        ComputeRoot(rect);
}

void UiLayout::Compute(UiRect& rect, const UiRect* parent, const Transform& transform) {
    if (parent)
        ComputeChild(rect, *parent, transform);
    else
        ComputeRoot(rect);
}

void Canvas::ForceUpdateCanvases() {
    World* world = World::CurrentOrNull();
    if (UiSystem* ui = world ? UiSystem::Find(*world) : nullptr) ui->Layout();
}

// --- queries -------------------------------------------------------------------------------

Rect UiRect::LocalRect() const {
    UiLayout::Rebuild(const_cast<UiRect&>(*this));
    return m_local;
}

UiAffine UiRect::ToScreen() const {
    UiLayout::Rebuild(const_cast<UiRect&>(*this));
    return m_toScreen;
}

Rect UiAffine::Bounds(const Rect& r) const {
    // All four corners are needed because rotation can make any of them the extreme one. A 2 by 2
    // square turned 45 degrees gets a box about 2.83 wide.
    Vector2 c[4] = {Apply({r.xMin(), r.yMin()}), Apply({r.xMax(), r.yMin()}), Apply({r.xMax(), r.yMax()}),
                    Apply({r.xMin(), r.yMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

Rect UiRect::ScreenRect() const {
    // ToScreen runs the layout, so it has to come before m_local is read.
    UiAffine m = ToScreen();
    return m.Bounds(m_local);
}

Vector2 UiRect::ScreenPosition() const { return ToScreen().Apply({0, 0}); }

bool UiRect::ScreenToLocal(Vector2 screenPoint, Vector2& local) const {
    UiAffine inv;
    // On failure `local` is left untouched.
    if (!ToScreen().Inverse(inv)) return false;
    local = inv.Apply(screenPoint);
    return true;
}

bool UiRect::Contains(Vector2 screenPoint) const {
    Vector2 local;
    // Tests in the rect's own space, so a rotated rect is hit exactly and not by its bounding box.
    // ScreenToLocal must run first, as it also refreshes m_local.
    return ScreenToLocal(screenPoint, local) && m_local.Contains(local);
}

}  // namespace engine
