#pragma once
// UiRect: the rectangle of a UI element, placed relative to its parent's
// rect (the nearest ancestor with a UiRect; the canvas at the top).
//
// Units are canvas units: an overlay canvas is the screen divided by its
// scale factor (Canvas.h), a world-space canvas is in the canvas object's
// local units. The anchors are fractions of the parent rect (0,0 its bottom
// left, 1,1 its top right); with both anchors at one point the rect is
// `sizeDelta` big and its pivot sits `anchoredPosition` from that point;
// with anchors apart the rect stretches, `sizeDelta` then being how much
// bigger than the anchor span it is. The pivot is a fraction of the rect
// itself (0.5,0.5 its centre) about which it is placed and scaled.
//
// The object's Transform adds its local scale (x, y) and rotation about z,
// about the pivot, for effects (punches, spins); its position is not used.
//
// Layout is cached: each rect keeps the inputs it was computed from and is
// computed again only when one of them changed (its fields, its parent's
// rect, its transform's scale or rotation, the screen size, the canvas
// scaling). Queries check the chain of rects above them first (cost: the
// depth), so they are current even right after a public field was written;
// drawing and the UI event system walk each canvas the same way before
// they use it. MarkLayoutDirty forces a
// computation where the inputs cannot tell (nothing in this toolkit needs it).

#include <cstdint>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace engine {

class Canvas;

enum class Axis : std::uint8_t { Horizontal, Vertical };
TOLM_ENUM(Axis)

// A 2D affine map: p' = (m00 x + m01 y + tx, m10 x + m11 y + ty).
struct UiAffine {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
    UiAffine Then(const UiAffine& outer) const;  // outer ∘ this
    // The inverse; identity-like (and false) when singular.
    bool Inverse(UiAffine& out) const;
    // The axis-aligned box around the four corners of r mapped through this.
    Rect Bounds(const Rect& r) const;
};

class UiRect : public Component {
    TOLM_CLASS(UiRect, Component)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // --- properties (the setters make the next query lay out again) ---
    void AnchorMin(Vector2 v);
    void AnchorMax(Vector2 v);
    void AnchoredPosition(Vector2 v);
    void SizeDelta(Vector2 v);
    void Pivot(Vector2 v);
    Vector2 AnchoredPosition() const { return anchoredPosition; }
    Vector2 SizeDelta() const { return sizeDelta; }
    // The bottom-left corner's offset from the bottom-left anchor, and the
    // top-right corner's from the top-right anchor (canvas units). Setting
    // one keeps the other corner where it is.
    Vector2 OffsetMin() const;
    void OffsetMin(Vector2 v);
    Vector2 OffsetMax() const;
    void OffsetMax(Vector2 v);
    // Sets the size along one axis, keeping the anchors and the pivot's place
    // (sizeDelta becomes size minus the anchor span).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Says that something the layout reads changed (what the setters do).
    void MarkLayoutDirty();

    // --- results (always current: the chain above is checked first) ---
    // Relative to the pivot, canvas units, before the transform's scale.
    Rect LocalRect() const;
    // For overlay canvases: the bounding box in
    // screen pixels (origin bottom-left) after scaling and the transforms.
    Rect ScreenRect() const;
    // The pivot in screen pixels (a world-space canvas: projected by the main
    // camera).
    Vector2 ScreenPosition() const;
    // Whether a screen point is inside the rect (transforms included).
    bool Contains(Vector2 screenPoint) const;
    // The rect's canvas-units-relative-to-pivot → screen-pixels map.
    UiAffine ToScreen() const;
    // The screen point in canvas units relative to the pivot; false when the
    // rect cannot be inverted (zero scale).
    bool ScreenToLocal(Vector2 screenPoint, Vector2& local) const;

    // The canvas this rect is drawn on: the Canvas on the topmost rect of
    // its chain (nested canvases are plain rects), or nullptr.
    Canvas* GetCanvas() const;
    // The nearest ancestor's rect (not its own), or nullptr.
    UiRect* ParentRect() const;

    // Sibling order is the object's child index (Transform::SiblingIndex):
    // later siblings draw on top and are hit first.
    int SiblingIndex() const;
    void SiblingIndex(int index);

