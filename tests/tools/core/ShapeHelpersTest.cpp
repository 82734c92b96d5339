// VectorX, LayerMaskX, CameraX, UiRectX, RectX, ColorExtensions and TimeX.

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/math/Random.h"
#include "tests/support/TestWorld.h"
#include "tools/core/CameraX.h"
#include "tools/core/ColorExtensions.h"
#include "tools/core/LayerMaskX.h"
#include "tools/core/RectX.h"
#include "tools/core/TimeX.h"
#include "tools/core/UiRectX.h"
#include "tools/core/VectorX.h"

namespace shape_helpers_test {

using namespace PellkinTools::Core::Extensions;
using engine::Vector2;
using engine::Vector3;

// Checks small value helpers for vectors, masks, rects, colours and timers, largely with literal
// inputs whose results can be worked out by hand. The camera and UI rect helpers are templates, so
// they run here on minimal local types that have just the members they touch. Layer names and the
// random generator are global state: the camera test resets the names it adds, and the rect test
// seeds the generator before it draws.
TEST(VectorXTest, Reshaping) {
    const Vector2 v{1, 2};
    EXPECT_EQ(VectorX::ToVector3XY(v), (Vector3{1, 2, 0}));
    EXPECT_EQ(VectorX::ToVector3YX(v), (Vector3{2, 1, 0}));
    EXPECT_EQ(VectorX::ToVector3XZ(v), (Vector3{1, 0, 2}));
    // The letters say where the input's x and y go, in that order: ZX puts 1 into z and 2 into x,
    // which reads (2, 0, 1). The axis not named becomes 0.
    EXPECT_EQ(VectorX::ToVector3ZX(v), (Vector3{2, 0, 1}));
    EXPECT_EQ(VectorX::ToVector3YZ(v), (Vector3{0, 1, 2}));
    EXPECT_EQ(VectorX::ToVector3ZY(v), (Vector3{0, 2, 1}));
    const Vector3 w{1, 2, 3};
    EXPECT_EQ(VectorX::ToVector2XZ(w), (Vector2{1, 3}));
    EXPECT_EQ(VectorX::ToVector2YZ(w), (Vector2{2, 3}));
    EXPECT_EQ(VectorX::WithY(w, 9), (Vector3{1, 9, 3}));
    EXPECT_EQ(VectorX::WithX(v, 9), (Vector2{9, 2}));
    // The vector is a range from x to y: 10 + 0.25 * 10 = 12.5. Factors outside 0 to 1 are clamped
    // to the ends.
    EXPECT_FLOAT_EQ(VectorX::Lerp({10, 20}, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(VectorX::Lerp({10, 20}, 3), 20);
    EXPECT_FLOAT_EQ(VectorX::Lerp({10, 20}, -1), 10);
}

TEST(LayerMaskXTest, LayersAreTakenModulo32) {
    EXPECT_TRUE(LayerMaskX::Contains(1u << 31, 31));
    // Only the low five bits of the layer count, so -1 means layer 31 and 32 means layer 0.
    EXPECT_TRUE(LayerMaskX::Contains(1u << 31, -1));
    EXPECT_TRUE(LayerMaskX::Contains(1u, 32));
    EXPECT_FALSE(LayerMaskX::Contains(2u, 0));
    EXPECT_TRUE(LayerMaskX::Contains(0xFFFFFFFFu, 17));
}

struct FakeCamera {
    // Signed, with -1 setting all 32 bits, so a new camera includes every layer.
    std::int32_t cullingMask = -1;
};

TEST(CameraXTest, CullingMaskByMaskAndByName) {
    FakeCamera camera;
    EXPECT_TRUE(CameraX::LayerCullingIncludes(camera, 0b1010));
    // Only bit 31 shared: the signed test reads it as not included.
    EXPECT_FALSE(CameraX::LayerCullingIncludes(camera, INT32_MIN));
    CameraX::LayerCullingHide(camera, 0b1010);
    EXPECT_EQ(camera.cullingMask, ~0b1010);
    EXPECT_FALSE(CameraX::LayerCullingIncludes(camera, 0b1000));
    // Layers 1 and 3 were hidden together, and only layer 3 comes back.
    CameraX::LayerCullingShow(camera, 0b1000);
    EXPECT_TRUE(CameraX::LayerCullingIncludes(camera, 0b1000));

    // The name goes into a table shared by the whole process, hence the Reset at the end. Layer 9
    // corresponds to the mask 1 << 9.
    engine::Layers::Name(9, "Water");
    camera.cullingMask = 0;
    CameraX::LayerCullingShow(camera, "Water");
    EXPECT_EQ(camera.cullingMask, 1 << 9);
    EXPECT_TRUE(CameraX::LayerCullingIncludes(camera, "Water"));
    // An unknown name leaves the mask as it is and is never reported as included.
    CameraX::LayerCullingShow(camera, "NoSuchLayer");
    EXPECT_EQ(camera.cullingMask, 1 << 9);
    EXPECT_FALSE(CameraX::LayerCullingIncludes(camera, "NoSuchLayer"));
    CameraX::LayerCullingHide(camera, "Water");
    EXPECT_EQ(camera.cullingMask, 0);
    engine::Layers::Reset();
}

// Offsets as properties, and as fields.
class PropertyRect {
public:
    Vector2 OffsetMin() const { return m_min; }
    void OffsetMin(Vector2 v) { m_min = v; }
    Vector2 OffsetMax() const { return m_max; }
    void OffsetMax(Vector2 v) { m_max = v; }

private:
    // Four different values, so a setter that touched the wrong component would be noticed.
    Vector2 m_min{1, 2}, m_max{3, 4};
};
struct FieldRect {
    Vector2 offsetMin{1, 2}, offsetMax{3, 4};
};

TEST(UiRectXTest, EdgesMoveInwardsForPositiveValues) {
    PropertyRect p;
    UiRectX::SetLeft(p, 5);
    // Top and right are stored negated in the maximum offset, so 6 becomes -6, while left and
    // bottom go into the minimum offset unchanged. The old value is replaced, not added to.
    UiRectX::SetTop(p, 6);
    EXPECT_EQ(p.OffsetMin(), (Vector2{5, 2}));
    EXPECT_EQ(p.OffsetMax(), (Vector2{3, -6}));
    UiRectX::SetRight(p, 7);
    UiRectX::SetBottom(p, 8);
    EXPECT_EQ(p.OffsetMin(), (Vector2{5, 8}));
    EXPECT_EQ(p.OffsetMax(), (Vector2{-7, -6}));

    // Left and top are not set here, so 1 and 4 must survive.
    FieldRect f;
    UiRectX::SetRight(f, 7);
    UiRectX::SetBottom(f, 8);
    EXPECT_EQ(f.offsetMin, (Vector2{1, 8}));
    EXPECT_EQ(f.offsetMax, (Vector2{-7, 4}));
}

TEST(RectXTest, RandomPositionsSpanTheExtentAroundThePosition) {
    engine::Random::Seed(5);
    const engine::Rect rect{10, 20, 4, 2};
    // Both start beyond any possible position, so the first draw replaces them.
    float lowest = 100, highest = -100;
    for (int i = 0; i < 500; ++i) {
        Vector2 p = RectX::GetRandomPosition(rect);
        EXPECT_TRUE(p.x >= 8 && p.x <= 12 && p.y >= 19 && p.y <= 21) << p.x << ", " << p.y;
        lowest = std::min(lowest, p.x);
        highest = std::max(highest, p.x);
    }
    // A rectangle starting at x = 10 would never go below 10. Positions here run from 8 to 12, and
    // the chance that 500 even draws all miss the lowest 0.5 is about 1 in 10^29.
    EXPECT_LT(lowest, 8.5f);  // the extent is centred on (x, y), not starting there
    EXPECT_GT(highest, 11.5f);
}

TEST(ColorExtensionsTest, HexPairsAndChannelSwaps) {
    EXPECT_EQ(ColorExtensions::HexToColor("FF8000"), (engine::Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(ColorExtensions::HexToColor("00ff7f"), (engine::Color{0, 1, 127 / 255.0f, 1}));
    EXPECT_EQ(ColorExtensions::HexToColor("FF"), (engine::Color{1, 0, 0, 1}));  // missing pairs read 0
    // Pairs are read independently: zz and GG give 0, and 10 between them still gives 16.
    EXPECT_EQ(ColorExtensions::HexToColor("zz10GG"), (engine::Color{0, 16 / 255.0f, 0, 1}));
    const engine::Color a{0.1f, 0.2f, 0.3f, 0.4f}, b{0.5f, 0.6f, 0.7f, 0.8f};
    // Red, green and blue come from the second colour, alpha from the first.
    EXPECT_EQ(ColorExtensions::WithColor(a, b), (engine::Color{0.5f, 0.6f, 0.7f, 0.4f}));
    EXPECT_EQ(ColorExtensions::WithAlpha(a, 1), (engine::Color{0.1f, 0.2f, 0.3f, 1}));
}

class TimeXTest : public tolm::testing::TestWorld {};

TEST_F(TimeXTest, TimersOnGameTime) {
    const float start = engine::Time::GameTime();
    // Thirty frames make half a second, so the test world advances by 1/60 s per frame.
    Frames(30);  // 0.5 s
    // The small margin absorbs the rounding of summed frame times.
    EXPECT_TRUE(TimeX::IsTimeUp(start, 0.5f - 1e-4f));
    EXPECT_FALSE(TimeX::IsTimeUp(start, 0.6f));
    EXPECT_NEAR(TimeX::TimeProgression(start, 1), 0.5f, 1e-4);
    // 0.5 s elapsed over 0.25 s would be 2 and is clamped to 1. A start in the future would be
    // negative and is clamped to 0.
    EXPECT_FLOAT_EQ(TimeX::TimeProgression(start, 0.25f), 1);
    EXPECT_FLOAT_EQ(TimeX::TimeProgression(start + 10, 1), 0);
    // A zero duration cannot be divided by: the result is 1 if the start has passed and 0 if it is
    // still to come.
    EXPECT_FLOAT_EQ(TimeX::TimeProgression(start, 0), 1);
    EXPECT_FLOAT_EQ(TimeX::TimeProgression(start + 10, 0), 0);
}

}  // namespace shape_helpers_test
