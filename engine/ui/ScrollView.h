#pragma once
// ScrollView: shows a part of a larger `content` rect through a `viewport`
// rect and moves the content when the user drags it or turns the mouse
// wheel over it.
//
// The content is a child rect of the viewport (none: the ScrollView's own
// rect); the viewport clips what it holds (a UiClip is added to it when it
// has none) and needs a pointer-target graphic (an Image, even a clear one)
// to catch drags and the wheel in the gaps between the content's own
// graphics. Controls inside that only click (buttons, toggles) leave drags to
// the scroll view; sliders and text inputs keep them.
//
// The content never leaves a gap: along a scrolling axis it is kept
// covering the viewport, and when it is smaller it sits at the viewport's
// top (vertical) or left (horizontal). ScrollPosition is (0..1, 0..1): x 0
// shows the left end and 1 the right end; y 0 shows the bottom and 1 the
// top. An axis with nothing to scroll reads 0 for x and 1 for y.
//
// `fitContentHeight` sizes the content's height to reach the lowest of its
// active children (plus `bottomPadding`), so a list that grows (log lines in
// a one-column GridLayout) scrolls without anyone measuring it.
// With `followEnd`, a view that is at the bottom stays there while the
// content grows, so the newest line of a log stays in view; scrolling away
// from the bottom stops following until the user comes back to it.
//
// Everything is applied at LateFrame (after the content changed for the
// frame, before layout and drawing); the setters apply at once.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiRect.h"

namespace engine {

class ScrollView : public Component, public PointerHandler {
    TOLM_CLASS(ScrollView, Component)
public:
    Ref<UiRect> content;
    Ref<UiRect> viewport;  // none: this object's rect
    bool horizontal = false;
    bool vertical = true;
    float wheelStep = 40;  // canvas units per wheel notch
    bool fitContentHeight = false;
    float bottomPadding = 0;  // canvas units below the lowest child, with fitContentHeight
    bool followEnd = false;

    // See above; setting it moves the content now (clamped to 0..1).
    Vector2 ScrollPosition() const;
    void ScrollPosition(Vector2 position);
    void ScrollToTop();
    void ScrollToBottom();
    // The bottom of the content is in view (always, when it fits).
    bool AtBottom() const;
    // How much larger than the viewport the content is (canvas units, 0
    // where it fits).
    Vector2 Overflow() const;
    // Moves the content by a screen-pixel offset, clamped (what a drag does).
    void ScrollBy(Vector2 pixels);
    // The viewport rect used: `viewport`, or this object's.
    UiRect* Viewport() const;

    // Raised with the new ScrollPosition whenever the content moved.
    Event<Vector2>& OnScrolled() { return m_scrolled; }

    void OnBeginDrag(PointerEvent& ev) override;
    void OnDrag(PointerEvent& ev) override;
    void OnEndDrag(PointerEvent& ev) override;
    void OnScroll(PointerEvent& ev) override;

protected:
    void OnCreate() override;
    void LateFrame() override;

private:
    // Screen pixels per content-parent unit along x and y.
    Vector2 PixelsPerUnit() const;
    // Moves the content's anchored position by a screen-pixel offset.
    void Shift(Vector2 pixels);
    // The offset that removes any gap (screen pixels).
    Vector2 ClampOffset() const;
    void Clamp();
    void FitHeight();
    void Moved(Vector2 before);

    Event<Vector2> m_scrolled;
    bool m_following = true;
    bool m_dragging = false;
    int m_dragPointer = -1;
    Vector2 m_dragStart;          // the content's anchored position at the start of the drag
    Vector2 m_dragPressPosition;  // where the dragging pointer went down
};

}  // namespace engine
