#pragma once
// TouchFixture: a test world with a 540×960 screen, scripted fingers (the
// mouse is not reported as touch), a settings asset and an active touch
// handler built from it. A probe logs every manager callback as words:
//   "d0" down, "h0" held, "u0" up, "nd0" up without drag, "ad0" up after
//   drag, "t0" tap (the digit is the finger id), "m:R" move type (U D R L),
//   "p" pinch, "r" turn.

#include <memory>
#include <string>

#include "engine/core/Screen.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Timeline.h"
#include "tests/support/TestWorld.h"
#include "tools/input/TouchInputHandler.h"
#include "tools/input/TouchManager.h"

namespace PellkinTools::TouchInput::test {

class TouchFixture : public tolm::testing::TestWorld {
public:
    TouchFixture() { Prepare(); }

    // A fresh world (for table-driven cases), set up as in the constructor.
    void Reset() {
        RebuildWorld();
        Prepare();
    }

    void UseScreen(int width, int height) {
        engine::ScreenInfo screen;
        screen.width = screen.displayWidth = width;
        screen.height = screen.displayHeight = height;
        engine::ScreenState::Of(World()).Set(screen);
    }

    // Queues a finger event for a frame (frames count from 1).
    void Down(std::int64_t frame, int finger, engine::Vector2 p) {
        Touch(frame, engine::InputEventType::TouchDown, finger, p);
    }
    void Move(std::int64_t frame, int finger, engine::Vector2 p) {
        Touch(frame, engine::InputEventType::TouchMove, finger, p);
    }
    void Up(std::int64_t frame, int finger, engine::Vector2 p) {
        Touch(frame, engine::InputEventType::TouchUp, finger, p);
    }
    // The platform takes the finger away (as at a loss of focus).
    void Cancel(std::int64_t frame, int finger) { Touch(frame, engine::InputEventType::TouchCancel, finger, {}); }
    void Touch(std::int64_t frame, engine::InputEventType type, int finger, engine::Vector2 p) {
        m_script->Add(frame, engine::InputEvent::Touch(type, finger, p));
    }

    // The handler's manager, built on first use; listens with the probe.
    TouchManager& Manager() {
        TouchManager* m = TouchInputHandler::TOUCH_MANAGER();
        if (!m) throw std::runtime_error("no touch manager");
        if (!m_listening) Listen(*m);
        return *m;
    }

    TouchManagerSettings& Settings() { return *settings; }
    const std::string& Log() const { return m_log; }

    TouchManagerSettings* settings = nullptr;
    TouchInputHandler* handler = nullptr;

private:
    void Prepare() {
        m_script = &static_cast<engine::ScriptedInput&>(
                engine::InputSystem::Of(World()).AddSource(std::make_unique<engine::ScriptedInput>()));
        engine::InputSystem::Of(World()).MouseAsTouch(false);
        UseScreen(540, 960);
        settings = &World().CreateAsset<TouchManagerSettings>("TouchSettings");
        handler = Make("Touch").Add<TouchInputHandler>();
        handler->Settings = settings;
        handler->SetActive(true);
        m_log.clear();
        m_listening = false;
    }

    void Word(const std::string& w) { m_log += (m_log.empty() ? "" : " ") + w; }

    void Listen(TouchManager& m) {
        m_listening = true;
        auto finger = [this](const char* what) {
            return [this, what](const FingerTouch& f) { Word(what + std::to_string(f.id)); };
        };
        m.OnTouchDown.Add(finger("d"));
        m.OnTouchHeld.Add(finger("h"));
        m.OnTouchUp.Add(finger("u"));
        m.OnTouchUpNoDrag.Add(finger("nd"));
        m.OnTouchUpAfterDrag.Add(finger("ad"));
        m.OnTap.Add(finger("t"));
        m.OnMove.Add([this](TouchMoveType t) {
            static const char* names[] = {"N", "U", "D", "R", "L"};
            Word(std::string("m:") + names[static_cast<int>(t)]);
        });
        m.OnPinchHeld.Add([this](float) { Word("p"); });
        m.OnTurnHeld.Add([this](float) { Word("r"); });
    }

    engine::ScriptedInput* m_script = nullptr;
    std::string m_log;
    bool m_listening = false;
};

}  // namespace PellkinTools::TouchInput::test
