/*
 * Opens one offscreen window for the whole test suite and gives each test a backend of its own on
 * it. A failure to open is kept in s_error and reported by SetUp, which stops the test before its
 * body runs. Draw renders the gathered frame and reads it back, for PixelAt and Near to check.
 */
#include "tests/support/RenderFixture.h"

#include <cmath>
#include <sstream>

namespace render_test {

using namespace engine;

std::unique_ptr<Window> GlFixture::s_window;
std::string GlFixture::s_error;

void GlFixture::SetUpTestSuite() {
    WindowOptions options;
    options.offscreen = true;
    options.width = kSize;
    options.height = kSize;
    options.resizable = false;
    s_window = Window::Open(options, &s_error);
}

void GlFixture::TearDownTestSuite() { s_window.reset(); }

void GlFixture::SetUp() {
    ASSERT_TRUE(s_window) << "no offscreen OpenGL 3.3 context: " << s_error;
    UseScreen(kSize, kSize);
    std::string error;
    std::unique_ptr<GlBackend> gl = GlBackend::Create(*s_window, &error);
    ASSERT_TRUE(gl) << error;
    // Taken before the move, which leaves gl null; the render system then owns the backend and
    // m_gl only borrows it.
    m_gl = gl.get();
    Render().Backend(std::move(gl));
}

Bitmap GlFixture::Draw() {
    RenderSystem& render = Render();
    render.Backend().Draw(render.Gather());
    return m_gl->ReadPixels();
}

Color PixelAt(const Bitmap& image, int x, int y) {
    // Four bytes a pixel, row after row: at width 64, (32, 1) starts at byte (64 + 32) * 4 = 384.
    std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    return {image.pixels[i] / 255.0f, image.pixels[i + 1] / 255.0f, image.pixels[i + 2] / 255.0f,
            image.pixels[i + 3] / 255.0f};
}

::testing::AssertionResult Near(const Color& actual, const Color& expected, float tolerance) {
    if (std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
        std::fabs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "pixel (" << actual.r * 255 << ", " << actual.g * 255 << ", " << actual.b * 255 << "), expected ("
      << expected.r * 255 << ", " << expected.g * 255 << ", " << expected.b * 255 << ")";
    return ::testing::AssertionFailure() << s.str();
}

}  // namespace render_test
