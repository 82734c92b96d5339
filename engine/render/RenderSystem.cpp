/*
 * Turns one World's registered cameras, lights, surfaces, lines and particle effects into a flat
 * frame list, then has a backend draw and present it. Render drives the frame: Gather empties the
 * shared m_frame, and GatherPass appends one pass per camera, with lines and particles last.
 * Geometry stays out of the passes, which hold start indexes and counts into arrays they share, so
 * each range has to be appended in one unbroken run. Components are held by bare pointer and must
 * be removed before they die. Textures are cached here too, failed paths included.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

// --- instances ---------------------------------------------------------------------------

namespace {
// A function-local static is built on the first call, so a lookup works however early it comes.
// The list holds one entry per live system.
std::vector<std::pair<const World*, RenderSystem*>>& Instances() {
    static std::vector<std::pair<const World*, RenderSystem*>> all;
    return all;
}

// One list entry means one draw, so a repeated registration must not add a second.
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
}  // namespace

// Makes a missing system while the given world is current, then gives the current role back to the
// world that had it. If no world was current before, the given one stays current.
RenderSystem& RenderSystem::Of(World& world) {
    if (RenderSystem* found = Find(world)) return *found;
    World* previous = World::CurrentOrNull();
    if (previous != &world) world.MakeCurrent();
    auto* made = new RenderSystem(world);
    if (previous && previous != &world) previous->MakeCurrent();
    return *made;
}

RenderSystem* RenderSystem::Find(const World& world) {
    for (const auto& [w, s] : Instances())
        if (w == &world) return s;
    return nullptr;
}

RenderSystem* RenderSystem::Current() {
    World* world = World::CurrentOrNull();
    return world ? Find(*world) : nullptr;
}

// Starting with a NullBackend means m_backend is never null, so Render can run before there is a
// window.
RenderSystem::RenderSystem(World& world) : m_owner(&world), m_backend(std::make_unique<NullBackend>()) {
    HiddenInHierarchy(true);
    Instances().emplace_back(&world, this);
    world.AddSystem(*this);
}

// Leaves the instance list first, so Find can no longer return this system. The World must still
// be alive, as it is called last.
RenderSystem::~RenderSystem() {
    std::erase_if(Instances(), [this](const auto& entry) { return entry.second == this; });
    m_owner->RemoveSystem(*this);
}

// A null argument puts the NullBackend back, which keeps m_backend non-null for Render and
// Backend().
void RenderSystem::Backend(std::unique_ptr<RenderBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

// --- registration ------------------------------------------------------------------------

void RenderSystem::Add(Camera& c) { AddOnce(m_cameras, c); }
// Erases by address, so removing a component that is not registered does nothing.
void RenderSystem::Remove(Camera& c) { std::erase(m_cameras, &c); }
void RenderSystem::Add(Light& l) { AddOnce(m_lights, l); }
void RenderSystem::Remove(Light& l) { std::erase(m_lights, &l); }
void RenderSystem::Add(Renderer& r) { AddOnce(m_renderers, r); }
void RenderSystem::Remove(Renderer& r) { std::erase(m_renderers, &r); }
void RenderSystem::Add(LineRenderer& l) { AddOnce(m_lines, l); }
void RenderSystem::Remove(LineRenderer& l) { std::erase(m_lines, &l); }
void RenderSystem::Add(ParticleEffect& p) { AddOnce(m_effects, p); }
void RenderSystem::Remove(ParticleEffect& p) { std::erase(m_effects, &p); }

// Sorts a copy, leaving the registration order alone. Equal drawOrder falls back to the instance
// id: orders 1, 0, 0 with ids 3, 9, 5 come out as ids 5, 9, 3.
std::vector<Camera*> RenderSystem::CamerasInOrder() const {
    std::vector<Camera*> out = m_cameras;
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->drawOrder != b->drawOrder) return a->drawOrder < b->drawOrder;
        return a->InstanceId() < b->InstanceId();
    });
    return out;
}

// With several cameras marked isMain the first in drawing order wins; with none marked, the first
// camera of all does.
Camera* RenderSystem::MainCamera() const {
    std::vector<Camera*> all = CamerasInOrder();
    for (Camera* c : all)
        if (c->isMain) return c;
    return all.empty() ? nullptr : all.front();
}

// --- textures ----------------------------------------------------------------------------

Texture* RenderSystem::LoadTexture(std::string_view path) {
    std::string key(path);
    // The key is the path as given, so two spellings of one file are cached apart. An entry whose
    // texture is gone yields null here and the file is read again.
    if (auto it = m_textures.find(key); it != m_textures.end())
        if (Texture* t = it->second.Get()) return t;
    // A path that failed once is not tried again by this system, which also keeps the error from
    // being logged on every call.
    if (std::find(m_badTextures.begin(), m_badTextures.end(), key) != m_badTextures.end()) return nullptr;
    std::filesystem::path file{key};
    if (!file.is_absolute()) file = Resources::Root() / file;
    Texture& texture = m_owner->CreateAsset<Texture>(key);
    std::string error;
    if (!texture.LoadPng(file, &error)) {
        Log::Error("Texture: " + error);
        // The asset had to exist before LoadPng could fill it, so a failed read has to take it out
        // of the World again.
        m_owner->Destroy(&texture);
        m_badTextures.push_back(key);
        return nullptr;
    }
    m_textures[key] = &texture;
    return &texture;
}

// --- the frame ---------------------------------------------------------------------------

std::uint64_t RenderSystem::AddOverlay(std::function<void(RenderBackend&)> overlay) {
    // The counter is raised before use, so tokens start at 1 and 0 never names an overlay.
    m_overlays.emplace_back(++m_lastOverlay, std::move(overlay));
    return m_lastOverlay;
}

void RenderSystem::RemoveOverlay(std::uint64_t token) {
    std::erase_if(m_overlays, [token](const auto& o) { return o.first == token; });
}

void RenderSystem::RequestScreenshot(std::filesystem::path file) { m_screenshots.push_back(std::move(file)); }

const FrameList& RenderSystem::Gather() {
    m_frame.Clear();
    m_frame.width = Screen::Width();
    m_frame.height = Screen::Height();
    for (const Camera* camera : CamerasInOrder()) GatherPass(*camera);
    return m_frame;
}

void RenderSystem::GatherPass(const Camera& camera) {
    // This reference stays valid only while nothing else is appended to m_frame.passes, so the
    // helpers called below must not add passes.
    RenderPass& pass = m_frame.passes.emplace_back();
    const Transform& ct = camera.HostTransform();
    Quaternion rotation = ct.Rotation();
    pass.view = camera.ViewMatrix();
    pass.projection = camera.ProjectionMatrix();
    pass.viewProjection = pass.projection * pass.view;
    pass.cameraPosition = ct.Position();
    pass.cameraRight = rotation * Vector3::right;
    pass.cameraUp = rotation * Vector3::up;
    pass.cameraForward = rotation * Vector3::forward;
    Rect px = camera.ViewportPixels();
    // Each edge value is rounded to the nearest pixel rather than cut off: 639.6 becomes 640.
    pass.viewport[0] = static_cast<int>(std::lround(px.x));
    pass.viewport[1] = static_cast<int>(std::lround(px.y));
    pass.viewport[2] = static_cast<int>(std::lround(px.width));
    pass.viewport[3] = static_cast<int>(std::lround(px.height));
    pass.clear = camera.clearMode;
    pass.clearColor = camera.clearColor;

    // Lights: the ambient sum and the brightest directional ones.
    pass.ambient = Color(0, 0, 0, 1);
    std::array<const Light*, Light::kMaxDirectional> chosen{};
    // Intensity times the strongest channel: intensity 2 with colour (0.5, 0.2, 0.1) gives 1.
    auto brightness = [](const Light& l) { return l.intensity * std::max({l.color.r, l.color.g, l.color.b}); };
    int seen = 0;
    for (const Light* l : m_lights) {
        if (!camera.SeesLayer(l->Host().Layer())) continue;
        ++seen;
        if (l->kind == LightKind::Ambient) {
            pass.ambient = pass.ambient + Scaled(l->color, l->intensity);
            pass.ambient.a = 1;
            continue;
        }
        // Free slots are filled in registration order; -1 means that all are taken.
        int slot = pass.lightCount < Light::kMaxDirectional ? pass.lightCount++ : -1;
        if (slot < 0) {
            // Full: replace the dimmest if this one is brighter.
            int dimmest = 0;
            for (int i = 1; i < Light::kMaxDirectional; ++i)
                if (brightness(*chosen[static_cast<std::size_t>(i)]) <
                    brightness(*chosen[static_cast<std::size_t>(dimmest)]))
                    dimmest = i;
            // A tie keeps the light already chosen, so equally bright lights do not push each
            // other out.
            if (brightness(*l) <= brightness(*chosen[static_cast<std::size_t>(dimmest)])) continue;
            slot = dimmest;
        }
        chosen[static_cast<std::size_t>(slot)] = l;
    }
    for (int i = 0; i < pass.lightCount; ++i) {
        const Light& l = *chosen[static_cast<std::size_t>(i)];
        // Read only after the choice is final, so a light that was replaced costs no rotation.
        pass.lights[i].direction = (l.HostTransform().Rotation() * Vector3::forward).Normalized();
        pass.lights[i].color = Scaled(l.color, l.intensity);
    }
    // Only when the camera sees no light at all does white ambient step in. A visible light of
    // zero intensity still counts as seen and prevents it.
    if (seen == 0) pass.ambient = Color::white;

    // Surfaces: opaque ones grouped by mesh (keeping their order within a
    // mesh, so that a frame draws the same way every time), blended ones far
    // to near.
    pass.firstOpaque = static_cast<std::uint32_t>(m_frame.items.size());
    std::array<std::uint32_t, kPrimitiveMeshCount> perMesh{};
    m_blended.clear();
    std::size_t start = m_frame.items.size();
    for (const Renderer* r : m_renderers) {
        if (!camera.SeesLayer(r->Host().Layer())) continue;
        const Material* m = r->DrawnMaterial();
        DrawItem item;
        item.model = r->HostTransform().LocalToWorld();
        item.mesh = r->mesh;
        if (m) {
            item.color = m->color;
            // Textures repeat, so only the fraction of the offset matters. Taking the floor keeps
            // it in 0..1 for negative values too: 2.25 becomes 0.25 and -0.25 becomes 0.75.
            item.st = {m->baseMapScale.x, m->baseMapScale.y, m->baseMapOffset.x - std::floor(m->baseMapOffset.x),
                       m->baseMapOffset.y - std::floor(m->baseMapOffset.y)};
            item.texture = m->BaseMap();
            item.blend = m->blend;
            item.lit = m->lit;
        } else {
            item.color = Color::white;
            item.st = {1, 1, 0, 0};
        }
        Vector3 origin = item.model.GetPosition();
        // Distance along the view direction, not straight-line distance: from the origin looking
        // along +z, an object at (3, 0, 5) has depth 5.
        item.depth = Vector3::Dot(origin - pass.cameraPosition, pass.cameraForward);
        if (item.blend == MaterialBlend::Opaque) {
            // Counted while gathering, so the grouping below needs no comparison sort. The modulo
            // keeps the index inside the array.
            ++perMesh[static_cast<std::size_t>(item.mesh) % kPrimitiveMeshCount];
            m_frame.items.push_back(item);
        } else {
            m_blended.push_back(item);
        }
    }
    std::size_t opaque = m_frame.items.size() - start;
    if (opaque > 1) {
        std::array<std::uint32_t, kPrimitiveMeshCount> at{};
        // Running sums give each mesh its first slot: counts 2, 0, 3, 0, 0, 0 give starts 0, 2, 2,
        // 5, 5, 5. Each placed item then moves its mesh's start on by one, which preserves the
        // order within a mesh.
        for (std::size_t i = 1; i < at.size(); ++i) at[i] = at[i - 1] + perMesh[i - 1];
        m_sorted.resize(opaque);
        for (std::size_t i = start; i < m_frame.items.size(); ++i) {
            const DrawItem& item = m_frame.items[i];
            m_sorted[at[static_cast<std::size_t>(item.mesh) % kPrimitiveMeshCount]++] = item;
        }
        std::copy(m_sorted.begin(), m_sorted.end(), m_frame.items.begin() + static_cast<std::ptrdiff_t>(start));
    }
    pass.opaqueCount = static_cast<std::uint32_t>(opaque);
    // Larger depth comes first, because blending needs what lies behind to be drawn already. Equal
    // depths keep their registration order.
    std::stable_sort(m_blended.begin(), m_blended.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    pass.firstBlended = static_cast<std::uint32_t>(m_frame.items.size());
    pass.blendedCount = static_cast<std::uint32_t>(m_blended.size());
    // Appended only after the opaque items are in place, so both ranges of the pass stay
    // contiguous.
    m_frame.items.insert(m_frame.items.end(), m_blended.begin(), m_blended.end());

    GatherLines(pass, camera);
    GatherParticles(pass, camera);
}

void RenderSystem::GatherLines(RenderPass& pass, const Camera& camera) {
    pass.firstLineVertex = static_cast<std::uint32_t>(m_frame.lineVertices.size());
    for (const LineRenderer* line : m_lines) {
        if (line->PointCount() < 2 || !camera.SeesLayer(line->Host().Layer())) continue;
        const Transform& t = line->HostTransform();
        // A negative width counts as 0, which makes every side vector zero and emits nothing.
        float half = std::max(line->width, 0.0f) * 0.5f;
        const Color& c = line->color;
        auto world = [&](int i) { return line->localSpace ? t.TransformPoint(line->Point(i)) : line->Point(i); };
        Vector3 a = world(0);
        for (int i = 1; i < line->PointCount(); ++i) {
            Vector3 b = world(i);
            // Orthographic view rays are parallel, so one direction serves all segments; in
            // perspective it is taken from the segment's midpoint.
            Vector3 toCamera = camera.orthographic ? -pass.cameraForward : pass.cameraPosition - (a + b) * 0.5f;
            // The offset is at right angles to both the segment and the view. For a segment from
            // (0,0,0) to (2,0,0), width 1, seen along +z, side is (0, 0.5, 0), and the two
            // triangles span y from -0.5 to 0.5.
            Vector3 side = Vector3::Cross(b - a, toCamera).Normalized() * half;
            if (side != Vector3::zero) {
                Vector3 corners[6] = {a - side, a + side, b + side, a - side, b + side, b - side};
                for (const Vector3& p : corners)
                    m_frame.lineVertices.push_back(LineVertex{{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}});
            }
            a = b;
        }
    }
    pass.lineVertexCount = static_cast<std::uint32_t>(m_frame.lineVertices.size()) - pass.firstLineVertex;
}

void RenderSystem::GatherParticles(RenderPass& pass, const Camera& camera) {
    pass.firstBatch = static_cast<std::uint32_t>(m_frame.batches.size());
    for (const ParticleEffect* effect : m_effects) {
        if (effect->AliveCount() == 0 || !camera.SeesLayer(effect->Host().Layer())) continue;
        ParticleBatch batch;
        // Taken before the particles are appended, so it is the index of the batch's first one.
        // The count comes from AliveCount, which has to match what Particles() yields.
        batch.first = static_cast<std::uint32_t>(m_frame.particles.size());
        batch.count = static_cast<std::uint32_t>(effect->AliveCount());
        batch.blend = effect->blend;
        for (const ParticleEffect::Particle& p : effect->Particles()) {
            Color c = effect->ColorOf(p);
            m_frame.particles.push_back(ParticleInstance{
                    {p.position.x, p.position.y, p.position.z}, effect->SizeOf(p), {c.r, c.g, c.b, c.a}});
        }
        m_frame.batches.push_back(batch);
    }
    pass.batchCount = static_cast<std::uint32_t>(m_frame.batches.size()) - pass.firstBatch;
}

void RenderSystem::Render() {
    Gather();
    m_backend->Draw(m_frame);
    // Runs over a copy, so an overlay may add or remove overlays while drawing. Such changes show
    // from the next frame on.
    auto overlays = m_overlays;
    for (auto& [token, overlay] : overlays) overlay(*m_backend);
    m_owner->DispatchImmediateGui();
    std::vector<std::filesystem::path> shots;
    // Swapping the list out first means that a request made inside onScreenshot waits for the next
    // frame instead of extending this loop.
    shots.swap(m_screenshots);
    for (const std::filesystem::path& file : shots) {
        std::string error;
        // Captured after the overlays and immediate drawing, so they are in the picture, and
        // before Present, since a swap may leave the back buffer undefined.
        bool saved = m_backend->Capture(file, &error);
        if (onScreenshot)
            onScreenshot(file, saved, error);
        else if (!saved)
            Log::Error("Screenshot: " + error);
    }
    m_backend->Present();
    // Raised before the callback, so onPresented already sees this frame in FramesPresented().
    ++m_presented;
    if (onPresented) onPresented();
}

}  // namespace engine
