/*
 * Draws frame lists and UI overlays with OpenGL, through four shader programs and vertex buffers
 * set up once in Init. Draw picks the target (the window, or a multisampled framebuffer), uploads
 * the frame's dynamic vertices and runs the passes; DrawUi then draws over the result, and Present
 * or ReadPixels first resolves the samples into the window. GL state persists between these calls,
 * so each sets what it depends on and puts back what would spoil a later clear. Textures are
 * uploaded on first use and kept by instance id. A current GL context is needed throughout.
 */
#include "engine/render/GlBackend.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/GlApi.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace engine {

namespace {

// Returns 0 on failure, which GL never uses for a real shader, and leaves nothing for the caller
// to delete. The log is cut to what fits in 1024 bytes, terminator included.
unsigned Compile(GLenum kind, const char* source, std::string* error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error) *error = std::string("a shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns the program, or 0 with the reason in error. Each early return deletes what was made
// before it, so a failure leaks no shader.
unsigned Link(const char* vertex, const char* fragment, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader deleted while attached is only marked, and goes when the program does. Deleting
    // here therefore covers both the good and the failed link.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error) *error = std::string("a shader program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Sets only the blending state; depth writes and face culling are the caller's business.
void SetBlend(MaterialBlend blend) {
    switch (blend) {
    case MaterialBlend::Opaque:
        glDisable(GL_BLEND);
        break;
    case MaterialBlend::Alpha:
        glEnable(GL_BLEND);
        // Colour is mixed by source alpha, but alpha has its own factors so that coverage builds
        // up: 0.5 over 0.5 gives 0.5 + 0.5 × 0.5 = 0.75. With the colour factors it would be 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case MaterialBlend::Additive:
        glEnable(GL_BLEND);
        // Adds the source colour times its alpha and keeps the target's alpha: 0.4 at alpha 0.5
        // over 0.3 gives 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    }
}

}  // namespace

// Construction only stores the window; the GL work that can fail is in Init. When it fails, the
// destructor runs on the partly built backend and frees what was made.
std::unique_ptr<GlBackend> GlBackend::Create(Window& window, std::string* error) {
    std::unique_ptr<GlBackend> backend(new GlBackend(window));
    if (!backend->Init(error)) return nullptr;
    return backend;
}

GlBackend::GlBackend(Window& window) : m_window(&window) {}

bool GlBackend::Init(std::string* error) {
    // All four are linked before the check, so when several fail, error holds the reason of the
    // last.
    m_mesh.id = Link(gl_shaders::kMeshVertex, gl_shaders::kMeshFragment, error);
    m_line.id = Link(gl_shaders::kLineVertex, gl_shaders::kLineFragment, error);
    m_particle.id = Link(gl_shaders::kParticleVertex, gl_shaders::kParticleFragment, error);
    m_ui.id = Link(gl_shaders::kUiVertex, gl_shaders::kUiFragment, error);
    if (!m_mesh.id || !m_line.id || !m_particle.id || !m_ui.id) return false;
    for (Program* p : {&m_mesh, &m_line, &m_particle, &m_ui}) {
        // A uniform the program lacks gets location −1, and GL ignores writes to −1. That lets one
        // Program struct serve all four shaders.
        p->viewProjection = glGetUniformLocation(p->id, "u_viewProjection");
        p->model = glGetUniformLocation(p->id, "u_model");
        p->st = glGetUniformLocation(p->id, "u_st");
        p->color = glGetUniformLocation(p->id, "u_color");
        p->lit = glGetUniformLocation(p->id, "u_lit");
        p->ambient = glGetUniformLocation(p->id, "u_ambient");
        p->lightCount = glGetUniformLocation(p->id, "u_lightCount");
        p->lightDirection = glGetUniformLocation(p->id, "u_lightDirection");
        p->lightColor = glGetUniformLocation(p->id, "u_lightColor");
        p->baseMap = glGetUniformLocation(p->id, "u_baseMap");
        p->right = glGetUniformLocation(p->id, "u_right");
        p->up = glGetUniformLocation(p->id, "u_up");
        p->screen = glGetUniformLocation(p->id, "u_screen");
        p->alphaCut = glGetUniformLocation(p->id, "u_alphaCut");
    }
    glUseProgram(m_mesh.id);
    // A sampler's unit is stored in the program, so setting it once is enough, but the program
    // must be in use at that moment. Unit 0 is the one DrawItems and DrawUi make active.
    glUniform1i(m_mesh.baseMap, 0);
    glUseProgram(m_ui.id);
    glUniform1i(m_ui.baseMap, 0);

    for (int i = 0; i < kPrimitiveMeshCount; ++i) {
        const MeshData& data = PrimitiveMeshData(static_cast<PrimitiveMesh>(i));
        Mesh& m = m_meshes[i];
        glGenVertexArrays(1, &m.vao);
        // The vertex array records the attribute layout and the index buffer bound after this, so
        // DrawItems needs to bind only the vertex array.
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &m.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        // Indices are 16 bits wide, which must agree with GL_UNSIGNED_SHORT in DrawItems.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        m.indexCount = static_cast<int>(data.indices.size());
    }

    glGenVertexArrays(1, &m_lineVao);
    glBindVertexArray(m_lineVao);
    glGenBuffers(1, &m_lineVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    glEnableVertexAttribArray(0);
    // The attribute remembers the buffer bound now. Draw later refills that same buffer, so this
    // layout stays valid without being set again.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));

    glGenVertexArrays(1, &m_particleVao);
    glBindVertexArray(m_particleVao);
    // Two triangles forming a square of side 1 around the origin, shared by every particle.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenBuffers(1, &m_cornerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &m_instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    glEnableVertexAttribArray(1);
    // A divisor of 1 moves the attribute on once per instance, not once per corner. The pointers
    // for 1 and 2 are missing here because Draw sets them for each batch.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &m_uiVao);
    glBindVertexArray(m_uiVao);
    glGenBuffers(1, &m_uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    glGenBuffers(1, &m_uiEbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    // Unbinding keeps a later index buffer binding from replacing the one recorded in the UI's
    // vertex array.
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Used in place of a missing or empty texture, so the draw code needs no untextured case.
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps; with only level 0 present the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL keeps an error until it is asked for, so this one check covers the calls above, not just
    // the last.
    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "OpenGL reported an error while setting up";
        return false;
    }
    return true;
}

// Must run while the GL context is still current, so before the window that owns it goes away.
// Names that are still 0 are ignored by the glDelete calls, which lets it clean up after a failed
// Init.
GlBackend::~GlBackend() {
    for (Mesh& m : m_meshes) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &m_lineVbo);
    glDeleteVertexArrays(1, &m_lineVao);
    glDeleteBuffers(1, &m_cornerVbo);
    glDeleteBuffers(1, &m_instanceVbo);
    glDeleteVertexArrays(1, &m_particleVao);
    glDeleteBuffers(1, &m_uiVbo);
    glDeleteBuffers(1, &m_uiEbo);
    glDeleteVertexArrays(1, &m_uiVao);
    glDeleteTextures(1, &m_white);
    if (m_target) {
        glDeleteFramebuffers(1, &m_target);
        glDeleteRenderbuffers(1, &m_targetColor);
        glDeleteRenderbuffers(1, &m_targetDepth);
    }
    if (m_shownFence) glDeleteSync(static_cast<GLsync>(m_shownFence));
    for (auto& [id, t] : m_textures) glDeleteTextures(1, &t.name);
    for (Program* p : {&m_mesh, &m_line, &m_particle, &m_ui})
        if (p->id) glDeleteProgram(p->id);
}

// Returns the GL name for a texture, uploading it when it is new or has changed. The caller must
// still bind the result: the white texture is returned without being bound. An upload replaces the
// binding of the active unit.
unsigned GlBackend::TextureFor(const Texture* texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return m_white;
    // Makes an empty entry for an id not seen before; a name of 0 below marks it as new.
    GpuTexture& gpu = m_textures[texture->InstanceId()];
    if (!gpu.name) {
        glGenTextures(1, &gpu.name);
        gpu.texture = const_cast<Texture*>(texture);
    }
    glBindTexture(GL_TEXTURE_2D, gpu.name);
    // The version tells of changed pixels and smooth of a changed filter. A texture used by ten
    // items is uploaded for the first and reused for the other nine; a change of smooth alone also
    // sends the pixels again.
    if (gpu.version != texture->Version() || gpu.smooth != texture->smooth) {
        // Tells GL that rows follow each other without padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->Pixels().data());
        GLint filter = texture->smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        gpu.version = texture->Version();
        gpu.smooth = texture->smooth;
    }
    return gpu.name;
}

// Deletes the GL copies whose texture reference has become null. Draw calls it every 300th frame,
// so a copy can outlive its texture by that long.
void GlBackend::PruneTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.texture == nullptr) {
            glDeleteTextures(1, &it->second.name);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes the frame's target current: the multisampled framebuffer when more than one sample is
// wanted and possible, otherwise the window. The framebuffer is kept from frame to frame and
// remade only when size or sample count changes.
void GlBackend::BindTarget(int width, int height) {
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Asking for 8 samples where the driver offers 4 gives 4; a result of 1 or less means no extra
    // framebuffer.
    const int samples = std::min(m_samplesAsked, static_cast<int>(most));
    const bool want = samples > 1 && width > 0 && height > 0;
    // Storage cannot be adapted to a new size or sample count in place, so the old target goes
    // first and the block below builds another.
    if (m_target && (!want || width != m_targetWidth || height != m_targetHeight || samples != m_targetSamples)) {
        glDeleteFramebuffers(1, &m_target);
        glDeleteRenderbuffers(1, &m_targetColor);
        glDeleteRenderbuffers(1, &m_targetDepth);
        m_target = m_targetColor = m_targetDepth = 0;
    }
    if (want && !m_target) {
        glGenRenderbuffers(1, &m_targetColor);
        glBindRenderbuffer(GL_RENDERBUFFER, m_targetColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &m_targetDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_targetDepth);
        // Depth for the scene, stencil for the UI's holes, as the window has.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &m_target);
        glBindFramebuffer(GL_FRAMEBUFFER, m_target);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_targetColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_targetDepth);
        m_targetWidth = width;
        m_targetHeight = height;
        m_targetSamples = samples;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // A driver that cannot make it draws without: never a blank frame.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Deleting and zeroing the names makes the code below fall back to the window.
            glDeleteFramebuffers(1, &m_target);
            glDeleteRenderbuffers(1, &m_targetColor);
            glDeleteRenderbuffers(1, &m_targetDepth);
            m_target = m_targetColor = m_targetDepth = 0;
            // Dropping the request keeps the following frames from trying and failing again.
            m_samplesAsked = 1;
        }
    }
    // Name 0 is the window's own framebuffer, so this line serves both cases.
    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    // Only the extra framebuffer has samples that must still be copied to the window.
    m_unresolved = m_target != 0;
}

// Copies the multisampled picture into the window's framebuffer. It does nothing when there is
// nothing new to copy, so Capture followed by Present resolves once.
void GlBackend::Resolve() {
    if (!m_unresolved) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor rectangle also cuts blits, so one left on would copy only part of the picture.
    glDisable(GL_SCISSOR_TEST);
    // Resolving samples needs source and destination rectangles of the same size. Only colour is
    // copied; depth and stencil stay behind.
    glBlitFramebuffer(0, 0, m_targetWidth, m_targetHeight, 0, 0, m_targetWidth, m_targetHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_unresolved = false;
}

// Draws one range of the frame's items in list order, changing GL state only where an item differs
// from the one before. The order the list was built in therefore decides how many changes are
// made. Depth, culling and, for opaque items, blending must already be set by Draw.
void GlBackend::DrawItems(const FrameList& frame, const RenderPass& pass, std::uint32_t first, std::uint32_t count,
                          bool blended) {
    if (count == 0) return;
    glUseProgram(m_mesh.id);
    glUniformMatrix4fv(m_mesh.viewProjection, 1, GL_FALSE, pass.viewProjection.m);
    glUniform3f(m_mesh.ambient, pass.ambient.r, pass.ambient.g, pass.ambient.b);
    glUniform1i(m_mesh.lightCount, pass.lightCount);
    // Both arrays are sent whole, with unused entries zero. The pass's lightCount must not exceed
    // kMaxDirectional, or the loop would write past them.
    float directions[Light::kMaxDirectional * 3] = {}, colors[Light::kMaxDirectional * 3] = {};
    for (int i = 0; i < pass.lightCount; ++i) {
        const DirectionalLight& l = pass.lights[i];
        directions[i * 3] = l.direction.x;
        directions[i * 3 + 1] = l.direction.y;
        directions[i * 3 + 2] = l.direction.z;
        colors[i * 3] = l.color.r;
        colors[i * 3 + 1] = l.color.g;
        colors[i * 3 + 2] = l.color.b;
    }
    glUniform3fv(m_mesh.lightDirection, Light::kMaxDirectional, directions);
    glUniform3fv(m_mesh.lightColor, Light::kMaxDirectional, colors);
    glActiveTexture(GL_TEXTURE0);

    // No mesh index or lit flag is −1, so the first item sets both.
    int mesh = -1, lit = -1;
    const Texture* texture = nullptr;
    // Needed beside the pointer because nullptr is a real value here, meaning the white texture;
    // without it a first item with no texture would use whatever was bound before.
    bool textureBound = false;
    MaterialBlend blend = MaterialBlend::Opaque;
    bool blendSet = false;
    for (std::uint32_t i = first; i < first + count; ++i) {
        const DrawItem& item = frame.items[i];
        // The remainder keeps the index inside m_meshes for an enum value past the last mesh.
        int m = static_cast<int>(item.mesh) % kPrimitiveMeshCount;
        if (m != mesh) {
            glBindVertexArray(m_meshes[m].vao);
            mesh = m;
        }
        if (!textureBound || item.texture != texture) {
            glBindTexture(GL_TEXTURE_2D, TextureFor(item.texture));
            texture = item.texture;
            textureBound = true;
        }
        if (int l = item.lit ? 1 : 0; l != lit) {
            glUniform1i(m_mesh.lit, l);
            lit = l;
        }
        // Items in the opaque range keep the blending Draw turned off, whatever their own blend
        // says.
        if (blended && (!blendSet || item.blend != blend)) {
            SetBlend(item.blend);
            blend = item.blend;
            blendSet = true;
        }
        glUniformMatrix4fv(m_mesh.model, 1, GL_FALSE, item.model.m);
        glUniform4f(m_mesh.color, item.color.r, item.color.g, item.color.b, item.color.a);
        glUniform4f(m_mesh.st, item.st.x, item.st.y, item.st.z, item.st.w);
        // The null pointer is an offset of 0 into the index buffer recorded in the vertex array.
        glDrawElements(GL_TRIANGLES, m_meshes[m].indexCount, GL_UNSIGNED_SHORT, nullptr);
        ++m_drawCalls;
    }
}

// Draws all passes into the current target. In each pass opaque items come first and fill the
// depth buffer; lines, particles and blended items follow, tested against it. The size is stored
// for ReadPixels, and the draw call count starts again from zero.
void GlBackend::Draw(const FrameList& frame) {
    m_drawCalls = 0;
    m_width = frame.width;
    m_height = frame.height;
    if (++m_frames % 300 == 0) PruneTextures();
    BindTarget(frame.width, frame.height);
    // The clear below is cut by the scissor rectangle, so it must be off to cover the whole frame.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.width, frame.height);
    if (frame.passes.empty() || frame.passes.front().clear != CameraClear::Color) {
        // Nothing to draw over: black, rather than what the last frame left.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The frame's dynamic vertices go up once, for every pass.
    if (!frame.lineVertices.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
        // Giving the buffer new storage lets the driver keep the old one for a frame it is still
        // drawing, rather than wait for it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.lineVertices.size() * sizeof(LineVertex)),
                     frame.lineVertices.data(), GL_STREAM_DRAW);
    }
    if (!frame.particles.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.particles.size() * sizeof(ParticleInstance)),
                     frame.particles.data(), GL_STREAM_DRAW);
    }

    for (const RenderPass& pass : frame.passes) {
        glViewport(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
        // The viewport does not limit glClear, but the scissor does; it keeps a camera with a
        // small viewport from clearing the others' pictures.
        glScissor(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
        glEnable(GL_SCISSOR_TEST);
        // A depth clear does nothing while depth writes are off.
        glDepthMask(GL_TRUE);
        if (pass.clear == CameraClear::Color) {
            glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clear == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        DrawItems(frame, pass, pass.firstOpaque, pass.opaqueCount, false);

        // From here on depth is tested but not written: opaque items still hide what is behind
        // them, while see-through things do not cut holes in each other.
        glDepthMask(GL_FALSE);
        // Lines and particles are drawn whichever way their triangles face.
        glDisable(GL_CULL_FACE);
        if (pass.lineVertexCount) {
            glUseProgram(m_line.id);
            glUniformMatrix4fv(m_line.viewProjection, 1, GL_FALSE, pass.viewProjection.m);
            SetBlend(MaterialBlend::Alpha);
            glBindVertexArray(m_lineVao);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(pass.firstLineVertex),
                         static_cast<GLsizei>(pass.lineVertexCount));
            ++m_drawCalls;
        }
        if (pass.batchCount) {
            glUseProgram(m_particle.id);
            glUniformMatrix4fv(m_particle.viewProjection, 1, GL_FALSE, pass.viewProjection.m);
            glUniform3f(m_particle.right, pass.cameraRight.x, pass.cameraRight.y, pass.cameraRight.z);
            glUniform3f(m_particle.up, pass.cameraUp.x, pass.cameraUp.y, pass.cameraUp.z);
            glBindVertexArray(m_particleVao);
            // The attribute pointers set below take their buffer from this binding, which the
            // vertex array does not store.
            glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
            for (std::uint32_t b = pass.firstBatch; b < pass.firstBatch + pass.batchCount; ++b) {
                const ParticleBatch& batch = frame.batches[b];
                // No base instance in 3.3: point the instance attributes at the batch.
                std::size_t at = batch.first * sizeof(ParticleInstance);
                // Four floats are read from a three-float position, so the size that follows it
                // arrives as the fourth. An instance is 32 bytes: a batch with first = 10 starts
                // at byte 320, with its colours from byte 336.
                glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                                      reinterpret_cast<void*>(at + offsetof(ParticleInstance, position)));
                glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                                      reinterpret_cast<void*>(at + offsetof(ParticleInstance, color)));
                // A batch marked opaque is blended by alpha, as particles are drawn without depth
                // writes in any case.
                SetBlend(batch.blend == MaterialBlend::Opaque ? MaterialBlend::Alpha : batch.blend);
                // Six corners make the square, repeated once for each particle of the batch.
                glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(batch.count));
                ++m_drawCalls;
            }
        }
        // Blended items are meshes with an inside, so their back faces are dropped again.
        glEnable(GL_CULL_FACE);
        DrawItems(frame, pass, pass.firstBlended, pass.blendedCount, true);
        glDisable(GL_BLEND);
        // Put back for the next pass, for DrawUi and for the clear at the start of the next frame.
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// Draws the overlay's commands in order, later ones on top, with no depth test. The stencil buffer
// carries masks from one command to the next, so the order matters for more than overlap. An empty
// list returns before any state is touched.
void GlBackend::DrawUi(const UiDrawList& list) {
    if (list.commands.empty() || list.vertices.empty() || list.width <= 0 || list.height <= 0) return;
    // Over this frame's scene, wherever it was drawn.
    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    // If the scene was already resolved for a capture, this makes the next Resolve copy it again
    // with the UI.
    m_unresolved = m_target != 0;
    // The last pass may have left a smaller viewport.
    glViewport(0, 0, list.width, list.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
    // Stencil clears obey both the write mask and the scissor, so all bits are opened, and the
    // scissor turned off, before clearing.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);

    glUseProgram(m_ui.id);
    glUniform2f(m_ui.screen, static_cast<float>(list.width), static_cast<float>(list.height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    // The index buffer binding belongs to the vertex array, so m_uiVao has to be bound before
    // this.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);

    for (const UiDrawCommand& c : list.commands) {
        if (c.clip) {
            glEnable(GL_SCISSOR_TEST);
            // Fractions are cut off: 10.7 becomes 10. A negative size would be a GL error that
            // leaves the previous rectangle in force, hence the floor of 0.
            glScissor(static_cast<GLint>(c.clipRect.x), static_cast<GLint>(c.clipRect.y),
                      static_cast<GLsizei>(c.clipRect.width > 0 ? c.clipRect.width : 0),
                      static_cast<GLsizei>(c.clipRect.height > 0 ? c.clipRect.height : 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        switch (c.stencil) {
        case UiStencil::None:
            glDisable(GL_STENCIL_TEST);
            break;
        case UiStencil::ClearStencil:
            // Lets the clear reach the whole target; the next command sets its own clip.
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_STENCIL_BUFFER_BIT);
            glDisable(GL_STENCIL_TEST);
            break;
        case UiStencil::MaskWrite:
            glEnable(GL_STENCIL_TEST);
            // Each fragment that is drawn writes the reference value into the stencil. Colour
            // writes are off, so the mask itself stays invisible.
            glStencilFunc(GL_ALWAYS, c.stencilRef, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            break;
        case UiStencil::Masked:
            glEnable(GL_STENCIL_TEST);
            // Draws only where the stencil differs from the reference. With a reference of 1,
            // pixels a mask marked 1 are skipped and those still 0 are drawn, so the mask's shape
            // becomes a hole.
            glStencilFunc(GL_NOTEQUAL, c.stencilRef, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            break;
        }
        if (c.indexCount) {
            // Set for mask commands only. With colour off, a fully transparent fragment would
            // still mark the stencil unless the shader discards it.
            glUniform1i(m_ui.alphaCut, c.stencil == UiStencil::MaskWrite ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(c.texture));
            // The offset is in bytes: a firstIndex of 6 starts at byte 24, as UI indices are 32
            // bits wide.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::size_t>(c.firstIndex) * sizeof(std::uint32_t)));
            ++m_drawCalls;
        }
        // Left off, the mask would also stop the colours of the next command and of later clears.
        if (c.stencil == UiStencil::MaskWrite) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // Depth writes must be on again before the next frame's depth clear.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Reads the finished frame back, bottom row first, as Bitmap keeps it. Resolving comes first
// because glReadPixels cannot read a multisampled framebuffer. Before any frame was drawn, the
// window's size is used.
Bitmap GlBackend::ReadPixels() {
    Resolve();
    Bitmap image;
    image.width = m_width > 0 ? m_width : m_window->Width();
    image.height = m_height > 0 ? m_height : m_window->Height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Names the window's back buffer, which is valid because the window's framebuffer is bound
    // whether or not there was anything to resolve.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return image;
}

// Belongs between drawing and Present, since a back buffer's contents are not defined after a
// swap. Alpha is forced opaque because blending leaves values in it that would make the saved
// picture see-through.
bool GlBackend::Capture(const std::filesystem::path& file, std::string* error) {
    return WritePng(file, ReadPixels(), true, error);
}

// Shows the frame, then waits until the GPU has finished the one before, so at most one shown
// frame is still being drawn on return. The first call finds no fence and does not wait.
void GlBackend::Present() {
    Resolve();
    m_window->Present();
#ifndef __EMSCRIPTEN__  // the browser shows the canvas when the frame's callback returns; WebGL2 waits on no fence
    // The frame before this one must be drawn before the next is built.
    if (m_shownFence) {
        auto before = static_cast<GLsync>(m_shownFence);
        constexpr GLuint64 kSecond = 1'000'000'000;  // nanoseconds
        // A timeout only means another round of waiting; any other result, a failed wait included,
        // ends the loop.
        while (glClientWaitSync(before, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(before);
    }
    // Marks the end of this frame's commands, for the next call to wait on.
    m_shownFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Hands this frame to the driver, which draws it while the next is built.
    glFlush();
#endif
}

}  // namespace engine
