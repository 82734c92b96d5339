#include "tools/input/TouchInputHandler.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace PellkinTools::TouchInput {

namespace {

// The handler's statics, kept per World so that each World (a test's, the
// game's) has its own handler and manager, and the manager dies with it.
class TouchInputState final : public engine::WorldService {
public:
    explicit TouchInputState(engine::World&) {}

    engine::Ref<TouchInputHandler> instance;
    std::unique_ptr<TouchManager> manager;
    bool reportedUnavailable = false;
};

TouchInputState* State() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? &world->Service<TouchInputState>() : nullptr;
}

}  // namespace

TOLM_REFLECT(TouchInputHandler, "PellkinTools.TouchInput.TouchInputHandler") {
    t.Field<&TouchInputHandler::Settings>("Settings");
    t.Field<&TouchInputHandler::autoEnabledOnStart>("autoEnabledOnStart");
}

TouchInputHandler* TouchInputHandler::INSTANCE() {
    TouchInputState* state = State();
    return state ? state->instance.Get() : nullptr;
}

TouchManager* TouchInputHandler::ExistingTouchManager() {
    engine::World* world = engine::World::CurrentOrNull();
    TouchInputState* state = world ? world->FindService<TouchInputState>() : nullptr;
    return state ? state->manager.get() : nullptr;
}

TouchManager* TouchInputHandler::TOUCH_MANAGER() {
    TouchInputState* state = State();
    if (!state) return nullptr;
    if (state->manager) return state->manager.get();
    TouchInputHandler* handler = state->instance.Get();
    TouchManagerSettings* settings = handler ? handler->Settings.Get() : nullptr;
    if (!settings) {
        // Once per World: a listener asking every frame would bury the log.
        if (!state->reportedUnavailable) {
            state->reportedUnavailable = true;
            engine::Log::Error(handler ? "[TouchInput] TouchInputHandler has no Settings asset: no touch manager"
                                       : "[TouchInput] touch manager asked for before any TouchInputHandler exists");
        }
        return nullptr;
    }
    state->manager = std::make_unique<TouchManager>(*settings);
    return state->manager.get();
}

void TouchInputHandler::SetCursorMode(CursorMode mode) {
    if (!USE_CURSOR_MODE) return;
    engine::Input::CursorLocked(mode == CursorMode::NAV3D);
}

void TouchInputHandler::OnCreate() {
    if (TouchInputState* state = State()) {
        TouchInputHandler* previous = state->instance.Get();
        if (previous && previous != this) engine::Destroy(&previous->Host());
        state->instance = this;
    }
    if (autoEnabledOnStart) {
        StopDelayedActivation();
        m_isInputActive = true;
    }
}

void TouchInputHandler::Update() {
    // A replaced handler lives until the end of the frame; it must not
    // process the touch list a second time.
    if (!m_isInputActive || INSTANCE() != this) return;
    if (TouchManager* manager = TOUCH_MANAGER()) manager->UpdateTouch();
}

void TouchInputHandler::OnDestroy() {
    engine::World* world = engine::World::CurrentOrNull();
    TouchInputState* state = world ? world->FindService<TouchInputState>() : nullptr;
    if (state && state->instance == this) state->instance = nullptr;
}

void TouchInputHandler::StopDelayedActivation() {
    if (m_delayActivationRoutine.Valid()) StopRoutine(m_delayActivationRoutine);
    m_delayActivationRoutine = {};
}

void TouchInputHandler::SetActive(bool value) {
    StopDelayedActivation();
    m_isInputActive = value;
}

void TouchInputHandler::Initialise() {
    StopDelayedActivation();
    m_isInputActive = true;
}

void TouchInputHandler::ResetControls() {}

void TouchInputHandler::SetActiveWithDelay(bool value, float delay) {
    StopDelayedActivation();
    m_delayActivationRoutine = StartRoutine(DelayedActivation(value, delay));
}

engine::Routine TouchInputHandler::DelayedActivation(bool value, float delay) {
    co_await engine::WaitSeconds{delay};
    // This routine is the pending activation: forget its handle rather than
    // stop it from inside itself.
    m_delayActivationRoutine = {};
    SetActive(value);
}

}  // namespace PellkinTools::TouchInput
