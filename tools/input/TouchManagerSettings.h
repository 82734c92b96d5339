#pragma once
// TouchManagerSettings: every tunable value of the touch manager, as a data
// asset authored in content (content/input/TouchManagerSettings.json). The
// manager keeps a reference to the asset and reads it every frame, so a
// change made at run time (ActivateMoveTypes, the console) applies at once;
// the zone and the per-finger table size are taken once, when the manager
// is built.

#include <cstdint>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/math/Rect.h"

namespace PellkinTools::TouchInput {

class TouchManagerSettings : public engine::DataAsset {
    TOLM_CLASS(TouchManagerSettings, engine::DataAsset)
public:
    // Restrict touches to a zone of the screen.
    bool useRectZone = true;
    // Take the touches outside the zone instead of inside.
    bool touchZoneInverse = false;
    // The zone in fractions of the screen width and height (origin bottom-left).
    engine::Rect touchRectArea{0, 0, 1, 1};
    // Entries of the touch list processed per frame; also the size of the
    // per-finger tables, which are indexed by finger id. At least 1.
    std::int32_t MaxSimultaneousTouch = 1;
    // Two fingers are processed like single touches (no pinch).
    bool overrideDoubleTouchMode = true;
    // Pinch and turn measurement while two fingers are down; only when
    // overrideDoubleTouchMode is false.
    bool useTwoFingerTouch = false;
    // One-shot swipe direction per touch.
    bool useMoveType = false;
    // 0..1; higher reports a move type at lower finger speeds.
    float moveTypeSensitivity = 0.5f;
    // Classify touch ends as after-drag or no-drag.
    bool useDragRestriction = false;
    // 0..1 of the screen width / height: a touch that ends farther than this
    // from where it began was a drag.
    float dragTreshold = 0.1f;
    // Longest hold, in seconds of scaled time, that still counts as a tap.
    float TapTreshold = 0.1f;

    // Refuses a table size below 1, sensitivities and thresholds outside
    // their ranges, and a negative tap time.
    void CheckAuthored(std::vector<engine::ContentProblem>& problems) const override;
};

}  // namespace PellkinTools::TouchInput
