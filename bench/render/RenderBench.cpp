// render.submit: the CPU time the render step spends submitting a frame of
// 2,000 lit primitives and 10 particle effects of 200 particles each
// (gathering the frame list and issuing every GL call), against a minimal
// hand-written GL loop issuing the same draw calls with the same shaders,
// meshes and uniforms from arrays it already holds. Both draw into the same
// offscreen window (Mesa's software renderer); the GPU's work is finished
// outside the timed part, and time is the submitting thread's CPU time.

#include <benchmark/benchmark.h>
#include <cstddef>
#include <ctime>
#include <epoxy/gl.h>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace {

using namespace engine;

constexpr int kPrimitives = 2000;
constexpr int kEffects = 10;
constexpr int kParticles = 200;
// Window, screen info and the hand loop's viewport all take this size, so both benchmarks cover
// the same number of pixels.
constexpr int kWidth = 540, kHeight = 960;
// Indexed with i % 4 when the grid is filled, so the length of this list and that divisor have to
// change together.
const PrimitiveMesh kMeshes[] = {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                                 PrimitiveMesh::Cylinder};

using tolm::bench::ThreadSeconds;

// Opens the window on the first call and hands the same one to later calls, so repetitions don't
// pay for a new context. A failure is kept too: the reason sits in a static beside the null
// window, and later calls report it again without retrying. The result is null on failure, and
// error may be null if the caller doesn't want the reason.
Window* SharedWindow(std::string* error) {
    static std::string why;
    static std::unique_ptr<Window> window = [] {
        WindowOptions o;
        o.offscreen = true;
        o.width = kWidth;
        o.height = kHeight;
        o.resizable = false;
        return Window::Open(o, &why);
    }();
    if (!window && error) *error = why;
    return window.get();
}

// The scene: a grid of lit primitives in four meshes and four colours, a
// sun and an ambient light, and the particle effects, frozen (nothing moves,
// so both sides draw the same frame every time).
struct Scene {
    // Declared before effects, so the references are destroyed first and the world they point into
    // goes last.
    World world;
    std::vector<Ref<ParticleEffect>> effects;

    // Needs an open window, since the GL backend is created on it. The backend belongs to this
    // scene's world while the window outlives it, so a new Scene per benchmark run starts with
    // fresh render state on the same context.
    explicit Scene(Window& window) {
        world.MakeCurrent();
        ScreenInfo screen;
        screen.width = screen.displayWidth = kWidth;
        screen.height = screen.displayHeight = kHeight;
        ScreenState::Of(world).Set(screen);
        std::string error;
        RenderSystem::Of(world).Backend(GlBackend::Create(window, &error));
        world.CreateScene("Bench", 0);

        SceneObject& eye = world.CreateObject("Camera");
        eye.GetTransform().Position({0, 0, -40});
        eye.Add<Camera>();
        SceneObject& sun = world.CreateObject("Sun");
        sun.GetTransform().EulerAngles({50, 30, 0});
        sun.Add<Light>();
        Light* sky = world.CreateObject("Sky").Add<Light>();
        sky->kind = LightKind::Ambient;
        sky->intensity = 0.3f;

        Material* materials[4];
        for (int m = 0; m < 4; ++m) {
            // Only the colour differs between the materials: red rises from 0.2 to 0.8 while blue
            // falls from 0.8 to 0.35.
            materials[m] = &world.CreateAsset<Material>("Colour");
            materials[m]->color =
                    Color(0.2f + 0.2f * static_cast<float>(m), 0.5f, 0.8f - 0.15f * static_cast<float>(m), 1);
        }
        // Fills 50 rows of 40, one unit apart: i = 0 lands at (-20, -25) and i = 1999 at (19, 24),
        // all in the plane z = 0.
        for (int i = 0; i < kPrimitives; ++i) {
            SceneObject& o = world.CreateObject("Shape");
            o.GetTransform().Position({static_cast<float>(i % 40) - 20, static_cast<float>(i / 40) - 25, 0});
            o.GetTransform().LocalScale({0.6f, 0.6f, 0.6f});
            Renderer* r = o.Add<Renderer>();
            r->mesh = kMeshes[i % 4];
            // The material advances once per four objects while the mesh advances with each one,
            // so 16 neighbours cover all 16 pairs. For i = 5 that is mesh 1 with material 1, for i
            // = 6 mesh 2 with material 1. Using i % 4 here as well would tie each mesh to a single
            // colour.
            r->SetMaterial(materials[(i / 4) % 4]);
        }
        for (int e = 0; e < kEffects; ++e) {
            SceneObject& o = world.CreateObject("Effect");
            o.GetTransform().Position({static_cast<float>(e) * 3 - 14, 10, -2});
            ParticleEffect* p = o.Add<ParticleEffect>();
            // With automatic play off, the particles come from the explicit Emit below. Capacity
            // is set before it, to the same 200 it asks for.
            p->playOnStart = false;
            p->capacity = kParticles;
            // Far beyond the single Advance of 0.5, so no particle reaches the end of its life
            // while frames are measured.
            p->lifetime = 1e9f;
            p->shape = EmitShape::Sphere;
            p->Emit(kParticles);
            p->Advance(0.5f);
            effects.emplace_back(p);
        }
    }
};

