#pragma once
// GlBackend: draws frame lists with OpenGL 3.3 core (through libepoxy) into
// a Window. Made and used on the thread whose context is current, and gone
// before its window (it frees its GL objects on the way out).
//
// Per pass: viewport and clear, then opaque surfaces (depth test and write,
// back faces culled), lines, particles and blended surfaces (depth test, no
// depth write). State changes are skipped when consecutive draws share a
// mesh, a texture or a lighting mode. Textures are uploaded on first use and
// again whenever their version changes.
//
// Multisampling (Multisample, off until asked for): the frame is drawn into
// a multisampled framebuffer of the frame's size, which is resolved into the
// window's back buffer before it is read (ReadPixels, Capture) or shown.
// It works the same offscreen, where the EGL pixel buffer has one sample.
//
// Frames in flight: Present flushes and fences the frame it shows, then
// waits for the fence of the frame before, so the driver is never more than
// one frame behind the one being built. A driver holds each frame's
// commands until it has drawn them, and a swap need not wait for that:
// offscreen (an EGL pixel buffer, whose swap does nothing) Mesa's software
// renderer is handed frames faster than it draws them, and without the wait
// its memory grows by every frame.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/render/Bitmap.h"
#include "engine/render/FrameList.h"

namespace engine {

class Window;

class GlBackend final : public RenderBackend {
public:
    // nullptr, with the reason, when the shaders do not compile.
    static std::unique_ptr<GlBackend> Create(Window& window, std::string* error);
    ~GlBackend() override;

    void Draw(const FrameList& frame) override;
    // Blended, no depth, scissor and stencil as the commands say.
    void DrawUi(const UiDrawList& list) override;
    bool Capture(const std::filesystem::path& file, std::string* error) override;
    void Present() override;
    bool DrawsPixels() const override { return true; }
    void Multisample(int samples) override { m_samplesAsked = samples; }

    // What has been drawn so far this frame (rows bottom-up), resolved.
    Bitmap ReadPixels();
    // Samples per pixel of the last frame drawn: 1 without multisampling,
    // else what was asked, bounded by what the driver offers.
    int Samples() const { return m_target ? m_targetSamples : 1; }
    // Draw calls issued by the last Draw.
    int DrawCalls() const { return m_drawCalls; }

private:
    struct Program {
        unsigned id = 0;
        int viewProjection = -1, model = -1, st = -1, color = -1, lit = -1, ambient = -1, lightCount = -1,
            lightDirection = -1, lightColor = -1, baseMap = -1, right = -1, up = -1, screen = -1, alphaCut = -1;
    };
    struct Mesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    struct GpuTexture {
        unsigned name = 0;
        std::uint64_t version = 0;
        bool smooth = true;
        Ref<Texture> texture;
    };

    explicit GlBackend(Window& window);
    bool Init(std::string* error);
    unsigned TextureFor(const Texture* texture);
    void DrawItems(const FrameList& frame, const RenderPass& pass, std::uint32_t first, std::uint32_t count,
                   bool blended);
    void PruneTextures();
    // Binds where this frame draws: the multisampled framebuffer (made or
    // remade for this size and sample count) or the window's.
    void BindTarget(int width, int height);
    // Copies the multisampled frame into the window's back buffer, once
    // after each drawing.
    void Resolve();

    Window* m_window;
    Program m_mesh, m_line, m_particle, m_ui;
    Mesh m_meshes[kPrimitiveMeshCount];
    unsigned m_white = 0;
    unsigned m_lineVao = 0, m_lineVbo = 0;
    unsigned m_particleVao = 0, m_cornerVbo = 0, m_instanceVbo = 0;
    unsigned m_uiVao = 0, m_uiVbo = 0, m_uiEbo = 0;
    // The fence after the last presented frame (a GLsync), or nullptr.
    void* m_shownFence = nullptr;
    std::unordered_map<int, GpuTexture> m_textures;
    std::int64_t m_frames = 0;
    int m_drawCalls = 0;
    int m_width = 0, m_height = 0;
    int m_samplesAsked = 1;
    // The multisampled framebuffer and its two renderbuffers, or 0.
    unsigned m_target = 0, m_targetColor = 0, m_targetDepth = 0;
    int m_targetWidth = 0, m_targetHeight = 0, m_targetSamples = 0;
    bool m_unresolved = false;
};

}  // namespace engine