    void AfterFieldsWritten() override { MarkLayoutDirty(); }
    // Changes whenever the local rect does (graphics rebuild on it).
    std::uint64_t LocalStamp() const;
    // The results as of the last layout, without checking the chain: for the
    // UI system's walks right after a layout pass.
    const Rect& CachedLocalRect() const { return m_local; }
    const UiAffine& CachedToScreen() const { return m_toScreen; }
    std::uint64_t CachedLocalStamp() const { return m_localStamp; }

    // What the layout computes a rect from.
    struct Inputs {
        Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
        Vector2 scale{1, 1};
        float rotZ = 0, rotW = 1;  // the transform's rotation about z, as a quaternion's z and w
        bool operator==(const Inputs&) const = default;
    };
    Inputs CurrentInputs() const;
    // The same, reading scale and rotation from `transform` (the rect's own,
    // when the caller already has it at hand).
    Inputs InputsWith(const Transform& transform) const;
    // Changes whenever the results (local rect or screen map) do.
    std::uint64_t Stamp() const { return m_stamp; }

    // What a cached walk (UiSystem) remembers of a rect right after laying
    // it out, so that the next walk can tell "nothing changed" from the
    // fields alone, without reading the rest of the cache.
    struct Seen {
        Inputs inputs;
        std::uint64_t stamp = 0;        // Stamp() then
        std::uint64_t parentStamp = 0;  // the parent's Stamp() then
    };
    // Whether the results are still what `seen` recorded given the parent's
    // current Stamp(): the fields and the transform's scale and rotation are
    // as they were, nothing marked the rect dirty and nothing computed it
    // since (results are a function of those, so they are current). Inline;
    // reads the fields, two words after them and the transform's pose.
    // The values are compared bit for bit, without branches: equal bits give
    // equal results, and a -0 for a 0 merely costs a computation.
    bool Unchanged(const Seen& seen, const Transform& transform, std::uint64_t parentStamp) const {
        const Inputs& in = seen.inputs;
        Vector3 s = transform.LocalScale();
        Quaternion q = transform.LocalRotation();
        std::uint64_t diff = (Bits(anchorMin) ^ Bits(in.anchorMin)) | (Bits(anchorMax) ^ Bits(in.anchorMax)) |
                             (Bits(anchoredPosition) ^ Bits(in.anchoredPosition)) |
                             (Bits(sizeDelta) ^ Bits(in.sizeDelta)) | (Bits(pivot) ^ Bits(in.pivot)) |
                             (Bits(s.x, s.y) ^ Bits(in.scale)) | (Bits(q.z, q.w) ^ Bits(in.rotZ, in.rotW)) |
                             (m_stamp ^ seen.stamp) | (parentStamp ^ seen.parentStamp);
        return diff == 0 && !m_dirty;
    }
    // Records the current state in `seen`, for a rect just laid out against
    // a parent whose Stamp() is parentStamp.
    void Remember(Seen& seen, const Transform& transform, std::uint64_t parentStamp) const {
        seen.inputs = InputsWith(transform);
        seen.stamp = m_stamp;
        seen.parentStamp = parentStamp;
    }

private:
    friend class UiLayoutAccess;

    static std::uint64_t Bits(float a, float b) {
        std::uint32_t x, y;
        std::memcpy(&x, &a, 4);
        std::memcpy(&y, &b, 4);
        return (std::uint64_t(y) << 32) | x;
    }
    static std::uint64_t Bits(Vector2 v) { return Bits(v.x, v.y); }

    // Layout results (the cache). The words a walk reads every frame come
    // first, next to the fields.
    bool m_dirty = true;
    std::uint64_t m_stamp = 0;        // changes whenever m_local or m_toScreen does
    std::uint64_t m_localStamp = 0;   // changes whenever m_local does
    std::uint64_t m_parentStamp = 0;  // the parent's m_stamp (or the canvas's screen stamp at a root)
    Inputs m_inputs;
    Rect m_local;         // relative to the pivot
    UiAffine m_toScreen;  // pivot-relative canvas units → screen pixels
};

}  // namespace engine