// The same frame by hand: programs from the same sources, the same meshes,
// and per draw the same uniforms, from plain arrays.
class HandLoop {
public:
    // Copies what Submit needs out of the frame, so the frame is read only during construction. A
    // GL context must be current, and the frame needs at least one pass: at(0) throws on an empty
    // list. Only that first pass is replayed.
    HandLoop(const FrameList& frame) {
        m_program = Link(gl_shaders::kMeshVertex, gl_shaders::kMeshFragment);
        m_particleProgram = Link(gl_shaders::kParticleVertex, gl_shaders::kParticleFragment);
        // The loop index is the PrimitiveMesh value, which lets Submit use a draw item's mesh
        // directly as an index into m_vaos and m_counts.
        for (int i = 0; i < kPrimitiveMeshCount; ++i) MakeMesh(i);
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_white);
        glBindTexture(GL_TEXTURE_2D, m_white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        MakeParticles();
        // What the loop holds: the same frame, as its own arrays.
        const RenderPass& pass = frame.passes.at(0);
        m_pass = pass;
        // Keeps the order in which the items were gathered, so runs of equal meshes stay together
        // and Submit changes vertex arrays as rarely as that order allows.
        for (std::uint32_t i = pass.firstOpaque; i < pass.firstOpaque + pass.opaqueCount; ++i) {
            const DrawItem& d = frame.items[i];
            // Flattened to 16 floats per model and 4 per colour: item 3 starts at m_models[48] and
            // m_colors[12].
            m_models.insert(m_models.end(), d.model.m, d.model.m + 16);
            m_colors.insert(m_colors.end(), {d.color.r, d.color.g, d.color.b, d.color.a});
            m_meshOf.push_back(static_cast<int>(d.mesh));
        }
        // The whole instance array is copied because a batch's first counts from its start;
        // copying a part would shift those offsets.
        m_instances = frame.particles;
        for (std::uint32_t b = 0; b < pass.batchCount; ++b) m_batches.push_back(frame.batches[pass.firstBatch + b]);
        // Locations are fixed once a program is linked, so they are looked up here and not in the
        // timed code. A name the linker dropped gives -1, which the glUniform calls silently
        // ignore.
        m_uViewProjection = glGetUniformLocation(m_program, "u_viewProjection");
        m_uModel = glGetUniformLocation(m_program, "u_model");
        m_uColor = glGetUniformLocation(m_program, "u_color");
        m_uSt = glGetUniformLocation(m_program, "u_st");
        m_uLit = glGetUniformLocation(m_program, "u_lit");
        m_uAmbient = glGetUniformLocation(m_program, "u_ambient");
        m_uLightCount = glGetUniformLocation(m_program, "u_lightCount");
        m_uLightDirection = glGetUniformLocation(m_program, "u_lightDirection");
        m_uLightColor = glGetUniformLocation(m_program, "u_lightColor");
        m_pViewProjection = glGetUniformLocation(m_particleProgram, "u_viewProjection");
        m_pRight = glGetUniformLocation(m_particleProgram, "u_right");
        m_pUp = glGetUniformLocation(m_particleProgram, "u_up");
    }

