/*
 * Checks that a camera's mappings between world and screen agree with each other, with its
 * matrices and with known pixels. The parameterised test sends four points through each of five
 * cameras: to the screen and back, through the view and projection matrices, and along the screen
 * ray. The other test pins exact pixels, then enables, marks and reorders two cameras to see which
 * is main and which draws first. Both set the screen size first, since the pixel results depend on
 * it.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

#include "engine/core/Transform.h"
#include "tests/support/RenderFixture.h"

namespace render_test {
namespace {

using namespace engine;

::testing::AssertionResult Close(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    // Each axis is held to eps on its own, and a NaN fails because its comparison is false.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// GoogleTest finds PrintTo through the argument's type, so a failure prints the case's name
// instead of its raw bytes.
struct CameraCase {
    const char* name;
    bool orthographic;
    Vector3 position;
    Vector3 euler;
    Rect viewport;
    friend void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds just the parameter, because SceneFixture already brings the Test base
// and TestWithParam would bring a second.
class ProjectionTest : public SceneFixture, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(ProjectionTest, WorldToScreenToWorldAndTheScreenRayRoundTrip) {
    UseScreen(540, 960);
    const CameraCase& c = GetParam();
    Camera& camera = MakeCamera(c.position, Quaternion::Euler(c.euler));
    camera.orthographic = c.orthographic;
    camera.fieldOfView = 50;
    camera.orthographicHalfHeight = 4;
    camera.viewport = c.viewport;
    Transform& t = camera.HostTransform();

    const Vector3 points[] = {{0, 0, 0.5f}, {1.5f, -2, 3}, {-3, 4, 10}, {0.2f, 0.1f, 40}};
    for (const Vector3& local : points) {
        Vector3 world = t.TransformPoint(local);  // in front of the camera, whatever its pose
        Vector3 screen = camera.WorldToScreen(world);
        EXPECT_NEAR(screen.z, local.z, 1e-3f);  // depth in front of the camera
        EXPECT_TRUE(Close(camera.ScreenToWorld(screen), world));

        // The GPU's path (projection × view, then the viewport) lands on the same pixel.
        Vector4 clip = camera.ProjectionMatrix() * (camera.ViewMatrix() * Vector4(world, 1));
        Rect px = camera.ViewportPixels();
        // Divided by w, clip coordinates run from -1 to 1 across the view; adding 1 and halving
        // gives 0 to 1 of the viewport, so 0 lands in its middle.
        Vector2 gpu{px.x + (clip.x / clip.w + 1) * 0.5f * px.width, px.y + (clip.y / clip.w + 1) * 0.5f * px.height};
        EXPECT_NEAR(gpu.x, screen.x, 0.05f);
        EXPECT_NEAR(gpu.y, screen.y, 0.05f);

        // The ray through that pixel passes through the point.
        Ray ray = camera.ScreenRay(Vector2(screen.x, screen.y));
        // The dot product below is a distance along the ray only if the direction has unit length.
        EXPECT_NEAR(ray.direction.Magnitude(), 1, 1e-5f);
        Vector3 toPoint = world - ray.origin;
        float along = Vector3::Dot(toPoint, ray.direction);
        EXPECT_GT(along, 0);
        // At(along) is the ray's nearest point to the target, so the two coincide only when the
        // ray really passes through it.
        EXPECT_TRUE(Close(ray.At(along), world, 2e-3f));
        // Orthographic rays are parallel, whichever pixel they start from; perspective rays fan
        // out.
        if (c.orthographic) {
            EXPECT_TRUE(Close(ray.direction, t.Forward()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
        Cameras, ProjectionTest,
        ::testing::Values(CameraCase{"Perspective", false, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}},
                          CameraCase{"PerspectiveTurned", false, {2, 3, -4}, {20, -35, 10}, {0, 0, 1, 1}},
                          CameraCase{"PerspectiveViewport", false, {0, 1, -6}, {0, 15, 0}, {0.25f, 0.5f, 0.5f, 0.5f}},
                          CameraCase{"Orthographic", true, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}},
                          CameraCase{"OrthographicTurned", true, {-1, 2, -3}, {30, 60, 0}, {0.1f, 0, 0.8f, 1}}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFixture, KnownPointsLandWhereTheFieldOfViewSaysAndTheMainCameraIsChosen) {
    UseScreen(540, 960);
    Camera& camera = MakeCamera({0, 0, -10});
    camera.fieldOfView = 90;  // at depth d the view is 2d high
    EXPECT_TRUE(Close(camera.WorldToScreen({0, 0, 0}), {270, 480, 10}));
    EXPECT_TRUE(Close(camera.WorldToScreen({0, 10, 0}), {270, 960, 10}));
    // The view is 10 high on each side at depth 10, and 10 * 540 / 960 = 5.625 wide on each side,
    // so this is the bottom left corner.
    EXPECT_TRUE(Close(camera.WorldToScreen({-10 * 540.0f / 960.0f, -10, 0}), {0, 0, 10}));
    camera.orthographic = true;
    camera.orthographicHalfHeight = 5;
    // Orthographic height ignores depth: y 5 is the top edge at any distance, here 3 + 10 = 13.
    EXPECT_TRUE(Close(camera.WorldToScreen({0, 5, 3}), {270, 960, 13}));

    Camera& second = MakeCamera({0, 0, -20});
    EXPECT_EQ(Camera::Main(), &camera);  // none marked: the first to draw
    second.isMain = true;
    EXPECT_EQ(Camera::Main(), &second);
    second.Enabled(false);
    EXPECT_EQ(Camera::Main(), &camera);
    camera.drawOrder = 1;
    second.Enabled(true);
    second.isMain = false;
    EXPECT_EQ(Camera::All().front(), &second);  // a lower draw order draws first
}

}  // namespace
}  // namespace render_test
