#pragma once
// UiTweens: tweens of UI widgets' properties. Each is a tween like any other
// (Tweens.h: ease, loops, delay, callbacks, sequences through the handle),
// made on the given World's tweens, the current World's by default. It
// changes its widget through the widget's own setter, which marks what has
// to be laid out or redrawn, and is killed quietly once the widget is
// destroyed.
//
//     UiTweens::Fade(group, 0, 0.3f).OnComplete([&] { ... });

#include "engine/math/Vector.h"
#include "engine/tween/Tweens.h"

namespace engine {

class UiRect;
class UiGroup;
class Image;

class UiTweens {
public:
    UiTweens() = delete;

    // The anchored position, in reference pixels from the anchors.
    static TweenHandle AnchorPos(UiRect& rect, const Vector2& end, float duration, Tweens& tweens = Tweens::Current());
    // The group's alpha (0..1), which multiplies everything under it.
    static TweenHandle Fade(UiGroup& group, float end, float duration, Tweens& tweens = Tweens::Current());
    // A filled image's fill amount (0..1).
    static TweenHandle FillAmount(Image& image, float end, float duration, Tweens& tweens = Tweens::Current());
    // The alpha of the image's colour (0..1); red, green and blue stay.
    static TweenHandle ImageAlpha(Image& image, float end, float duration, Tweens& tweens = Tweens::Current());
};

}  // namespace engine
