// The OpenGL backend, drawn offscreen and read back: what a player would see.

#include <cstring>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Bitmap.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Texture.h"
#include "tests/support/RenderFixture.h"

namespace render_test {
namespace {

using namespace engine;

constexpr int kMid = GlFixture::kSize / 2;
// Unlike every colour the tests draw, so a pixel can't pass for background by chance.
const Color kClear{0.2f, 0.4f, 0.6f, 1};

class GlRenderTest : public GlFixture {
protected:
    // Stands at z = -5 looking along +z, so it sees the faces that point to -z. Tests that add no
    // light get full-colour surfaces and can compare pixels with plain colours.
    Camera& Eye() {
        Camera& c = MakeCamera({0, 0, -5});
        c.clearColor = kClear;
        return c;
    }
};

TEST_F(GlRenderTest, ARedCubeShowsRedAtItsProjectedCentreAndTheClearColourAtTheCorners) {
    Camera& camera = Eye();
    Renderer& cube = MakeShape(PrimitiveMesh::Cube, Color::red, {0.6f, -0.4f, 0});
    Bitmap image = Draw();
    // Projects the cube's centre instead of fixing a pixel, so the test also ties WorldToScreen to
    // what the backend really draws.
    Vector3 centre = camera.WorldToScreen(cube.HostTransform().Position());
    EXPECT_TRUE(Near(PixelAt(image, static_cast<int>(centre.x), static_cast<int>(centre.y)), Color::red));
    EXPECT_GT(centre.x, kMid);  // right of the middle and below it: x right, y up
    EXPECT_LT(centre.y, kMid);
    for (auto [x, y] : {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}})
        EXPECT_TRUE(Near(PixelAt(image, x, y), kClear)) << x << ", " << y;
    // One shape costs one call; clearing is not counted.
    EXPECT_EQ(m_gl->DrawCalls(), 1);
}

TEST_F(GlRenderTest, ACullingMaskHidesALayer) {
    Camera& camera = Eye();
    MakeShape(PrimitiveMesh::Cube, Color::red, {}, 9);
    // Shows that the cube is visible at first; otherwise the check after the mask change would
    // pass on an empty view.
    EXPECT_TRUE(Near(PixelAt(Draw(), kMid, kMid), Color::red));
    camera.cullingMask = ~(1 << 9);
    EXPECT_TRUE(Near(PixelAt(Draw(), kMid, kMid), kClear));
}

TEST_F(GlRenderTest, TheLightFacingASurfaceLightsItAndFacingAwayLeavesTheAmbient) {
    Eye();
    MakeShape(PrimitiveMesh::Cube, Color::white);
    SceneObject& sky = Make("Sky");
    Light* ambient = sky.Add<Light>();
    ambient->kind = LightKind::Ambient;
    ambient->intensity = 0.25f;
    SceneObject& sun = Make("Sun");
    sun.Add<Light>()->intensity = 0.5f;  // along +z: onto the face the camera sees
    // The light meets the face head-on, so it counts in full: 0.25 ambient + 0.5 = 0.75.
    EXPECT_TRUE(Near(PixelAt(Draw(), kMid, kMid), Color(0.75f, 0.75f, 0.75f)));
    sun.GetTransform().EulerAngles({0, 180, 0});  // from behind
    // Light from behind adds nothing, but it must not subtract either: the result stays at 0.25
    // rather than 0.25 - 0.5.
    EXPECT_TRUE(Near(PixelAt(Draw(), kMid, kMid), Color(0.25f, 0.25f, 0.25f)));
}

TEST_F(GlRenderTest, AScrolledBaseMapOffsetMovesTheTexture) {
    // A PNG of two columns, red then green, over a quad that fills the view.
    Bitmap png;
    png.width = 2;
    png.height = 1;
    // Four bytes a pixel, red, green, blue and alpha, both pixels opaque.
    png.pixels = {255, 0, 0, 255, 0, 255, 0, 255};
    std::filesystem::path file = DataDir() / "halves.png";
    ASSERT_TRUE(WritePng(file, png, false));
    Texture* texture = Texture::Load(file.string());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 2);
    // Smoothing would blend the two columns where they meet; without it each half is one flat
    // colour.
    texture->smooth = false;