    // Draws the opaque items first with depth writes on, then blends the particles over them. It
    // sets the state it depends on itself, except that the depth mask must already be on when it
    // clears.
    void Submit() {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glUseProgram(m_program);
        glUniformMatrix4fv(m_uViewProjection, 1, GL_FALSE, m_pass.viewProjection.m);
        glUniform3f(m_uAmbient, m_pass.ambient.r, m_pass.ambient.g, m_pass.ambient.b);
        glUniform1i(m_uLightCount, m_pass.lightCount);
        // Room for four lights of three floats, so lightCount must not exceed 4. Light 1 fills
        // elements 3 to 5; slots past the count stay zero and are still uploaded.
        float dirs[12] = {}, cols[12] = {};
        for (int i = 0; i < m_pass.lightCount; ++i) {
            dirs[i * 3] = m_pass.lights[i].direction.x;
            dirs[i * 3 + 1] = m_pass.lights[i].direction.y;
            dirs[i * 3 + 2] = m_pass.lights[i].direction.z;
            cols[i * 3] = m_pass.lights[i].color.r;
            cols[i * 3 + 1] = m_pass.lights[i].color.g;
            cols[i * 3 + 2] = m_pass.lights[i].color.b;
        }
        glUniform3fv(m_uLightDirection, 4, dirs);
        glUniform3fv(m_uLightColor, 4, cols);
        glUniform1i(m_uLit, 1);
        glUniform4f(m_uSt, 1, 1, 0, 0);
        glBindTexture(GL_TEXTURE_2D, m_white);
        // No mesh has index -1, so the first item binds its vertex array; after that a bind
        // happens only when the mesh changes.
        int bound = -1;
        for (std::size_t i = 0; i < m_meshOf.size(); ++i) {
            int mesh = m_meshOf[i];
            if (mesh != bound) {
                glBindVertexArray(m_vaos[mesh]);
                bound = mesh;
            }
            glUniformMatrix4fv(m_uModel, 1, GL_FALSE, &m_models[i * 16]);
            glUniform4fv(m_uColor, 1, &m_colors[i * 4]);
            // The null pointer is offset 0 into the element buffer recorded in the bound vertex
            // array, whose indices are 16 bits wide.
            glDrawElements(GL_TRIANGLES, m_counts[mesh], GL_UNSIGNED_SHORT, nullptr);
        }
        // The depth test stays on, so shapes in front still hide particles, but particles don't
        // write depth and so can't cut holes in one another. Culling goes off so that a quad shows
        // whichever way it winds.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m_particleProgram);
        // The view-projection is uploaded a second time because uniform values belong to a
        // program, and the current one has just changed.
        glUniformMatrix4fv(m_pViewProjection, 1, GL_FALSE, m_pass.viewProjection.m);
        glUniform3f(m_pRight, m_pass.cameraRight.x, m_pass.cameraRight.y, m_pass.cameraRight.z);
        glUniform3f(m_pUp, m_pass.cameraUp.x, m_pass.cameraUp.y, m_pass.cameraUp.z);
        glBindVertexArray(m_particleVao);
        // The array buffer binding isn't part of the vertex array, so it has to be made here: both
        // glBufferData and the attribute pointers below act on the buffer bound at that moment.
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(ParticleInstance)),
                     m_instances.data(), GL_STREAM_DRAW);
        for (const ParticleBatch& b : m_batches) {
            // Moving the attribute pointers selects the batch, as the draw call itself starts at
            // instance 0. A batch with first = 200 begins 200 * sizeof(ParticleInstance) bytes in.
            std::size_t at = b.first * sizeof(ParticleInstance);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(at));
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                                  reinterpret_cast<void*>(at + offsetof(ParticleInstance, color)));
            // Six vertices are the two triangles of one quad, repeated b.count times.
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(b.count));
        }
        glDisable(GL_BLEND);
        // glClear obeys the depth mask, and the next Submit clears before it turns the mask on.
        // Without this line the old frame's depth would survive and hide the new one.
        glDepthMask(GL_TRUE);
    }

