#pragma once
// RenderSystem: the rendering of one World. Cameras, lights, renderers,
// lines and particle effects register themselves while enabled; each frame's
// render step (docs/architecture.md, The frame, step 7; only when World::Rendering is on)
//   1. gathers a FrameList on the CPU: for each enabled camera in drawing
//      order, what its culling mask lets it see, opaque surfaces sorted by
//      mesh and texture, blended ones far to near, lines expanded into
//      camera-facing ribbons, particles per effect;
//   2. hands it to the backend, which draws it;
//   3. runs the overlays (UI canvases draw there), then the World's
//      immediate-mode callbacks;
//   4. saves the screenshots asked for this frame, then presents.
//
// One per World, made on first use (RenderSystem::Of) with the null
// backend; the app gives it the OpenGL one when there is a window. It is an
// Object in the World's registry and goes with the World.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/FrameList.h"

namespace engine {

class Camera;
class Light;
class Renderer;
class LineRenderer;
class ParticleEffect;
class Texture;

class RenderSystem final : public Object, public WorldSystem {
public:
    static RenderSystem& Of(World& world);
    static RenderSystem* Find(const World& world);
    static RenderSystem* Current();

    ~RenderSystem() override;

    // --- backend ---
    void Backend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& Backend() { return *m_backend; }

    // --- registration (the components do this while enabled) ---
    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(Renderer& r);
    void Remove(Renderer& r);
    void Add(LineRenderer& l);
    void Remove(LineRenderer& l);
    void Add(ParticleEffect& p);
    void Remove(ParticleEffect& p);

    Camera* MainCamera() const;
    std::vector<Camera*> CamerasInOrder() const;

    // --- textures ---
    // The texture of a PNG (content-relative or absolute), loaded once.
    Texture* LoadTexture(std::string_view path);

    // --- the frame ---
    // Called after the cameras have drawn, before immediate-mode drawing;
    // returns a token for RemoveOverlay.
    std::uint64_t AddOverlay(std::function<void(RenderBackend&)> overlay);
    void RemoveOverlay(std::uint64_t token);
    // Saves this frame (or the next drawn one) as a PNG once drawn.
    void RequestScreenshot(std::filesystem::path file);
    // Called for each screenshot with the file and whether it was saved
    // (with the reason when not).
    std::function<void(const std::filesystem::path&, bool, const std::string&)> onScreenshot;
    // Called after each present.
    std::function<void()> onPresented;

    // Gathers the frame list for the current screen without drawing it
    // (the render step does this first; tests and tools call it alone).
    const FrameList& Gather();
    const FrameList& LastFrame() const { return m_frame; }
    std::int64_t FramesPresented() const { return m_presented; }

    void Render() override;

private:
    explicit RenderSystem(World& world);
    void GatherPass(const Camera& camera);
    void GatherLines(RenderPass& pass, const Camera& camera);
    void GatherParticles(RenderPass& pass, const Camera& camera);

    World* m_owner;
    std::unique_ptr<RenderBackend> m_backend;
    std::vector<Camera*> m_cameras;
    std::vector<Light*> m_lights;
    std::vector<Renderer*> m_renderers;
    std::vector<LineRenderer*> m_lines;
    std::vector<ParticleEffect*> m_effects;
    std::unordered_map<std::string, Ref<Texture>> m_textures;
    std::vector<std::string> m_badTextures;
    std::vector<std::pair<std::uint64_t, std::function<void(RenderBackend&)>>> m_overlays;
    std::uint64_t m_lastOverlay = 0;
    std::vector<std::filesystem::path> m_screenshots;
    FrameList m_frame;
    std::vector<DrawItem> m_blended, m_sorted;
    std::int64_t m_presented = 0;
};

}  // namespace engine
