#pragma once
// Fixtures for rendering tests.
//
// SceneFixture: a test world whose screen is a given size, with helpers to
// place cameras and shapes; no drawing (projections and frame lists are CPU
// work and need no GPU).
//
// GlFixture: the same, drawn by the OpenGL backend into a small window of
// SDL's offscreen driver (Mesa's software renderer: no display, no GPU).
// Pixels are read back before the frame is presented.

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/TestWorld.h"

namespace render_test {

class SceneFixture : public tolm::testing::TestWorld {
protected:
    void UseScreen(int width, int height) {
        engine::ScreenInfo screen;
        screen.width = screen.displayWidth = width;
        screen.height = screen.displayHeight = height;
        engine::ScreenState::Of(World()).Set(screen);
    }

    engine::Camera& MakeCamera(const engine::Vector3& position = {0, 0, -5},
                               const engine::Quaternion& rotation = engine::Quaternion::identity) {
        engine::SceneObject& o = Make("Camera");
        o.GetTransform().SetPositionAndRotation(position, rotation);
        return *o.Add<engine::Camera>();
    }

    engine::Renderer& MakeShape(engine::PrimitiveMesh mesh, const engine::Color& color,
                                const engine::Vector3& position = {}, int layer = 0) {
        engine::SceneObject& o = Make("Shape");
        o.Layer(layer);
        o.GetTransform().Position(position);
        engine::Renderer* r = o.Add<engine::Renderer>();
        r->mesh = mesh;
        engine::Material& m = World().CreateAsset<engine::Material>("Test material");
        m.color = color;
        r->SetMaterial(&m);
        return *r;
    }

    engine::RenderSystem& Render() { return engine::RenderSystem::Of(World()); }
};

class GlFixture : public SceneFixture {
public:
    static constexpr int kSize = 64;

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Gathers and draws the frame, and reads it back.
    engine::Bitmap Draw();

    static std::unique_ptr<engine::Window> s_window;
    static std::string s_error;
    engine::GlBackend* m_gl = nullptr;
};

// The pixel at (x, y), origin bottom-left.
engine::Color PixelAt(const engine::Bitmap& image, int x, int y);
// Every channel (but alpha) within `tolerance` (0..1) of the colour.
::testing::AssertionResult Near(const engine::Color& actual, const engine::Color& expected,
                                float tolerance = 3.0f / 255.0f);

}  // namespace render_test
