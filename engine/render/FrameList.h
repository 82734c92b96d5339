#pragma once
// FrameList: everything one frame draws, gathered by RenderSystem on the CPU
// and handed to a backend. A pass per camera, in drawing order; each pass
// names ranges of the shared arrays. Pointers in it are valid while the
// frame is being drawn only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/UiDrawList.h"

namespace engine {

struct DrawItem {
    Matrix4x4 model;
    Color color;
    Vector4 st;                        // texture scale (x, y), then offset (z, w)
    const Texture* texture = nullptr;  // nullptr: plain white
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    MaterialBlend blend = MaterialBlend::Opaque;
    bool lit = true;
    float depth = 0;  // of its origin in front of the camera
};

struct LineVertex {
    float position[3];
    float color[4];
};

struct ParticleInstance {
    float position[3];
    float size;
    float color[4];
};

struct ParticleBatch {
    std::uint32_t first = 0, count = 0;  // in FrameList::particles
    MaterialBlend blend = MaterialBlend::Alpha;
};

struct DirectionalLight {
    Vector3 direction;  // where the light goes, unit length
    Color color;        // times intensity
};

struct RenderPass {
    Matrix4x4 view, projection, viewProjection;
    Vector3 cameraPosition, cameraRight, cameraUp, cameraForward;
    int viewport[4] = {0, 0, 0, 0};  // x, y, width, height in pixels
    CameraClear clear = CameraClear::Color;
    Color clearColor;
    Color ambient;
    int lightCount = 0;
    DirectionalLight lights[Light::kMaxDirectional];
    // Ranges of FrameList::items: opaque (by mesh, then texture) and then
    // blended (far to near).
    std::uint32_t firstOpaque = 0, opaqueCount = 0, firstBlended = 0, blendedCount = 0;
    std::uint32_t firstLineVertex = 0, lineVertexCount = 0;  // triangles
    std::uint32_t firstBatch = 0, batchCount = 0;
};

struct FrameList {
    int width = 0, height = 0;
    std::vector<RenderPass> passes;
    std::vector<DrawItem> items;
    std::vector<LineVertex> lineVertices;
    std::vector<ParticleInstance> particles;
    std::vector<ParticleBatch> batches;

    void Clear() {
        passes.clear();
        items.clear();
        lineVertices.clear();
        particles.clear();
        batches.clear();
    }
};

// Where a frame goes: the GPU, or nowhere (headless).
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws every pass of the frame.
    virtual void Draw(const FrameList& frame) = 0;
    // Draws a UI overlay over what has been drawn this frame (UiDrawList.h).
    virtual void DrawUi(const UiDrawList& list) = 0;
    // Saves what has been drawn this frame as a PNG (opaque, top row first);
    // false with the reason when it cannot.
    virtual bool Capture(const std::filesystem::path& file, std::string* error) = 0;
    // Shows the frame.
    virtual void Present() = 0;
    virtual bool DrawsPixels() const = 0;
    // Samples per pixel of the frames drawn from now on: 1 (or less) draws
    // without multisampling; more smooths the edges of what is drawn.
    virtual void Multisample(int samples) = 0;
};

class NullBackend final : public RenderBackend {
public:
    void Draw(const FrameList&) override {}
    void DrawUi(const UiDrawList&) override {}
    bool Capture(const std::filesystem::path& file, std::string* error) override {
        if (error) *error = file.string() + ": nothing is drawn without a window (use --offscreen)";
        return false;
    }
    void Present() override {}
    bool DrawsPixels() const override { return false; }
    void Multisample(int) override {}
};

}  // namespace engine