private:
    // Builds a program from two sources and leaves it current.
    static GLuint Link(const char* vs, const char* fs) {
        GLuint p = glCreateProgram();
        for (auto [kind, src] : {std::pair{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            GLuint s = glCreateShader(kind);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            glAttachShader(p, s);
            // An attached shader is only marked for deletion, so the program can still link with
            // it.
            glDeleteShader(s);
        }
        glLinkProgram(p);
        // glUniform1i writes to the current program, so this has to come before the sampler is
        // pointed at texture unit 0, where the white texture is bound.
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "u_baseMap"), 0);
        return p;
    }
    // Uploads one mesh and records its layout in a vertex array. The array is bound before the
    // element buffer because it remembers that binding, which is why Submit needs to bind nothing
    // else per mesh.
    void MakeMesh(int i) {
        const MeshData& data = PrimitiveMeshData(static_cast<PrimitiveMesh>(i));
        GLuint vbo = 0, ebo = 0;
        glGenVertexArrays(1, &m_vaos[i]);
        glBindVertexArray(m_vaos[i]);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        // Two bytes per index, matching GL_UNSIGNED_SHORT in the draw call.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 2), data.indices.data(),
                     GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        // Three floats of 4 bytes come before this attribute and six before the next, hence
        // offsets 12 and 24; they must follow the layout of MeshVertex.
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
        m_counts[i] = static_cast<int>(data.indices.size());
    }
    // Sets up a unit square centred on the origin as per-vertex data, and two per-instance
    // attributes. Those two get no pointer here: Submit sets it for each batch.
    void MakeParticles() {
        const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
        GLuint cornerVbo = 0;
        glGenVertexArrays(1, &m_particleVao);
        glBindVertexArray(m_particleVao);
        glGenBuffers(1, &cornerVbo);
        glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glGenBuffers(1, &m_instanceVbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        glEnableVertexAttribArray(1);
        // A divisor of 1 advances the attribute once per instance, so all six corners of a quad
        // read the same particle.
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribDivisor(2, 1);
    }

    GLuint m_program = 0, m_particleProgram = 0, m_white = 0, m_particleVao = 0, m_instanceVbo = 0;
    GLuint m_vaos[kPrimitiveMeshCount] = {};
    int m_counts[kPrimitiveMeshCount] = {};
    RenderPass m_pass;
    std::vector<float> m_models, m_colors;
    std::vector<int> m_meshOf;
    std::vector<ParticleInstance> m_instances;
    std::vector<ParticleBatch> m_batches;
    GLint m_uViewProjection = -1, m_uModel = -1, m_uColor = -1, m_uSt = -1, m_uLit = -1, m_uAmbient = -1,
          m_uLightCount = -1, m_uLightDirection = -1, m_uLightColor = -1, m_pViewProjection = -1, m_pRight = -1,
          m_pUp = -1;
};

// Times gathering and drawing together, and gathers afresh in each iteration.
void BM_RenderSubmit(benchmark::State& state) {
    std::string error;
    Window* window = SharedWindow(&error);
    if (!window) return state.SkipWithError(("no offscreen OpenGL context: " + error).c_str());
    Scene scene(*window);
    RenderSystem& render = RenderSystem::Of(scene.world);
    for (auto _ : state) {
        double start = ThreadSeconds();
        render.Backend().Draw(render.Gather());
        state.SetIterationTime(ThreadSeconds() - start);
        // Drains the queued GL work after the time is taken, so a backlog from this frame can't
        // slow the calls timed in the next.
        glFinish();
    }
    // The cast relies on Scene having installed a GlBackend.
    state.counters["draws"] = static_cast<double>(static_cast<GlBackend&>(render.Backend()).DrawCalls());
}
// Manual time makes the value given to SetIterationTime the reported one, and the minimum of one
// second counts that time too, so a run lasts longer on the clock because of the untimed glFinish.
BENCHMARK(BM_RenderSubmit)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(1.0)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);

void BM_HandGlSubmit(benchmark::State& state) {
    std::string error;
    Window* window = SharedWindow(&error);
    if (!window) return state.SkipWithError(("no offscreen OpenGL context: " + error).c_str());
    Scene scene(*window);
    // Gathered once, before the loop: the baseline pays for issuing the calls but not for building
    // the list.
    HandLoop loop(RenderSystem::Of(scene.world).Gather());
    for (auto _ : state) {
        double start = ThreadSeconds();
        loop.Submit();
        state.SetIterationTime(ThreadSeconds() - start);
        glFinish();
    }
}
BENCHMARK(BM_HandGlSubmit)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(1.0)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
