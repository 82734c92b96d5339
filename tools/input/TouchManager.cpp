/*
 * Turns the platform's touch list into finger records and raises gesture callbacks from them. Each
 * UpdateTouch call first ends cancelled fingers, then lets the touch state choose between pinch
 * and turn measurement and a walk over the list entries that leads to OnHeld and OnUp. Two tables
 * indexed by finger id, one of live records and one of last processed positions, carry a touch
 * from frame to frame. Flags and thresholds are read from the settings asset as they are needed,
 * but the pixel zone, table sizes and move thresholds are stored here, so editing the asset later
 * does not change them.
 */
#include "tools/input/TouchManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiEvents.h"

namespace PellkinTools::TouchInput {

namespace {

// A listener that throws must not leave the manager half way through a
// frame (positions and records out of step), so each raise is guarded.
template <class E, class... A>
void RaiseGuarded(const E& event, const char* what, A&&... args) {
    // The exception is logged and swallowed, so the caller carries on with its bookkeeping and its
    // later raises.
    try {
        event.Raise(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        engine::Log::Exception(e, what);
    } catch (...) {
        engine::Log::Exception(std::string(what) + ": unknown exception");
    }
}

}  // namespace

TouchManager::TouchManager(TouchManagerSettings& settings) : m_settings(&settings) {
    SetRectZone(settings.touchRectArea);
    // The tables are sized once, while UpdateTouch reads MaxSimultaneousTouch afresh. Built with 2
    // and later raised to 5, the manager looks at five entries but still skips finger ids 2 and
    // up.
    const std::size_t slots = static_cast<std::size_t>(std::max(1, settings.MaxSimultaneousTouch));
    m_previousPos.assign(slots, engine::Vector2{});
    m_currentFinger.assign(slots, nullptr);
}

const FingerTouch* TouchManager::CurrentFinger(int fingerId) const {
    if (fingerId < 0 || fingerId >= SlotCount()) return nullptr;
    return m_currentFinger[static_cast<std::size_t>(fingerId)].get();
}

engine::Vector2 TouchManager::PreviousPos(int fingerId) const {
    if (fingerId < 0 || fingerId >= SlotCount()) return {};
    return m_previousPos[static_cast<std::size_t>(fingerId)];
}

void TouchManager::DetectTouchState() {
    const std::size_t count = engine::Input::Touches().size();
    m_currentTouchState = count >= 2 ? TouchState::DOUBLE : count == 1 ? TouchState::SINGLE : TouchState::NONE;
}

void TouchManager::UpdateTouch() {
    TouchManagerSettings* settings = m_settings.Get();
    if (!settings) return;

    // A cancelled finger is listed in this frame only and nothing more comes
    // of it, so its record ends first, before anything can stop the frame's
    // processing early (an entry outside the zone, a two-finger phase).
    for (const engine::Touch& touch : engine::Input::Touches())
        if (touch.phase == engine::FingerPhase::Cancelled) OnCancelled(touch.fingerId);

    // DOUBLE is sticky: once two fingers were seen, the state is not measured again until
    // something resets it to NONE. This keeps a pinch from turning into a single touch the moment
    // one finger lifts.
    if (m_currentTouchState != TouchState::DOUBLE) DetectTouchState();
    if (m_currentTouchState != TouchState::SINGLE && !settings->overrideDoubleTouchMode) {
        if (m_currentTouchState == TouchState::NONE) return;
        if (settings->useTwoFingerTouch) {
            PinchDetector::CalculatePinch();
            if (PinchDetector::pinchDistanceDelta != 0)
                RaiseGuarded(OnPinchHeld, "TouchManager.OnPinchHeld", PinchDetector::pinchDistanceDelta);
            if (PinchDetector::turnAngleDelta != 0)
                RaiseGuarded(OnTurnHeld, "TouchManager.OnTurnHeld", PinchDetector::turnAngleDelta);
        }
        // The frame that finds one finger or none left only resets the state and returns. A
        // remaining finger is picked up as SINGLE on the next call.
        if (engine::Input::Touches().size() <= 1) m_currentTouchState = TouchState::NONE;
        return;
    }

    const auto touches = engine::Input::Touches();
    if (touches.empty()) return;
    // The clamp to 0 comes before the cast because a negative setting would become a huge unsigned
    // count.
    const std::size_t n =
            std::min(touches.size(), static_cast<std::size_t>(std::max(0, settings->MaxSimultaneousTouch)));
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Touch touch = touches[i];
        const int f = touch.fingerId;
        if (f < 0 || f >= SlotCount()) continue;  // no slot: skipped
        const auto slot = static_cast<std::size_t>(f);
        const engine::Vector2 p = touch.position;

        switch (touch.phase) {
        case engine::FingerPhase::Began: {
            if (!IsTouchInRectZone(p)) return;
            auto record = std::make_shared<FingerTouch>();
            record->id = f;
            record->current = record->start = record->previous = p;
            record->isOverUI = engine::UiEventSystem::IsPointerOverUi(f);
            record->holdDuration = 0;
            m_currentFinger[slot] = record;
            RaiseGuarded(OnTouchDown, "TouchManager.OnTouchDown", *record);
            // One flag serves all fingers, so a second finger going down arms it again for the
            // first as well. It is set after OnTouchDown, overriding any value a listener gave it
            // there.
            oneMoveTypePerTouch = true;
            break;
        }
        case engine::FingerPhase::Moved:
        case engine::FingerPhase::Stationary: {
            if (!IsTouchInRectZone(p)) return;
            // Held locally: a listener may not drop the record mid-call.
            if (std::shared_ptr<FingerTouch> record = m_currentFinger[slot]) {
                record->current = p;
                // The table still holds the position from the finger's last processed frame,
                // because it is overwritten only after the switch.
                record->previous = m_previousPos[slot];
                record->isOverUI = engine::UiEventSystem::IsPointerOverUi(f);
                // The down frame counts as 0 and the lift frame adds nothing: three held frames of
                // 0.02 s between them give 0.06 s.
                record->holdDuration += engine::Time::DeltaTime();
                OnHeld(*record);
            }
            break;
        }
        case engine::FingerPhase::Ended: {
            // The zone is not checked here, so a finger that slid out still gets its end
            // callbacks. The record keeps the position of its last held frame, and the slot is
            // cleared only after OnUp, so listeners can still find it through CurrentFinger.
            if (std::shared_ptr<FingerTouch> record = m_currentFinger[slot]) OnUp(*record);
            m_currentTouchState = TouchState::NONE;
            m_currentFinger[slot] = nullptr;
            break;
        }
        case engine::FingerPhase::Cancelled:  // its record ended above
            m_currentTouchState = TouchState::NONE;
            break;
        }
        m_previousPos[slot] = p;
    }
}

void TouchManager::OnHeld(const FingerTouch& record) {
    RaiseGuarded(OnTouchHeld, "TouchManager.OnTouchHeld", record);
    const TouchManagerSettings* settings = m_settings.Get();
    if (!settings || !settings->useMoveType || !oneMoveTypePerTouch) return;
    TouchMoveType type = TouchMoveType::None;
    if (!DetectMoveTypes(record.delta(), type)) return;
    // LastMoveType and the flag are updated after the raise, so an OnMove listener still reads the
    // earlier move type.
    RaiseGuarded(OnMove, "TouchManager.OnMove", type);
    m_lastMoveType = type;
    oneMoveTypePerTouch = false;
}

void TouchManager::OnUp(const FingerTouch& record) {
    const TouchManagerSettings* settings = m_settings.Get();
    if (settings && settings->useDragRestriction && IsDragRestrictionApply(record.diff()))
        RaiseGuarded(OnTouchUpAfterDrag, "TouchManager.OnTouchUpAfterDrag", record);
    else
        RaiseGuarded(OnTouchUpNoDrag, "TouchManager.OnTouchUpNoDrag", record);
    // A listener of the first raise may have changed the asset.
    settings = m_settings.Get();
    // The tap test looks at time alone, so a quick swipe can raise both OnTouchUpAfterDrag and
    // OnTap.
    if (settings && record.holdDuration <= settings->TapTreshold) RaiseGuarded(OnTap, "TouchManager.OnTap", record);
    RaiseGuarded(OnTouchUp, "TouchManager.OnTouchUp", record);
}

// Leaves the touch state alone; UpdateTouch resets it when its walk reaches the cancelled entry.
void TouchManager::OnCancelled(int fingerId) {
    if (fingerId < 0 || fingerId >= SlotCount()) return;
    const auto slot = static_cast<std::size_t>(fingerId);
    // Held locally: a listener may not drop the record mid-call. Nobody
    // lifted the finger, so it is no tap and no drag or no-drag end.
    if (std::shared_ptr<FingerTouch> record = m_currentFinger[slot])
        RaiseGuarded(OnTouchUp, "TouchManager.OnTouchUp", *record);
    m_currentFinger[slot] = nullptr;
}

bool TouchManager::IsTouchInRectZone(engine::Vector2 pos) const {
    const TouchManagerSettings* settings = m_settings.Get();
    if (!settings || !settings->useRectZone) return true;
    // The inequality acts as exclusive-or: with touchZoneInverse set, a point inside the rectangle
    // is rejected and one outside is accepted.
    return m_inputRect.Contains(pos) != settings->touchZoneInverse;
}

void TouchManager::SetRectZone(const engine::Rect& rectZone) {
    const auto w = static_cast<float>(engine::Screen::Width());
    const auto h = static_cast<float>(engine::Screen::Height());
    // On a 1920 × 1080 screen, a zone of x 0.5, y 0, width 0.5, height 1 becomes x 960, y 0, width
    // 960, height 1080.
    m_inputRect = engine::Rect(rectZone.x * w, rectZone.y * h, rectZone.width * w, rectZone.height * h);
}

void TouchManager::SetSensitivity(float s) {
    // NaN is replaced first because clamp would pass it through. Sensitivity 0.75 on a 1920 × 1080
    // screen gives thresholds of 480 and 270 pixels per second; 1 gives zero, so any movement
    // passes.
    s = std::clamp(std::isnan(s) ? 0.0f : s, 0.0f, 1.0f);
    m_moveTypeTresholds = engine::Vector2((1.0f - s) * static_cast<float>(engine::Screen::Width()),
                                          (1.0f - s) * static_cast<float>(engine::Screen::Height()));
}

void TouchManager::ActivateMoveTypes() {
    TouchManagerSettings* settings = m_settings.Get();
    if (!settings) return;
    settings->useMoveType = true;
    SetSensitivity(settings->moveTypeSensitivity);
}

void TouchManager::DeactivateMoveTypes() {
    if (TouchManagerSettings* settings = m_settings.Get()) settings->useMoveType = false;
}

bool TouchManager::DetectMoveTypes(engine::Vector2 delta, TouchMoveType& moveType) const {
    moveType = TouchMoveType::None;
    const float dt = engine::Time::DeltaTime();
    // No game time passed (paused): no speed can be measured.
    if (!(dt > 0.0f)) return false;
    const float vx = delta.x / dt;
    const float vy = delta.y / dt;
    // Horizontal wins even when vertical is faster. With thresholds 480 and 270, a delta of (10,
    // -40) over 0.02 s is (500, -2000) pixels per second and reports Right.
    if (std::fabs(vx) > m_moveTypeTresholds.x) {
        moveType = vx < 0 ? TouchMoveType::Left : TouchMoveType::Right;
    } else if (std::fabs(vy) > m_moveTypeTresholds.y) {
        moveType = vy < 0 ? TouchMoveType::Down : TouchMoveType::Up;
    }
    return moveType != TouchMoveType::None;
}

bool TouchManager::IsDragRestrictionApply(engine::Vector2 delta) const {
    const TouchManagerSettings* settings = m_settings.Get();
    if (!settings) return false;
    const float threshold = settings->dragTreshold;
    // The screen size is read at the time of the call, unlike the stored zone. A threshold of 0.25
    // on a width of 1920 means 480 pixels, and exactly 480 is not yet a drag.
    if (std::fabs(delta.x) > threshold * static_cast<float>(engine::Screen::Width())) return true;
    return std::fabs(delta.y) > threshold * static_cast<float>(engine::Screen::Height());
}

bool TouchManager::IsPointerOverUI() {
    return engine::UiEventSystem::IsPointerOverUi(-1) || engine::UiEventSystem::IsPointerOverUi(0);
}

}  // namespace PellkinTools::TouchInput