    Camera& camera = Eye();
    camera.orthographic = true;
    // Half of the quad's height of 1, so the view ends exactly at its edges.
    camera.orthographicHalfHeight = 0.5f;
    Renderer& quad = MakeShape(PrimitiveMesh::Quad, Color::white);
    Material& material = quad.OwnMaterial();
    material.baseMap = texture;
    // The middle of each half, as far as possible from the seam and the edges.
    const int left = kSize / 4, right = 3 * kSize / 4;
    Bitmap before = Draw();
    EXPECT_TRUE(Near(PixelAt(before, left, kMid), Color::red));
    EXPECT_TRUE(Near(PixelAt(before, right, kMid), Color::green));
    // The offset is added to the texture coordinate: the left pixel reads 0.25 + 0.5 = 0.75, which
    // is green, and the right one 1.25, which wraps to 0.25, red.
    material.TextureOffset(Material::kBaseMap, {0.5f, 0});
    Bitmap after = Draw();
    EXPECT_TRUE(Near(PixelAt(after, left, kMid), Color::green));
    EXPECT_TRUE(Near(PixelAt(after, right, kMid), Color::red));
    // Whole numbers drop out: 7.5 acts as 0.5 and 3 as 0, so the picture is the same as before.
    material.TextureOffset(Material::kBaseMap, {7.5f, 3});  // it wraps, for ever
    EXPECT_TRUE(Near(PixelAt(Draw(), left, kMid), Color::green));
    EXPECT_TRUE(Near(PixelAt(Draw(), right, kMid), Color::red));
    // The shared material is untouched, so another renderer of it stays plain.
    EXPECT_EQ(quad.material->baseMap, nullptr);
}

TEST_F(GlRenderTest, ALineAndParticlesDraw) {
    Eye();
    LineRenderer* line = Make("Line").Add<LineRenderer>();
    line->PointCount(2);
    line->Point(0, {-3, 0, 0});
    line->Point(1, {3, 0, 0});
    line->width = 0.3f;
    line->color = Color::yellow;
    Bitmap image = Draw();
    EXPECT_TRUE(Near(PixelAt(image, kMid, kMid), Color::yellow));
    // Ten pixels above the middle is already outside the line, so its width has an upper bound
    // too.
    EXPECT_TRUE(Near(PixelAt(image, kMid, kMid + 10), kClear));
    line->Enabled(false);
    EXPECT_TRUE(Near(PixelAt(Draw(), kMid, kMid), kClear));

    SceneObject& o = Make("Sparks");
    o.GetTransform().Position({0, 1, 0});
    ParticleEffect* sparks = o.Add<ParticleEffect>();
    // Without speed the particle stays where it was emitted, so its pixel can be computed.
    sparks->startSpeed = 0;
    sparks->startSize = 1;
    sparks->startColor = Color::green;
    // Emitted by hand and drawn without a frame in between.
    sparks->Emit(1);
    Bitmap withSparks = Draw();
    Vector3 at = Camera::Main()->WorldToScreen({0, 1, 0});
    EXPECT_TRUE(Near(PixelAt(withSparks, static_cast<int>(at.x), static_cast<int>(at.y)), Color::green));
    EXPECT_TRUE(Near(PixelAt(withSparks, kMid, 4), kClear));
}

// A white quad turned 30 degrees on the clear colour: along each row its
// slanted edges cross the pixels. The count of pixels whose red lies clearly
// between the two colours (a share of a pixel covered).
int EdgePixels(const Bitmap& image) {
    int between = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float r = PixelAt(image, x, y).r;
            if (r > kClear.r + 0.05f && r < 1 - 0.05f) ++between;
        }
    return between;
}

TEST_F(GlRenderTest, MultisamplingBlendsTheEdgesAndOffLeavesThemHard) {
    Camera& camera = Eye();
    camera.orthographic = true;
    camera.orthographicHalfHeight = 1;
    Renderer& quad = MakeShape(PrimitiveMesh::Quad, Color::white);
    quad.HostTransform().Rotation(Quaternion::Euler(0, 0, 30));
    struct Case {
        int samples, expected;
    };
    for (Case c : {Case{1, 1}, Case{4, 4}, Case{1, 1}}) {
        m_gl->Multisample(c.samples);
        Bitmap image = Draw();
        EXPECT_EQ(m_gl->Samples(), c.expected);
        EXPECT_TRUE(Near(PixelAt(image, kMid, kMid), Color::white)) << c.samples;
        EXPECT_TRUE(Near(PixelAt(image, 1, 1), kClear)) << c.samples;
        if (c.samples > 1) {
            // The quad's four edges each give about one such pixel a row.
            EXPECT_GT(EdgePixels(image), kSize) << "an edge with 4 samples shows no blended pixels";
        } else {
            EXPECT_EQ(EdgePixels(image), 0) << "an edge without multisampling shows blended pixels";
        }
    }
    // A screenshot is taken from the resolved frame.
    m_gl->Multisample(4);
    std::filesystem::path file = DataDir() / "edges.png";
    Render().RequestScreenshot(file);
    Render().Render();
    std::optional<Bitmap> png = ReadPng(file);
    ASSERT_TRUE(png);
    EXPECT_GT(EdgePixels(*png), kSize);
    EXPECT_TRUE(Near(PixelAt(*png, kMid, kMid), Color::white));
}

