#pragma once
// A test world whose input comes from a script built in the test: each
// frame's state is read after stepping that frame.

#include <string>

#include "engine/input/InputSystem.h"
#include "engine/input/Timeline.h"
#include "tests/support/TestWorld.h"

namespace input_test {

class InputFixture : public tolm::testing::TestWorld {
protected:
    InputFixture() { Attach(); }

    // A new script on a rebuilt world (frames count from 1 again).
    void Attach(bool mouseAsTouch = true) {
        RebuildWorld();
        engine::InputSystem& system = engine::InputSystem::Of(World());
        system.MouseAsTouch(mouseAsTouch);
        m_script = &static_cast<engine::ScriptedInput&>(system.AddSource(std::make_unique<engine::ScriptedInput>()));
    }

    engine::InputSystem& System() { return engine::InputSystem::Of(World()); }

    void At(std::int64_t frame, const engine::InputEvent& e) { m_script->Add(frame, e); }
    void MouseDown(std::int64_t frame, float x, float y) {
        At(frame, engine::InputEvent::Mouse(engine::InputEventType::MouseDown, {x, y}));
    }
    void MouseUp(std::int64_t frame, float x, float y) {
        At(frame, engine::InputEvent::Mouse(engine::InputEventType::MouseUp, {x, y}));
    }
    void MouseMove(std::int64_t frame, float x, float y) {
        At(frame, engine::InputEvent::Mouse(engine::InputEventType::MouseMove, {x, y}));
    }
    void Finger(std::int64_t frame, engine::InputEventType type, int id, float x = 0, float y = 0) {
        At(frame, engine::InputEvent::Touch(type, id, {x, y}));
    }

private:
    engine::ScriptedInput* m_script = nullptr;
};

// "B" began, "M" moved, "S" stationary, "E" ended, "C" cancelled, each with
// its finger id: "0B 1S".
std::string Phases(std::span<const engine::Touch> touches);

}  // namespace input_test
