#pragma once
// TouchManager: turns the platform's touch list into per-finger records
// (FingerTouch) and gesture callbacks. A plain object with no scene
// presence; TouchInputHandler owns the one the game uses and calls
// UpdateTouch once a frame while input is active.
//
// Callbacks, per processed touch-list entry and in this order within it:
//   OnTouchDown                 the frame the finger went down (in the zone)
//   OnTouchHeld, then OnMove    every later frame it is down, moving or not;
//                               OnMove at most once per touch (move types on)
//   OnTouchUpAfterDrag or OnTouchUpNoDrag, then OnTap (held at most
//   TapTreshold seconds), then OnTouchUp      the frame it was lifted
//   OnTouchUp alone             the frame the platform took it away (a
//                               cancel: the window lost focus, a system
//                               gesture); nobody lifted it, so it is neither
//                               a tap nor a drag or no-drag end; raised
//                               before the frame's entries are processed
//   OnPinchHeld, OnTurnHeld     while two fingers are down, only when
//                               overrideDoubleTouchMode is false and
//                               useTwoFingerTouch is true (no single-finger
//                               callbacks then)
//
// Rules worth knowing:
//   - Only the first MaxSimultaneousTouch entries of the list are looked at.
//   - An entry that is outside the zone (began, moved or stationary) ends the
//     frame's processing: later entries are not looked at.
//   - A finger whose id is not below MaxSimultaneousTouch has no slot in the
//     per-finger tables: it is skipped and raises nothing.
//   - A finger without a record (it began outside the zone, or during a
//     two-finger phase) raises nothing, not even at its end.
//   - Any processed touch end or cancel sets CurrentTouchState to NONE.
//   - A cancel always ends its finger's record, even in a two-finger phase
//     or after an entry outside the zone stopped the frame: the platform
//     reports nothing more of that finger, and a record left behind would
//     hold its listeners (a joystick) down for ever. An end in a two-finger
//     phase is not reported.
//
// The callback lists are public: listeners add and remove their handlers
// directly (engine::Event). Everything runs on the main thread. The per-frame
// path allocates only one FingerTouch per touch begin.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "tools/input/FingerTouch.h"
#include "tools/input/TouchManagerSettings.h"

namespace PellkinTools::TouchInput {

enum class TouchState : std::int32_t { NONE = 0, SINGLE = 1, DOUBLE = 2 };
enum class TouchMoveType : std::int32_t { None = 0, Up = 1, Down = 2, Right = 3, Left = 4 };

using TouchMoveEvent = engine::Event<TouchMoveType>;
using TouchMoveAction = engine::Event<const FingerTouch&>;
using TwoFingerAction = engine::Event<float>;

class TouchManager {
public:
    // Keeps a reference to `settings` (shared, never copied), freezes the zone
    // at the current screen size (SetRectZone with touchRectArea) and sizes
    // the per-finger tables to MaxSimultaneousTouch (at least 1). Leaves
    // MoveTypeTresholds at zero. A manager whose settings asset is gone does
    // nothing in UpdateTouch.
    explicit TouchManager(TouchManagerSettings& settings);

    // The settings asset, or nullptr once it has been destroyed.
    TouchManagerSettings* Settings() const { return m_settings.Get(); }

    // The per-frame processing of the touch list (see the top of this file).
    // Cost: linear in the processed entries.
    void UpdateTouch();

    // Whether a screen position (pixels) is in the touch zone: always when
    // useRectZone is off, otherwise InputRect's half-open containment
    // exclusive-or touchZoneInverse.
    bool IsTouchInRectZone(engine::Vector2 pos) const;

    // Sets InputRect from a zone in fractions of the screen, at the screen
    // size of now; a later resolution change does not move it.
    void SetRectZone(const engine::Rect& rectZone);

    // Move-type thresholds from a sensitivity (clamped to 0..1):
    // ((1 − s) × screen width, (1 − s) × screen height) pixels per second.
    void SetSensitivity(float s);
    // Turns move types on in the shared settings asset, then
    // SetSensitivity(moveTypeSensitivity).
    void ActivateMoveTypes();
    // Turns move types off in the shared settings asset.
    void DeactivateMoveTypes();

