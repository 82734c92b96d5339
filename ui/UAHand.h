#pragma once
// UAHand: a stylised hand drawn over the UI that follows the player's
// finger, for recording gameplay videos. Off by default in the shipped
// scene; a developer switches it on from the tweak console (Activate) and
// tunes its size and angle there while recording.
//
// What it shows:
//   press    the hand jumps to the finger, appears and plays the press
//            animation over `duration` seconds: it moves, turns and scales
//            along the three curves (evaluated at progress u, 0 → 1) while
//            the hand image fades in (alpha u) and the touch circle under
//            the fingertip fades in with it
//   held     once pressed the circle is fully visible and the hand glides
//            after the finger, closing min(1, step × lerp) of the gap each
//            frame; the look chosen with Change shows from the next held
//            frame on
//   release  the press animation played backwards from where it had got
//            to, fading out; then the animated part is hidden
//
// Parts (authored references): `self`, the root that follows the finger;
// `pivot` below it, the animated part (hidden while idle), which holds the
// hand image `image` on `imageRT`; `circleRT` with `circleImage`, the touch
// circle, a sibling of `pivot` under `self` so that it stays on the finger
// while the hand is lifted. Every frame the pose is recomputed from rest:
//   pivot position  self's position + up × positionCurve(p) × size
//   pivot rotation  z: rotationCurve(p) + angle (degrees, counter-clockwise)
//   pivot scale     size × sizeCurve(p) (size alone at rest)
//   circle scale    circleSize × pivot scale
// where p is the animation's progress. While pressed (and hidden) the pose
// is the rest pose (no lift, turn `angle`, scale `size`): author the curves
// to end there at progress 1 (0, 0 and 1) and the press settles without a
// jump. Positions are screen pixels (origin bottom-left, y up); on an
// overlay canvas at scale 1 a lift of 10 is 10 canvas units.
//
// Timing: the animations run on real time (the clamped unscaled frame
// step), so the hand keeps working while the game is paused with a time
// scale of 0. The hand owns the swipe-and-tap reader: it calls
// MobileInputs::Tick once per frame from Update, so a scene should hold one
// hand (two would tick the reader twice a frame).
//
// Rules worth knowing:
//   - A release plays back from the progress the press animation reached,
//     so a tap shorter than `duration` neither finishes pressing first nor
//     jumps to the fully pressed pose (which would flash the hand at full
//     opacity); a release of a hand already hidden ends at once, so
//     Deactivate on a hidden hand shows nothing.
//   - The lift is `positionCurve × size` in both directions, so the release
//     starts exactly where the press ended.
//   - The pivot is placed relative to where `self` is after this frame's
//     input, not a frame late; the frame of a press already shows the
//     start of the press animation (progress 0) on the finger.
//   - Progress is kept within 0..1, so no alpha or curve read overshoots
//     when the last step crosses the end.
//   - With no looks Change keeps index 0 and no look is applied.
//   - Neither image catches pointers (raycastTarget is switched off at
//     creation): the overlay must never change how the game is played.
//
// Tweak-console tags: `size` and `circleSize` (float range 0..20), `angle`
// (float range −180..180), Activate and Deactivate (empty description),
// Change ("Change the aspect of the hand.").

#include <vector>

#include "engine/anim/Curve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class Image;
class Sprite;
class UiRect;
}  // namespace engine

// One look of the hand (UAHand::Asset).
struct UAHandAsset {
    TOLM_RECORD(UAHandAsset)

    // The hand image of this look.
    engine::Ref<engine::Sprite> sprite;
    // Where the image sits inside the animated part for this look: imageRT's
    // position relative to the pivot's own pivot, in the pivot's local units
    // (before its scale), so the fingertip can be put on the touch point.
    engine::Vector2 offset;
};

class UAHand : public engine::Component {
    TOLM_CLASS(UAHand, engine::Component)
public:
    using Asset = UAHandAsset;

    engine::Ref<engine::UiRect> self;        // the root; follows the finger
    engine::Ref<engine::UiRect> pivot;       // the animated part; hidden while idle
    engine::Ref<engine::UiRect> imageRT;     // the hand image's rect, placed at the look's offset
    engine::Ref<engine::UiRect> circleRT;    // the touch circle's rect
    engine::Ref<engine::Image> circleImage;  // the touch circle
    engine::Ref<engine::Image> image;        // the hand image
    float lerp = 10;                         // per second: follow rate while held (>= 0)
    float size = 10;                         // base scale of the animated part
    float circleSize = 2;                    // circle scale relative to the animated part
    float angle = 45;                        // degrees: constant turn of the animated part about z
    bool active = true;                      // whether presses drive the hand (the overlay switch)
    std::vector<Asset> assets;               // the available looks
    float duration = 1;                      // seconds of the press and of the release animation (>= 0)
    engine::Curve rotationCurve;             // degrees of extra z turn by progress 0..1 (none: 0)
    engine::Curve positionCurve;             // extra lift (times size) by progress (none: 0)
    engine::Curve sizeCurve = engine::Curve::Linear(0, 1, 1, 1);  // scale factor by progress (default: 1)

    // Switches the overlay on: later presses drive the hand. O(1).
    void Activate();
    // Switches the overlay off: presses are ignored and the hand plays its
    // release from where it is and hides (at once when it is hidden). O(1).
    void Deactivate();
    // The next look of `assets` (back to the first after the last); shown
    // from the next frame in which the press is held. O(1).
    void Change();

    // --- read-outs (the pose last applied, for tests and tools) ---
    // Screen position (pixels, z 0) the pivot was put at.
    engine::Vector3 PivotPosition() const { return pivotPosition; }
    // Euler angles (degrees) the pivot was given.
    engine::Vector3 PivotRotation() const { return pivotRotation; }
    // Local scale the pivot was given.
    engine::Vector3 PivotSize() const { return pivotSize; }
    // Seconds left in the running animation.
    float Timer() const { return timer; }
    // Alpha given to the circle.
    float CircleOpacity() const { return circleOpacity; }
    // The press animation is running / the release animation is running.
    bool Descending() const { return descending; }
    bool Ascending() const { return ascending; }
    // The current look in `assets`.
    int Index() const { return index; }
    // How far the hand is pressed: 0 hidden, rising to 1 over the press
    // animation, 1 while pressed, falling back to 0 over the release.
    float Progress() const { return progress; }

    void CheckAuthored(bool templateRoot, std::vector<engine::ContentProblem>& problems) const override;

protected:
    // Switches pointer catching off on both images.
    void OnCreate() override;
    // Starts as if a release had just run out, so the first frame hides the
    // animated part.
    void OnFirstFrame() override;
    // The per-frame step: the animation, the reader's tick, the finger, and
    // the pose applied to the parts. O(1) (plus the reader's callbacks).
    void Update() override;

private:
    // A press began: show the pivot, put self on the finger, start the press.
    void Begin();
    // Starts the release from the current progress.
    void Release();
    // Logs once that a required part is missing; true when both are there.
    bool PartsPresent();

    engine::Vector3 pivotPosition;
    engine::Vector3 pivotRotation;
    engine::Vector3 pivotSize;
    float timer = 0;
    float circleOpacity = 0;
    bool descending = false;
    bool ascending = false;
    int index = 0;
    float progress = 0;
    bool m_reportedParts = false;
};
