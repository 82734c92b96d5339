#pragma once
// Slider: a value between minValue and maxValue picked along a track.
//
// The value is always clamped to the range (and, with `integersOnly`,
// rounded to the nearest whole number, halves to even). Value(v) raises
// OnValueChanged only when the stored value changes; SetValueSilently(v)
// stores without raising. Position() is the value as a fraction of the range
// (0 at minValue, 1 at maxValue; 0 when the range is empty).
//
// Looks: `fillRect` is stretched from the track's start to the position and
// `handleRect` sits at the position, both by their anchors (so they follow
// the track's size); each may be none. The track is the handle's parent
// rect, else the fill's parent rect, else the slider's own rect.
//
// Pointers: a press on the slider (anywhere on its graphics) moves the value
// to the pointer, and while it is held the value follows the pointer along
// the track — also before the pointer moved far enough to count as a drag.
// A press on the handle keeps the offset between the handle and the pointer,
// so grabbing the handle does not make it jump. IsPressed() tells whether a
// pointer is holding it.
//
// Writing the fields directly (content, tweaks) is noticed at the next
// LateFrame: the value is clamped and the looks placed, without an event.

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/ui/Control.h"
#include "engine/ui/UiRect.h"

namespace engine {

enum class SliderDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
TOLM_ENUM(SliderDirection)

class Slider : public Control {
    TOLM_CLASS(Slider, Control)
public:
    float minValue = 0;
    float maxValue = 1;
    bool integersOnly = false;
    float value = 0;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<UiRect> fillRect;
    Ref<UiRect> handleRect;

    float Value() const { return value; }
    void Value(float v);
    void SetValueSilently(float v);
    // The value as a fraction 0..1 of the range; setting it sets the value.
    float Position() const;
    void Position(float p);
    void SetPositionSilently(float p);

    // Changing the range or the rounding clamps the value again (raising the
    // event when that changes it).
    void MinValue(float v);
    void MaxValue(float v);
    void IntegersOnly(bool on);

    // Raised with the new value after each change through Value, Position,
    // the range setters or a pointer.
    Event<float>& OnValueChanged() { return m_changed; }

    // The value a pointer at a screen point would pick (the range's clamp
    // applied); the current value when the track cannot tell (no size).
    float ValueAt(Vector2 screenPoint) const;
    // The rect the pointer is measured along (see above).
    UiRect* Track() const;

    void OnPointerDown(PointerEvent& ev) override;
    void OnDrag(PointerEvent& ev) override;
    void OnPointerUp(PointerEvent& ev) override;
    bool WantsDrag() const override { return true; }

protected:
    void OnEnable() override;
    void Update() override;
    void LateFrame() override;
    void AfterFieldsWritten() override;

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void PlaceLooks();
    // The pointer's fraction along the track, without clamping; false when
    // the track has no size.
    bool FractionAt(Vector2 screenPoint, float& fraction) const;
    void Follow(Vector2 screenPoint);

    Event<float> m_changed;
    float m_grabOffset = 0;  // track fraction between the handle and the pointer at the press
};

}  // namespace engine
