#include "tools/input/Skin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"
#include "tools/input/VirtualJoystick.h"

namespace PellkinTools::VirtualJoysticks {

TOLM_REFLECT(Skin, "PellkinTools.VirtualJoysticks.Skin") { t.Field<&Skin::virtualJoystick>("virtualJoystick"); }

void Skin::Initialize(VirtualJoystick& joystick) {
    virtualJoystick = &joystick;
    OnInitialize();
}

float Skin::RoundHalfToEven(float v) {
    float down = std::floor(v);
    float rest = v - down;
    if (rest < 0.5f) return down;
    if (rest > 0.5f) return down + 1;
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

float Skin::RingDiameter(const VirtualJoystick& joystick, const engine::UiRect& rect) {
    // The rect's x axis as drawn: canvas scale times every scale above and
    // on the rect (rotation does not change its length).
    engine::UiAffine map = rect.ToScreen();
    float scaleX = std::sqrt(map.m00 * map.m00 + map.m10 * map.m10);
    if (!(scaleX > 0) || !std::isfinite(scaleX)) {
        engine::Log::Error("Joystick skin: rect '" + std::string(rect.Host().Name()) +
                           "' has no scale on screen; its ring size is 0");
        return 0;
    }
    return RoundHalfToEven(joystick.movementRadius * 2 * VirtualJoystick::pxPerCm / scaleX);
}

bool Skin::PlaceAt(engine::UiRect& rect, engine::Vector2 screen) {
    engine::UiRect* parent = rect.ParentRect();
    if (!parent) return false;
    // The pivot moves one parent unit per unit of anchored position, whatever
    // the anchors: shift it by the difference in the parent's units.
    engine::Vector2 target, now;
    if (!parent->ScreenToLocal(screen, target) || !parent->ScreenToLocal(rect.ScreenPosition(), now)) return false;
    engine::Vector2 shift = target - now;
    if (shift.x == 0 && shift.y == 0) return true;
    rect.AnchoredPosition(rect.AnchoredPosition() + shift);
    return true;
}

void Skin::PointAxisAlong(engine::UiRect& rect, engine::Vector2 axis, engine::Vector2 direction) {
    // A positive turn about forward takes right towards up (counter-clockwise
    // on screen), the sense of atan2.
    float cross = axis.x * direction.y - axis.y * direction.x;
    float dot = axis.x * direction.x + axis.y * direction.y;
    float degrees = std::atan2(cross, dot) * (180.0f / 3.14159265358979f);
    rect.HostTransform().Rotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::forward));
}

void Skin::Fade(engine::SequenceHandle& sequence, engine::UiGroup* group, float target, float duration) {
    sequence.Kill(false);
    if (!group) return;
    engine::Tweens& tweens = engine::Tweens::Current();
    engine::SequenceHandle next = tweens.Sequence();
    next.Append(engine::UiTweens::Fade(*group, target, std::max(0.0f, duration), tweens));
    sequence = next;
}

}  // namespace PellkinTools::VirtualJoysticks