TEST_F(GlRenderTest, AScreenshotIsAnOpaquePngTheRightWayUp) {
    Camera& camera = Eye();
    camera.clearColor = {0, 0, 1, 0};  // a transparent clear must still come out opaque
    camera.orthographic = true;
    camera.orthographicHalfHeight = 1;
    Renderer& top = MakeShape(PrimitiveMesh::Quad, Color::red, {0, 0.5f, 0});
    // The view is 2 high and 2 wide, and the quad now covers y 0 to 1 across all of it: red above,
    // the blue clear colour below.
    top.HostTransform().LocalScale({2, 1, 1});
    std::filesystem::path file = DataDir() / "shot.png";
    std::vector<bool> saved;
    Render().onScreenshot = [&](const std::filesystem::path&, bool ok, const std::string&) { saved.push_back(ok); };
    // Only asks for the picture; the next Render writes it and reports through the callback.
    Render().RequestScreenshot(file);
    Render().Render();  // draws, saves, presents
    EXPECT_EQ(saved, std::vector<bool>{true});
    EXPECT_EQ(Render().FramesPresented(), 1);

    std::optional<Bitmap> png = ReadPng(file);  // rows bottom-up again
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, kSize);
    EXPECT_TRUE(Near(PixelAt(*png, kMid, kSize - 4), Color::red));
    EXPECT_TRUE(Near(PixelAt(*png, kMid, 4), Color::blue));
    // Alpha of the first pixel, which lies in the bottom row, where only the transparent clear
    // colour was drawn.
    EXPECT_EQ(png->pixels[3], 255);

    // As any image reader sees it: the top row first, red; the bottom blue.
    int w = 0, h = 0, channels = 0;
    // Reads the file without ReadPng: if writing and reading both turned the picture over, the two
    // mistakes would cancel out above. The 4 asks for four channels whatever the file holds.
    std::uint8_t* raw = stbi_load(file.c_str(), &w, &h, &channels, 4);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw[0], 255);
    EXPECT_EQ(raw[2], 0);
    // (h - 1) * w * 4 is where the last row starts; + 2 is its blue and + 3 its alpha.
    EXPECT_EQ(raw[static_cast<std::size_t>((h - 1) * w * 4) + 2], 255);
    EXPECT_EQ(raw[static_cast<std::size_t>((h - 1) * w * 4) + 3], 255);
    stbi_image_free(raw);
}

// The browser build compiles the same shader sources as GLSL ES 3.00
// (WebGL2), which refuses much that desktop GLSL takes (an int where a float
// is wanted, a missing precision): each program, with the browser's version
// line, must compile here too, where the driver speaks ES 3.0's language.
TEST_F(GlRenderTest, EveryShaderAlsoCompilesAsTheBrowserBuildsGlslEs) {
    if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility"))
        GTEST_SKIP() << "the driver has no GLSL ES 3.00 (GL_ARB_ES3_compatibility)";
    const std::size_t desktopLine = std::strlen(TOLM_GLSL_DESKTOP);
    auto compile = [&](GLenum kind, const char* source, std::string& log) {
        ASSERT_EQ(std::string(source).rfind(TOLM_GLSL_DESKTOP, 0), 0u) << "a shader without the version line";
        const std::string browser = std::string(TOLM_GLSL_BROWSER) + (source + desktopLine);
        const char* text = browser.c_str();
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        if (!ok) log += info;
        glDeleteShader(shader);
    };
    const struct {
        const char* name;
        const char* vertex;
        const char* fragment;
    } programs[] = {{"mesh", gl_shaders::kMeshVertex, gl_shaders::kMeshFragment},
                    {"line", gl_shaders::kLineVertex, gl_shaders::kLineFragment},
                    {"particle", gl_shaders::kParticleVertex, gl_shaders::kParticleFragment},
                    {"ui", gl_shaders::kUiVertex, gl_shaders::kUiFragment}};
    for (const auto& program : programs) {
        std::string log;
        compile(GL_VERTEX_SHADER, program.vertex, log);
        compile(GL_FRAGMENT_SHADER, program.fragment, log);
        EXPECT_EQ(log, "") << "the " << program.name << " shaders as GLSL ES 3.00";
    }
}

}  // namespace
}  // namespace render_test
