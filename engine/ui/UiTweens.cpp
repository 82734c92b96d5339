/*
 * Builds tweens from small drivers that each hold a Ref to a widget and are handed to a Tweens
 * object with a duration. Begin reads the start value and Apply writes a point between start and
 * end, so Begin has to come first. Both look the target up again and do nothing to a widget that
 * is gone.
 */
#include "engine/ui/UiTweens.h"

#include <cstdint>
#include <utility>

#include "engine/math/Scalar.h"
#include "engine/tween/TweenPool.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

enum class UiProperty : std::uint8_t { GroupAlpha, FillAmount, ImageAlpha };

// A float of a UI widget, through the widget's setter (which marks what has
// to be laid out or rebuilt).
struct UiFloatDriver final : TweenDriver {
    Ref<Component> target;
    UiProperty property = UiProperty::GroupAlpha;
    float start = 0;
    float end = 0;

    // The casts are unchecked: property must fit the component's real type, which the typed
    // UiTweens functions ensure by pairing the two.
    float Read(Component& c) const {
        switch (property) {
        case UiProperty::GroupAlpha:
            return static_cast<UiGroup&>(c).Alpha();
        case UiProperty::FillAmount:
            return static_cast<Image&>(c).FillAmount();
        case UiProperty::ImageAlpha:
            return static_cast<Image&>(c).color.a;
        }
        return 0;
    }
    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Component* c = target.Get();
        if (!c) return false;
        // Read when the tween begins, not when it is made, so changes to the widget in between are
        // taken into account.
        start = Read(*c);
        return true;
    }
    void Apply(float k, int increments) override {
        Component* c = target.Get();
        if (!c) return;
        // Each increment shifts the value by one whole start-to-end distance: from 0.2 to 0.6 with
        // k 0.5 and one increment, v is 0.2 + 0.4 * 1.5 = 0.8.
        const float v = start + (end - start) * (k + static_cast<float>(increments));
        switch (property) {
        case UiProperty::GroupAlpha:
            static_cast<UiGroup&>(*c).Alpha(v);
            break;
        case UiProperty::FillAmount:
            static_cast<Image&>(*c).FillAmount(v);
            break;
        case UiProperty::ImageAlpha: {
            auto& image = static_cast<Image&>(*c);
            // This field is written directly, so the clamping and the marking as dirty are done
            // here. A k outside 0..1 can carry v past the range.
            image.color.a = Clamp01(v);
            image.SetVerticesDirty();
            break;
        }
        }
    }
};

struct AnchorDriver final : TweenDriver {
    Ref<UiRect> target;
    Vector2 start;
    Vector2 end;

    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        UiRect* r = target.Get();
        if (!r) return false;
        start = r->AnchoredPosition();
        return true;
    }
    void Apply(float k, int increments) override {
        if (UiRect* r = target.Get()) r->AnchoredPosition(start + (end - start) * (k + static_cast<float>(increments)));
    }
};

// start is left at 0 because Begin fills it in.
UiFloatDriver MakeUi(Component& c, UiProperty property, float end) {
    UiFloatDriver d;
    d.target = &c;
    d.property = property;
    d.end = end;
    return d;
}

}  // namespace

TweenHandle UiTweens::AnchorPos(UiRect& rect, const Vector2& end, float duration, Tweens& tweens) {
    AnchorDriver d;
    d.target = &rect;
    d.end = end;
    return tweens.Add(std::move(d), duration);
}

TweenHandle UiTweens::Fade(UiGroup& group, float end, float duration, Tweens& tweens) {
    return tweens.Add(MakeUi(group, UiProperty::GroupAlpha, end), duration);
}

TweenHandle UiTweens::FillAmount(Image& image, float end, float duration, Tweens& tweens) {
    return tweens.Add(MakeUi(image, UiProperty::FillAmount, end), duration);
}

TweenHandle UiTweens::ImageAlpha(Image& image, float end, float duration, Tweens& tweens) {
    return tweens.Add(MakeUi(image, UiProperty::ImageAlpha, end), duration);
}

}  // namespace engine
