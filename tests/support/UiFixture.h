#pragma once
// UiFixture: a test world with a screen of a chosen size, an overlay canvas
// and scripted input, with helpers to make UI elements under it.

#include <memory>

#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Timeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace ui_test {

class UiFixture : public tolm::testing::TestWorld {
protected:
    UiFixture() {
        UseScreen(540, 960);
        AddScript();
    }

    // TestWorld's rebuild, with the new world given the same screen and
    // scripted input of its own.
    void RebuildWorld() {
        const engine::ScreenInfo screen = engine::ScreenState::Of(World()).Info();
        TestWorld::RebuildWorld();
        engine::ScreenState::Of(World()).Set(screen);
        AddScript();
    }

    void UseScreen(int width, int height) {
        engine::ScreenInfo screen;
        screen.width = screen.displayWidth = width;
        screen.height = screen.displayHeight = height;
        engine::ScreenState::Of(World()).Set(screen);
    }

    engine::Canvas& MakeCanvas(int sortingOrder = 0) {
        engine::Canvas* c = Make("Canvas").Add<engine::Canvas>();
        c->sortingOrder = sortingOrder;
        return *c;
    }

    // A rect under parent with fixed anchors at `anchor`, centred at `position`.
    engine::UiRect& MakeRect(engine::SceneObject& parent, engine::Vector2 position, engine::Vector2 size,
                             engine::Vector2 anchor = {0, 0}, const char* name = "Rect") {
        engine::UiRect* r = Make(name, &parent).Add<engine::UiRect>();
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = position;
        r->sizeDelta = size;
        return *r;
    }

    engine::Image& MakeImage(engine::SceneObject& parent, engine::Vector2 position, engine::Vector2 size,
                             const engine::Color& color = engine::Color::white, const char* name = "Image") {
        engine::UiRect& r = MakeRect(parent, position, size, {0, 0}, name);
        engine::Image* image = r.Host().Add<engine::Image>();
        image->color = color;
        return *image;
    }

    // Queues an input event for a frame (frames count from 1).
    void At(std::int64_t frame, const engine::InputEvent& e) { m_script->Add(frame, e); }

    engine::UiSystem& Ui() { return engine::UiSystem::Of(World()); }

private:
    void AddScript() {
        m_script = &static_cast<engine::ScriptedInput&>(
                engine::InputSystem::Of(World()).AddSource(std::make_unique<engine::ScriptedInput>()));
    }

    engine::ScriptedInput* m_script = nullptr;
};

}  // namespace ui_test
