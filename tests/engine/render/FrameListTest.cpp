// What a frame gathers, on the CPU: what each camera's culling mask lets it
// see, in the order the backend needs, and the materials it draws with.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "tests/support/RenderFixture.h"

namespace render_test {
namespace {

using namespace engine;

// Three shapes are made, but the first pass must hold 2: the switched-off cube is gathered for
// neither camera. The second camera's mask also drops the sphere, which leaves its pass with 1.
TEST_F(SceneFixture, EachCameraDrawsOnlyTheLayersOfItsCullingMask) {
    UseScreen(100, 100);
    Camera& all = MakeCamera();
    Camera& noEnemies = MakeCamera();
    // The higher draw order puts this camera's pass second, which is why passes[1] can be read as
    // its pass below.
    noEnemies.drawOrder = 1;
    // Clears bit 9 alone, so the cube on layer 0 still passes the mask while the sphere on layer 9
    // does not.
    noEnemies.cullingMask = ~(1 << 9);
    MakeShape(PrimitiveMesh::Cube, Color::red, {}, 0);
    MakeShape(PrimitiveMesh::Sphere, Color::blue, {}, 9);
    Renderer& off = MakeShape(PrimitiveMesh::Cube, Color::green);
    off.Enabled(false);

    const FrameList& frame = Render().Gather();
    ASSERT_EQ(frame.passes.size(), 2u);
    EXPECT_EQ(frame.passes[0].opaqueCount, 2u);
    EXPECT_EQ(frame.passes[1].opaqueCount, 1u);
    // The passes share one item array, so a pass's items must be reached through its own first
    // index; items[0] belongs to the other camera.
    EXPECT_EQ(frame.items[frame.passes[1].firstOpaque].color, Color::red);
    EXPECT_TRUE(all.SeesLayer(9));
    EXPECT_FALSE(noEnemies.SeesLayer(9));
    EXPECT_TRUE(noEnemies.SeesLayer(31));
}

// The shapes are made in an order that differs from the expected one in both groups, so a list
// left in creation order fails. Blended surfaces must go far to near because each mixes with what
// is already drawn behind it.
TEST_F(SceneFixture, OpaqueSurfacesGroupByMeshAndBlendedOnesGoFarToNear) {
    MakeCamera({0, 0, -10});
    MakeShape(PrimitiveMesh::Sphere, {1, 0, 0, 1});
    MakeShape(PrimitiveMesh::Cube, {0, 1, 0, 1});
    MakeShape(PrimitiveMesh::Sphere, {0, 0, 1, 1});
    Renderer& near = MakeShape(PrimitiveMesh::Quad, {1, 1, 1, 0.5f}, {0, 0, 1});
    Renderer& far = MakeShape(PrimitiveMesh::Quad, {0, 0, 0, 0.5f}, {0, 0, 5});
    near.material->blend = MaterialBlend::Alpha;
    far.material->blend = MaterialBlend::Additive;

    const FrameList& frame = Render().Gather();
    const RenderPass& pass = frame.passes.at(0);
    ASSERT_EQ(pass.opaqueCount, 3u);
    EXPECT_EQ(frame.items[0].mesh, PrimitiveMesh::Cube);
    EXPECT_EQ(frame.items[1].color, Color(1, 0, 0, 1));  // spheres keep their order
    EXPECT_EQ(frame.items[2].color, Color(0, 0, 1, 1));
    ASSERT_EQ(pass.blendedCount, 2u);
    EXPECT_EQ(frame.items[pass.firstBlended].blend, MaterialBlend::Additive);
    // Depth counts from the camera at z -10, so the quad at z 5 is 15 away and the one at z 1 is
    // 11.
    EXPECT_FLOAT_EQ(frame.items[pass.firstBlended].depth, 15);
    EXPECT_FLOAT_EQ(frame.items[pass.firstBlended + 1].depth, 11);
}

TEST_F(SceneFixture, LightsAreSummedAndANightWithoutLightsIsFullColour) {
    MakeCamera();
    EXPECT_EQ(Render().Gather().passes.at(0).ambient, Color::white);
    SceneObject& sky = Make("Sky");
    Light* ambient = sky.Add<Light>();
    ambient->kind = LightKind::Ambient;
    ambient->color = {0.2f, 0.4f, 0.5f, 1};
    ambient->intensity = 0.5f;
    SceneObject& sun = Make("Sun");
    sun.GetTransform().EulerAngles({90, 0, 0});  // forward points down
    sun.Add<Light>()->intensity = 2;
    // The reference points into the gathered list, so nothing gathers again while it is in use.
    const RenderPass& pass = Render().Gather().passes.at(0);
    // Intensity scales the colour but not the alpha: 0.2, 0.4 and 0.5 times 0.5 give 0.1, 0.2 and
    // 0.25, with alpha still 1.
    EXPECT_EQ(pass.ambient, Color(0.1f, 0.2f, 0.25f, 1));
    // Two lights exist, but the ambient one goes into the pass's ambient colour and is not counted
    // here.
    ASSERT_EQ(pass.lightCount, 1);
    EXPECT_NEAR(pass.lights[0].direction.y, -1, 1e-5f);
    // Intensity 2 gives 2 in each channel: the sum is not clamped to 1 at this stage.
    EXPECT_EQ(pass.lights[0].color, Color(2, 2, 2, 1));
}

TEST_F(SceneFixture, ALineShowsWithTwoPointsAndHidesWhenSwitchedOff) {
    MakeCamera({0, 0, -10});
    LineRenderer* line = Make("Line").Add<LineRenderer>();
    line->width = 0.5f;
    EXPECT_EQ(Render().Gather().passes[0].lineVertexCount, 0u);
    line->PointCount(2);
    line->Point(0, {-1, 0, 0});
    line->Point(1, {1, 0, 0});
    line->Point(5, {9, 9, 9});  // out of range: nothing
    EXPECT_EQ(line->PointCount(), 2);
    const FrameList& frame = Render().Gather();
    ASSERT_EQ(frame.passes[0].lineVertexCount, 6u);  // one segment, two triangles
    // Both start beyond the opposite extreme, so the first vertex replaces them.
    float top = -1e9f, bottom = 1e9f;
    for (const LineVertex& v : frame.lineVertices) {
        top = std::max(top, v.position[1]);
        bottom = std::min(bottom, v.position[1]);
    }
    EXPECT_NEAR(top - bottom, 0.5f, 1e-5f);  // as wide as asked, across the view
    line->Enabled(false);
    EXPECT_EQ(Render().Gather().passes[0].lineVertexCount, 0u);
}

TEST_F(SceneFixture, AnOwnMaterialChangesThatRendererAlone) {
    Renderer& a = MakeShape(PrimitiveMesh::Cube, Color::red);
    Renderer& b = MakeShape(PrimitiveMesh::Cube, Color::red);
    Material* shared = a.material.Get();
    // From here both renderers draw with one material, so a change that leaked out of a's copy
    // would show on b.
    b.SetMaterial(shared);

    Material& own = a.OwnMaterial();
    EXPECT_NE(&own, shared);
    EXPECT_EQ(&a.OwnMaterial(), &own);  // made once
    own.TextureOffset(Material::kBaseMap, {0.25f, 2});
    own.TextureScale("_BaseMap", {3, 3});
    own.color = Color::blue;
    EXPECT_EQ(a.DrawnMaterial(), &own);
    EXPECT_EQ(b.DrawnMaterial(), shared);
    EXPECT_EQ(shared->TextureOffset(Material::kBaseMap), Vector2());
    EXPECT_EQ(shared->color, Color::red);
    // The offset was set through the constant and the scale through the string "_BaseMap"; both
    // reach the base map's fields.
    EXPECT_EQ(own.baseMapOffset, Vector2(0.25f, 2));
    EXPECT_EQ(own.baseMapScale, Vector2(3, 3));

    {
        LogCapture log;
        own.TextureOffset("_Detail", {5, 5});
        own.TextureOffset("_Detail", {5, 5});
        // An unknown name stores nothing, so reading it back gives zero. The two writes and this
        // read together log a single warning.
        EXPECT_EQ(own.TextureOffset("_Detail"), Vector2());
        EXPECT_EQ(log.CountOf(LogKind::Warning, "no texture property \"_Detail\""), 1);  // once per name
    }

    // A Ref does not keep its material alive and turns null once it is destroyed, which makes it
    // the way to watch the copy go.
    Ref<Material> ownRef = &own;
    a.SetMaterial(shared);  // a new shared material drops the copy
    EXPECT_FALSE(a.HasOwnMaterial());
    Frames(1);
    EXPECT_EQ(ownRef, nullptr);

    // The first copy was dropped, so this call makes a fresh one.
    Ref<Material> second = &a.OwnMaterial();
    DestroyNow(&a.Host());  // the copy goes with its renderer, at the end of the frame
    Frames(1);
    EXPECT_EQ(second, nullptr);
    // The shared material outlives both the dropped copy and the destroyed renderer, since b still
    // draws with it.
    EXPECT_NE(Ref<Material>(shared), nullptr);
}

}  // namespace
}  // namespace render_test