    // The move type of a frame's movement (pixels): speeds are delta over the
    // scaled frame time; horizontal first (Left / Right past the x
    // threshold), then vertical (Down / Up past the y threshold), strict
    // comparisons. False, and moveType None, when neither passes.
    bool DetectMoveTypes(engine::Vector2 delta, TouchMoveType& moveType) const;
    // Whether a movement from the touch start (pixels) counts as a drag:
    // |x| > dragTreshold × screen width or |y| > dragTreshold × screen height.
    bool IsDragRestrictionApply(engine::Vector2 delta) const;

    // Whether the UI reports the mouse pointer over a UI element, or else
    // finger 0.
    static bool IsPointerOverUI();

    // The zone in pixels (set by SetRectZone).
    const engine::Rect& InputRect() const { return m_inputRect; }
    TouchState CurrentTouchState() const { return m_currentTouchState; }
    // The last move type reported through OnMove (None before any).
    TouchMoveType LastMoveType() const { return m_lastMoveType; }
    // Horizontal and vertical move-type thresholds, pixels per second.
    engine::Vector2 MoveTypeTresholds() const { return m_moveTypeTresholds; }
    void MoveTypeTresholds(engine::Vector2 thresholds) { m_moveTypeTresholds = thresholds; }

    // Size of the per-finger tables.
    int SlotCount() const { return static_cast<int>(m_previousPos.size()); }
    // The live record of a finger id, or nullptr (up, or no slot).
    const FingerTouch* CurrentFinger(int fingerId) const;
    // The last processed position of a finger id (zero for no slot).
    engine::Vector2 PreviousPos(int fingerId) const;

    // Armed at each touch down; cleared once a move type was reported.
    bool oneMoveTypePerTouch = false;

    TouchMoveEvent OnMove;
    TouchMoveAction OnTouchDown;
    TouchMoveAction OnTouchHeld;
    TouchMoveAction OnTouchUp;
    TouchMoveAction OnTouchUpNoDrag;
    TouchMoveAction OnTouchUpAfterDrag;
    TouchMoveAction OnTap;
    TwoFingerAction OnPinchHeld;
    TwoFingerAction OnTurnHeld;

private:
    void DetectTouchState();
    void OnHeld(const FingerTouch& record);
    void OnUp(const FingerTouch& record);
    // Ends the record of a cancelled finger, if it has one: OnTouchUp alone.
    void OnCancelled(int fingerId);

    engine::Ref<TouchManagerSettings> m_settings;
    engine::Rect m_inputRect;
    TouchState m_currentTouchState = TouchState::NONE;
    TouchMoveType m_lastMoveType = TouchMoveType::None;
    engine::Vector2 m_moveTypeTresholds;
    std::vector<engine::Vector2> m_previousPos;
    std::vector<std::shared_ptr<FingerTouch>> m_currentFinger;
};

// Pinch and turn of two fingers, measured from the touch list. The state is
// four static values, reset by every CalculatePinch.
class PinchDetector {
public:
    static constexpr float minPinchDistance = 0.1f;  // pixels
    static constexpr float minTurnAngle = 0.1f;      // degrees
    static constexpr float pinchTurnRatio = 1.5707964f;

    // Degrees of turn this frame times pinchTurnRatio (0 below minTurnAngle).
    static inline float turnAngleDelta = 0;
    // Direction from the first finger to the second, degrees (0 when no turn).
    static inline float turnAngle = 0;
    // Change of the finger distance this frame, pixels (0 below minPinchDistance).
    static inline float pinchDistanceDelta = 0;
    // Distance between the two fingers, pixels.
    static inline float pinchDistance = 0;

    // Resets the four values, then measures them when exactly two touches are
    // down and the first or second is moving.
    static void CalculatePinch();
    // Direction of pos2 − pos1, degrees counter-clockwise from the x axis,
    // in [0, 360); 0 for a zero-length vector.
    static float Angle(engine::Vector2 pos1, engine::Vector2 pos2);
};

}  // namespace PellkinTools::TouchInput
