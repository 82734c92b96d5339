/*
 * Scrolls by changing the content's anchored position. Distances are measured between screen rects
 * in pixels and divided by the parent's scale when written. The setter, ScrollBy, drags and
 * LateFrame share one sequence: note the position, move, clamp, refresh m_following, then raise
 * the event if the position differs. m_following carries over to the next LateFrame whether the
 * view was at the bottom before the content grew, which can't be told from the rects afterwards.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiClip.h"
#include "engine/ui/UiSystem.h"

namespace engine {

TOLM_REFLECT(ScrollView, "ScrollView") {
    t.Field<&ScrollView::content>("content");
    t.Field<&ScrollView::viewport>("viewport");
    t.Field<&ScrollView::horizontal>("horizontal");
    t.Field<&ScrollView::vertical>("vertical");
    t.Field<&ScrollView::wheelStep>("wheelStep");
    t.Field<&ScrollView::fitContentHeight>("fitContentHeight");
    t.Field<&ScrollView::bottomPadding>("bottomPadding");
    t.Field<&ScrollView::followEnd>("followEnd");
    t.Method("ScrollToTop", &ScrollView::ScrollToTop);
    t.Method("ScrollToBottom", &ScrollView::ScrollToBottom);
}

namespace {
// Content 0.4 pixels taller than the viewport reads as fitting, which also spares ScrollPosition a
// division by a tiny overhang.
constexpr float kSlack = 0.5f;  // pixels: closer than this counts as there
}

UiRect* ScrollView::Viewport() const {
    if (UiRect* v = viewport.Get()) return v;
    return Host().Get<UiRect>();
}

void ScrollView::OnCreate() {
    if (UiRect* v = Viewport(); v && !v->Host().Get<UiClip>()) v->Host().Add<UiClip>();
}

// Uses the parent's matrix because the anchored position is in the parent's units. The length of
// each column gives the scale even under rotation: scale 2 turned by 90 degrees has columns of
// length 2. A zero scale becomes 1 so that callers can divide by it.
Vector2 ScrollView::PixelsPerUnit() const {
    UiRect* c = content.Get();
    UiRect* parent = c ? c->ParentRect() : nullptr;
    if (!parent) return {1, 1};
    const UiAffine& m = parent->ToScreen();
    float sx = std::hypot(m.m00, m.m10), sy = std::hypot(m.m01, m.m11);
    return {sx > 0 ? sx : 1, sy > 0 ? sy : 1};
}

void ScrollView::Shift(Vector2 pixels) {
    UiRect* c = content.Get();
    if (!c || (pixels.x == 0 && pixels.y == 0)) return;
    Vector2 ppu = PixelsPerUnit();
    c->AnchoredPosition(c->anchoredPosition + Vector2(pixels.x / ppu.x, pixels.y / ppu.y));
}

Vector2 ScrollView::ClampOffset() const {
    UiRect* c = content.Get();
    UiRect* v = Viewport();
    if (!c || !v || c == v) return {};
    Rect view = v->ScreenRect(), box = c->ScreenRect();
    Vector2 d;
    if (vertical) {
        float top = box.y + box.height, viewTop = view.y + view.height;
        // Content that fits is aligned at the top. Taller content can leave a gap at one end only:
        // with a viewport from 0 to 100 and content 300 high at y 20, the gap is below and d.y is
        // -20.
        if (box.height <= view.height)
            d.y = viewTop - top;
        else if (top < viewTop)
            d.y = viewTop - top;
        else if (box.y > view.y)
            d.y = view.y - box.y;
    }
    // The same with the left edge as the resting place: content 50 wide at x 30, in a viewport 100
    // wide at x 0, moves by -30.
    if (horizontal) {
        float right = box.x + box.width, viewRight = view.x + view.width;
        if (box.width <= view.width)
            d.x = view.x - box.x;
        else if (box.x > view.x)
            d.x = view.x - box.x;
        else if (right < viewRight)
            d.x = viewRight - right;
    }
    return d;
}

void ScrollView::Clamp() { Shift(ClampOffset()); }

Vector2 ScrollView::ScrollPosition() const {
    UiRect* c = content.Get();
    UiRect* v = Viewport();
    if (!c || !v || c == v) return {0, 1};
    Rect view = v->ScreenRect(), box = c->ScreenRect();
    Vector2 p{0, 1};
    // With content 300 wide in a viewport of 100, the overhang is 200; content shifted 50 to the
    // left reads 50 / 200 = 0.25.
    if (float over = box.width - view.width; over > kSlack) p.x = std::clamp((view.x - box.x) / over, 0.0f, 1.0f);
    if (float over = box.height - view.height; over > kSlack) p.y = std::clamp((view.y - box.y) / over, 0.0f, 1.0f);
    return p;
}

void ScrollView::ScrollPosition(Vector2 position) {
    UiRect* c = content.Get();
    UiRect* v = Viewport();
    if (!c || !v || c == v) return;
    Vector2 before = ScrollPosition();
    Rect view = v->ScreenRect(), box = c->ScreenRect();
    Vector2 d;
    // A coordinate that is not finite leaves its axis where it is.
    if (horizontal && std::isfinite(position.x)) {
        float over = box.width - view.width;
        // The inverse of the getter: with an overhang of 200, position 0.25 puts the content's
        // left edge 50 pixels left of the viewport's.
        if (over > 0) d.x = (view.x - std::clamp(position.x, 0.0f, 1.0f) * over) - box.x;
    }
    if (vertical && std::isfinite(position.y)) {
        float over = box.height - view.height;
        if (over > 0) d.y = (view.y - std::clamp(position.y, 0.0f, 1.0f) * over) - box.y;
    }
    Shift(d);
    // Measures the rects again, so it has to follow the shift.
    Clamp();
    // Taken from where the view ended up: reaching the bottom turns following on, and leaving it
    // turns it off.
    m_following = AtBottom();
    Moved(before);
}

void ScrollView::ScrollToTop() { ScrollPosition({ScrollPosition().x, 1}); }
void ScrollView::ScrollToBottom() { ScrollPosition({ScrollPosition().x, 0}); }

bool ScrollView::AtBottom() const {
    UiRect* c = content.Get();
    UiRect* v = Viewport();
    if (!c || !v || c == v) return true;
    Rect view = v->ScreenRect(), box = c->ScreenRect();
    // With y up, the bottom is in view once the content's lower edge is no lower than the
    // viewport's, give or take the slack.
    return box.height <= view.height + kSlack || box.y >= view.y - kSlack;
}

Vector2 ScrollView::Overflow() const {
    UiRect* c = content.Get();
    UiRect* v = Viewport();
    if (!c || !v || c == v) return {};
    Rect view = v->ScreenRect(), box = c->ScreenRect();
    Vector2 ppu = PixelsPerUnit();
    return {std::max(0.0f, box.width - view.width) / ppu.x, std::max(0.0f, box.height - view.height) / ppu.y};
}

void ScrollView::ScrollBy(Vector2 pixels) {
    Vector2 before = ScrollPosition();
    if (!horizontal) pixels.x = 0;
    if (!vertical) pixels.y = 0;
    Shift(pixels);
    Clamp();
    m_following = AtBottom();
    Moved(before);
}

void ScrollView::Moved(Vector2 before) {
    Vector2 now = ScrollPosition();
    // Compares fractions, not pixels. A resize inside LateFrame can therefore raise the event too,
    // while moving content that fits on both axes does not.
    if (!(now == before)) m_scrolled.Raise(now);
}

void ScrollView::OnBeginDrag(PointerEvent& ev) {
    UiRect* c = content.Get();
    if (!c) return;
    m_dragging = true;
    // Remembered so that another finger's drag or release does not disturb this one.
    m_dragPointer = ev.pointerId;
    m_dragStart = c->anchoredPosition;
    m_dragPressPosition = ev.pressPosition;
}

void ScrollView::OnDrag(PointerEvent& ev) {
    UiRect* c = content.Get();
    if (!m_dragging || ev.pointerId != m_dragPointer || !c) return;
    // From where the drag started, so that the content stays under the
    // finger (the distance before the drag threshold included).
    Vector2 before = ScrollPosition();
    Vector2 moved = ev.position - m_dragPressPosition;
    Vector2 ppu = PixelsPerUnit();
    // At 2 pixels per unit, a pointer 40 pixels from its press moves the content 20 units from its
    // start. As nothing adds up from event to event, content pulled past its end stays put until
    // the pointer comes back to where the clamp began.
    Vector2 target = m_dragStart;
    if (horizontal) target.x += moved.x / ppu.x;
    if (vertical) target.y += moved.y / ppu.y;
    c->AnchoredPosition(target);
    Clamp();
    m_following = AtBottom();
    Moved(before);
}

void ScrollView::OnEndDrag(PointerEvent& ev) {
    if (ev.pointerId == m_dragPointer) m_dragging = false;
}

void ScrollView::OnScroll(PointerEvent& ev) {
    if (!content.Get()) return;
    Vector2 ppu = PixelsPerUnit();
    float step = std::isfinite(wheelStep) ? wheelStep : 0;
    // The wheel turned away from the user shows what is above: the content moves down.
    Vector2 pixels{0, 0};
    // One notch of 1 with step 40 at 2 pixels per unit moves 80 pixels. In a view that scrolls
    // only sideways, the ordinary wheel drives x instead.
    if (vertical)
        pixels.y = -ev.scrollDelta.y * step * ppu.y;
    else if (horizontal)
        pixels.x = ev.scrollDelta.y * step * ppu.x;
    if (horizontal && vertical) pixels.x = ev.scrollDelta.x * step * ppu.x;
    ScrollBy(pixels);
    ev.used = true;
}

void ScrollView::FitHeight() {
    UiRect* c = content.Get();
    if (!c) return;
    float lowest = 0;
    bool any = false;
    Rect box = c->ScreenRect();
    for (Transform* child : c->HostTransform().Children()) {
        SceneObject& o = child->Host();
        // Inactive children are left out, so hidden lines take up no height.
        UiRect* r = o.ActiveSelf() ? o.Get<UiRect>() : nullptr;
        if (!r) continue;
        Rect s = r->ScreenRect();
        lowest = any ? std::min(lowest, s.y) : s.y;
        any = true;
    }
    Vector2 ppu = PixelsPerUnit();
    // Measured from the content's top down to the lowest child edge: 400 pixels at 2 per unit plus
    // padding 10 gives 210 units. Without children only the padding counts.
    float height = any ? (box.y + box.height - lowest) / ppu.y + bottomPadding : bottomPadding;
    height = std::max(0.0f, height);
    // The tolerance keeps rounding differences from resizing the content every frame.
    if (std::fabs(c->LocalRect().height - height) > 1e-3f) {
        // Keep the top where it is: the list grows downwards.
        float top = box.y + box.height;
        c->SetSizeWithCurrentAnchors(Axis::Vertical, height);
        Rect after = c->ScreenRect();
        // How far the resize moved the top is measured afterwards: a top that went from 500 to 530
        // is shifted by -30.
        Shift({0, top - (after.y + after.height)});
    }
}

void ScrollView::LateFrame() {
    UiRect* c = content.Get();
    if (!c) return;
    Vector2 before = ScrollPosition();
    if (fitContentHeight) {
        // The children must be placed first, since FitHeight reads their rects.
        UiLayout::Rebuild(*c);
        FitHeight();
    }
    // Must run before m_following is refreshed, because grown content has already pushed its
    // bottom out of view. Lining up the lower edges is wrong for content that fits, and with
    // vertical on Clamp then returns it to the top. A drag in progress is left alone.
    if (followEnd && m_following && !m_dragging) Shift({0, Viewport()->ScreenRect().y - c->ScreenRect().y});
    Clamp();
    m_following = AtBottom();
    Moved(before);
}

}  // namespace engine
