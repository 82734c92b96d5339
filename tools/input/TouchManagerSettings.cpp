/*
 * Registers the touch settings for reflection under fixed names and checks authored values, adding
 * one problem per broken rule. The checks only report: they neither stop at the first problem nor
 * correct a value.
 */
#include "tools/input/TouchManagerSettings.h"

#include <string>

namespace PellkinTools::TouchInput {

namespace {
// Finger ids are small (the lowest free id), so a table larger than the
// fingers a hand can put down only wastes memory.
constexpr std::int32_t kMaxTableSize = 32;

// The range test is written as a negated success so that NaN, which fails every ordered
// comparison, is reported too. Both 0 and 1 are accepted.
void CheckFraction(float value, const char* field, std::vector<engine::ContentProblem>& problems) {
    if (!(value >= 0.0f && value <= 1.0f))
        problems.push_back({std::string("/") + field,
                            std::string(field) + " must be within 0..1 (got " + std::to_string(value) + ")"});
}
}  // namespace

// The problem paths in CheckAuthored repeat these names, spelling included, so a renamed field has
// to be changed in both places.
TOLM_REFLECT(TouchManagerSettings, "PellkinTools.TouchInput.TouchManagerSettings") {
    t.Field<&TouchManagerSettings::useRectZone>("useRectZone");
    t.Field<&TouchManagerSettings::touchZoneInverse>("touchZoneInverse");
    t.Field<&TouchManagerSettings::touchRectArea>("touchRectArea");
    t.Field<&TouchManagerSettings::MaxSimultaneousTouch>("MaxSimultaneousTouch");
    t.Field<&TouchManagerSettings::overrideDoubleTouchMode>("overrideDoubleTouchMode");
    t.Field<&TouchManagerSettings::useTwoFingerTouch>("useTwoFingerTouch");
    t.Field<&TouchManagerSettings::useMoveType>("useMoveType");
    t.Field<&TouchManagerSettings::moveTypeSensitivity>("moveTypeSensitivity");
    t.Field<&TouchManagerSettings::useDragRestriction>("useDragRestriction");
    t.Field<&TouchManagerSettings::dragTreshold>("dragTreshold");
    t.Field<&TouchManagerSettings::TapTreshold>("TapTreshold");
}

void TouchManagerSettings::CheckAuthored(std::vector<engine::ContentProblem>& problems) const {
    // The manager uses this value as a table size and finger ids as indexes, so 1 admits only
    // finger 0.
    if (MaxSimultaneousTouch < 1 || MaxSimultaneousTouch > kMaxTableSize)
        problems.push_back({"/MaxSimultaneousTouch", "MaxSimultaneousTouch must be within 1.." +
                                                             std::to_string(kMaxTableSize) + " (got " +
                                                             std::to_string(MaxSimultaneousTouch) + ")"});
    CheckFraction(moveTypeSensitivity, "moveTypeSensitivity", problems);
    CheckFraction(dragTreshold, "dragTreshold", problems);
    // There is no upper limit: a very large value simply makes long holds count as taps.
    if (!(TapTreshold >= 0.0f))
        problems.push_back(
                {"/TapTreshold", "TapTreshold must not be negative (got " + std::to_string(TapTreshold) + ")"});
    // Only the size is checked. A zone may start outside the screen, and a zero width or height is
    // accepted.
    if (!(touchRectArea.width >= 0.0f && touchRectArea.height >= 0.0f))
        problems.push_back({"/touchRectArea", "touchRectArea must have a non-negative width and height"});
}

}  // namespace PellkinTools::TouchInput
