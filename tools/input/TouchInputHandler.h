#pragma once
// TouchInputHandler: the scene component that owns the game's touch manager.
// It builds the manager lazily from its settings asset, exposes it as
// TOUCH_MANAGER() and calls UpdateTouch every frame while input is active.
//
// One handler at a time: when a handler is created, the previous one's whole
// scene object is destroyed (at the end of the frame) and the new one becomes
// INSTANCE. The manager outlives handlers: it belongs to the World, and a
// later handler reuses it with the settings it was built from.
//
// Execution order −500: the manager's callbacks of a frame run before
// ordinary components' Update, so listeners read this frame's touches.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "tools/input/TouchManager.h"
#include "tools/input/TouchManagerSettings.h"

namespace PellkinTools::TouchInput {

enum class CursorMode : std::int32_t { NAV3D = 0, MENU = 1 };

class TouchInputHandler : public engine::Component {
    TOLM_CLASS(TouchInputHandler, engine::Component)
public:
    static constexpr int executionOrder = -500;

    // When true, SetCursorMode locks and frees the mouse cursor.
    static inline bool USE_CURSOR_MODE = false;

    // The live handler of the current World, or nullptr.
    static TouchInputHandler* INSTANCE();
    // The current World's manager, built on first use from INSTANCE()'s
    // Settings. nullptr when there is no handler yet or it has no settings
    // asset (one error is logged per World, not per call); callers check.
    static TouchManager* TOUCH_MANAGER();
    // The current World's manager if it was built already, or nullptr; never
    // builds one and never logs (for listeners leaving).
    static TouchManager* ExistingTouchManager();

    // Locks the mouse cursor for NAV3D and frees it for MENU, only when
    // USE_CURSOR_MODE is true.
    static void SetCursorMode(CursorMode mode);

    // Whether the handler processes touches each frame (false at creation).
    bool IsInputActive() const { return m_isInputActive; }
    // Always true.
    bool PlayerControllerReady() const { return true; }

    // Stops a pending delayed activation, then sets IsInputActive.
    void SetActive(bool value);
    // Stops a pending delayed activation, then after `delay` seconds of
    // scaled time does SetActive(value). Runs as a routine of this component,
    // so even a zero delay applies in a later frame, and the wait ends with
    // the component.
    void SetActiveWithDelay(bool value, float delay);
    // The pending delayed activation, or an invalid handle.
    const engine::RoutineHandle& DelayActivationRoutine() const { return m_delayActivationRoutine; }

    // Stops a pending delayed activation, then activates input.
    virtual void Initialise();
    // Nothing here; subclasses reset their controls.
    virtual void ResetControls();

    // The settings asset the manager is built from (authored).
    engine::Ref<TouchManagerSettings> Settings;
    // Activate input as soon as the handler is created (authored).
    bool autoEnabledOnStart = false;

protected:
    // Becomes INSTANCE (destroying the previous handler's object), then
    // activates input when autoEnabledOnStart is set.
    void OnCreate() override;
    // UpdateTouch when input is active and the manager is available.
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine DelayedActivation(bool value, float delay);
    void StopDelayedActivation();

    bool m_isInputActive = false;
    engine::RoutineHandle m_delayActivationRoutine;
};

}  // namespace PellkinTools::TouchInput
