/*
 * Turns a pointer position along a track into a value within a range, and shows the value by
 * moving the anchors of a fill and a handle. Input runs through Follow, which gets a fraction from
 * FractionAt and passes it by way of Position and Value to Set; there it is clamped, shown and, if
 * it changed, announced. The fields can also be written directly, so LateFrame clamps and places
 * again without raising an event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace engine {

TOLM_REFLECT_ENUM(SliderDirection, "SliderDirection") {
    e.Value("LeftToRight", SliderDirection::LeftToRight)
            .Value("RightToLeft", SliderDirection::RightToLeft)
            .Value("BottomToTop", SliderDirection::BottomToTop)
            .Value("TopToBottom", SliderDirection::TopToBottom);
}

TOLM_REFLECT(Slider, "Slider") {
    t.Field<&Slider::minValue>("minValue");
    t.Field<&Slider::maxValue>("maxValue");
    t.Field<&Slider::integersOnly>("integersOnly");
    t.Field<&Slider::value>("value");
    t.Field<&Slider::direction>("direction");
    t.Field<&Slider::fillRect>("fillRect");
    t.Field<&Slider::handleRect>("handleRect");
    // The casts pick the setters, as the getters share their names.
    t.Method("Value", static_cast<void (Slider::*)(float)>(&Slider::Value), {"value"});
    t.Method("Position", static_cast<void (Slider::*)(float)>(&Slider::Position), {"position"});
}

namespace {
bool Horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
// Directions whose value grows towards the left or the bottom, against the axis, so fractions are
// flipped for them.
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
}  // namespace

float Slider::Clamped(float v) const {
    // The ends may be given in either order: 10 and 0 clamp to 0..10, while Position still counts
    // from minValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return std::isfinite(v) ? v : 0.0f;
    // A value that is not finite falls back to the current one, or to the lower end if that is no
    // better.
    if (!std::isfinite(v)) v = std::isfinite(value) ? value : lo;
    v = std::clamp(v, lo, hi);
    if (integersOnly) {
        v = std::nearbyint(v);
        // Rounding may step out of a range whose ends are not whole numbers.
        if (v < lo) v = std::ceil(lo);
        // In the range 1.2..3.7, 3.7 rounds to 4 and comes back to 3, while 1.2 rounds to 1 and
        // goes up to 2.
        if (v > hi) v = std::floor(hi);
        // In 0.2..0.8, 0.5 rounds to 0, is raised to 1, lowered to 0 again and ends as 0.2.
        if (v < lo || v > hi) v = lo;  // no whole number inside the range at all
    }
    return v;
}

void Slider::Set(float v, bool notify) {
    float next = Clamped(v);
    // Compared after clamping, so pushing against an end raises nothing. The value and the looks
    // are up to date before listeners run.
    bool changed = next != value;
    value = next;
    PlaceLooks();
    if (changed && notify) m_changed.Raise(value);
}

void Slider::Value(float v) { Set(v, true); }
void Slider::SetValueSilently(float v) { Set(v, false); }

float Slider::Position() const {
    float range = maxValue - minValue;
    // A range without length has no fractions, and dividing by it must be avoided.
    if (range == 0 || !std::isfinite(range)) return 0;
    return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

// Goes through Value, so rounding applies: 0.34 on 0..10 with whole numbers sets 3, and Position
// then reads 0.3.
void Slider::Position(float p) { Value(minValue + (maxValue - minValue) * std::clamp(p, 0.0f, 1.0f)); }
void Slider::SetPositionSilently(float p) {
    SetValueSilently(minValue + (maxValue - minValue) * std::clamp(p, 0.0f, 1.0f));
}

void Slider::MinValue(float v) {
    minValue = v;
    // Setting the same value again clamps it to the new range, and the event is raised only if
    // that moves it.
    Value(value);
}

void Slider::MaxValue(float v) {
    maxValue = v;
    Value(value);
}

void Slider::IntegersOnly(bool on) {
    integersOnly = on;
    Value(value);
}

// The parent of the handle, or else of the fill, is preferred because PlaceLooks sets their
// anchors as fractions of it; pointer and looks then share one scale.
UiRect* Slider::Track() const {
    if (UiRect* h = handleRect.Get())
        if (UiRect* parent = h->ParentRect()) return parent;
    if (UiRect* f = fillRect.Get())
        if (UiRect* parent = f->ParentRect()) return parent;
    return Host().Get<UiRect>();
}

bool Slider::FractionAt(Vector2 screenPoint, float& fraction) const {
    UiRect* track = Track();
    Vector2 local;
    if (!track || !track->ScreenToLocal(screenPoint, local)) return false;
    Rect r = track->LocalRect();
    bool horizontal = Horizontal(direction);
    float length = horizontal ? r.width : r.height;
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(length > 0)) return false;
    float f = horizontal ? (local.x - r.x) / length : (local.y - r.y) / length;
    // Not clamped here: a pointer past the end gives less than 0 or more than 1, and Follow needs
    // that true distance to add the grab offset before Position clamps.
    fraction = Reversed(direction) ? 1 - f : f;
    return std::isfinite(fraction);
}

float Slider::ValueAt(Vector2 screenPoint) const {
    float f;
    if (!FractionAt(screenPoint, f)) return value;
    return Clamped(minValue + (maxValue - minValue) * std::clamp(f, 0.0f, 1.0f));
}

void Slider::Follow(Vector2 screenPoint) {
    float f;
    if (FractionAt(screenPoint, f)) Position(f + m_grabOffset);
}

void Slider::OnPointerDown(PointerEvent& ev) {
    Control::OnPointerDown(ev);
    if (!IsPressed()) return;
    m_grabOffset = 0;
    float f;
    // Grabbing the handle must not make it jump: with the slider at 0.50 and the press at 0.53 the
    // offset is -0.03, so Follow lands on 0.50 again. A press beside the handle keeps offset 0 and
    // moves it there.
    if (UiRect* handle = handleRect.Get(); handle && handle->Contains(ev.position) && FractionAt(ev.position, f))
        m_grabOffset = Position() - f;
    Follow(ev.position);
}

void Slider::OnDrag(PointerEvent& ev) {
    if (IsPressed() && ev.pointerId == PressPointer()) Follow(ev.position);
}

void Slider::OnPointerUp(PointerEvent& ev) {
    // Takes the last position before the base handles the release, while the press can still be
    // checked.
    if (IsPressed() && ev.pointerId == PressPointer()) Follow(ev.position);
    Control::OnPointerUp(ev);
}

void Slider::Update() {
    // The event system reports drags only past its threshold; follow the
    // held pointer every frame so that small moves count too.
    if (!IsPressed()) return;
    int id = PressPointer();
    // A negative id is followed as the mouse, any other is looked up among the touches. A finger
    // no longer listed leaves the value as it is.
    if (id < 0) {
        Follow(Input::MousePosition());
        return;
    }
    for (const Touch& t : Input::Touches())
        if (t.fingerId == id) Follow(t.position);
}

void Slider::OnEnable() {
    Control::OnEnable();
    SetValueSilently(value);
}

void Slider::LateFrame() {
    Control::LateFrame();
    // Direct writes of the fields: clamp and place, no event.
    float clamped = Clamped(value);
    // NaN differs from everything, so it gets replaced here as well.
    if (clamped != value) value = clamped;
    PlaceLooks();
}

void Slider::AfterFieldsWritten() { value = Clamped(value); }

void Slider::PlaceLooks() {
    float p = Position();
    bool horizontal = Horizontal(direction);
    bool reversed = Reversed(direction);
    // Changes the anchor along the sliding axis only and keeps the other as it was set.
    auto along = [horizontal](Vector2 v, float a) {
        if (horizontal)
            v.x = a;
        else
            v.y = a;
        return v;
    };
    if (UiRect* fill = fillRect.Get()) {
        // The fill covers 0..p, or 1 - p..1 when reversed: at 0.25 from right to left it spans
        // 0.75..1.
        Vector2 lo = along(fill->anchorMin, reversed ? 1 - p : 0);
        Vector2 hi = along(fill->anchorMax, reversed ? 1 : p);
        // This runs every frame, so anchors are written only when they differ.
        if (!(lo == fill->anchorMin)) fill->AnchorMin(lo);
        if (!(hi == fill->anchorMax)) fill->AnchorMax(hi);
    }
    if (UiRect* handle = handleRect.Get()) {
        float at = reversed ? 1 - p : p;
        // Both anchors get the same value, which pins the handle to one point along the track.
        Vector2 lo = along(handle->anchorMin, at), hi = along(handle->anchorMax, at);
        if (!(lo == handle->anchorMin)) handle->AnchorMin(lo);
        if (!(hi == handle->anchorMax)) handle->AnchorMax(hi);
    }
}

}  // namespace engine
