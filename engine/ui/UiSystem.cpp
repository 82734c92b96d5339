#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/UiClip.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {
std::vector<std::pair<const World*, UiSystem*>>& Instances() {
    static std::vector<std::pair<const World*, UiSystem*>> instances;
    return instances;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

Rect ScreenBounds(const UiRect& r) {
    const UiAffine& m = r.CachedToScreen();
    const Rect& l = r.CachedLocalRect();
    Vector2 c[4] = {m.Apply({l.xMin(), l.yMin()}), m.Apply({l.xMax(), l.yMin()}), m.Apply({l.xMax(), l.yMax()}),
                    m.Apply({l.xMin(), l.yMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}
}  // namespace

UiSystem& UiSystem::Of(World& world) {
    if (UiSystem* found = Find(world)) return *found;
    World* previous = World::CurrentOrNull();
    if (previous != &world) world.MakeCurrent();
    auto* made = new UiSystem(world);
    if (previous && previous != &world) previous->MakeCurrent();
    return *made;
}

UiSystem* UiSystem::Find(const World& world) {
    for (const auto& [w, s] : Instances())
        if (w == &world) return s;
    return nullptr;
}

UiSystem* UiSystem::Current() {
    World* world = World::CurrentOrNull();
    return world ? Find(*world) : nullptr;
}

UiSystem::UiSystem(World& world) : m_owner(&world) {
    HiddenInHierarchy(true);
    Instances().emplace_back(&world, this);
    world.AddSystem(*this);
    m_overlay = RenderSystem::Of(world).AddOverlay([this](RenderBackend& backend) { Draw(backend); });
    m_overlayAdded = true;
}

UiSystem::~UiSystem() {
    std::erase_if(Instances(), [this](const auto& entry) { return entry.second == this; });
    m_owner->RemoveSystem(*this);
    if (RenderSystem* render = RenderSystem::Find(*m_owner); render && m_overlayAdded) render->RemoveOverlay(m_overlay);
}

void UiSystem::Add(Canvas& canvas) {
    if (std::find(m_canvases.begin(), m_canvases.end(), &canvas) != m_canvases.end()) return;
    if (canvas.m_order == 0) canvas.m_order = ++m_nextOrder;
    m_canvases.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) { std::erase(m_canvases, &canvas); }

std::vector<Canvas*> UiSystem::CanvasesInOrder() const {
    std::vector<Canvas*> out;
    for (Canvas* c : m_canvases)
        if (c->ActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->m_order < b->m_order;
    });
    return out;
}

void UiSystem::Layout() {
    for (Canvas* c : CanvasesInOrder()) UiLayout::Run(*c);
}

namespace {

struct DrawState {
    float alpha = 1;
    bool clip = false;
    Rect clipRect;
};

// What one object holds for the walk, classified once per pass.
struct Node {
    SceneObject* object = nullptr;
    UiRect* rect = nullptr;
    const UiClip* clip = nullptr;
    GridLayout* grid = nullptr;
    HoleMask* hole = nullptr;
    bool graphics = false;
    bool groups = false;
};

Node Classify(SceneObject& o) {
    Node n;
    n.object = &o;
    for (Component* c : o.Components()) {
        std::uint8_t kind = UiKindOf(*c);
        if (!kind) continue;
        if ((kind & kUiRect) && !n.rect) n.rect = static_cast<UiRect*>(c);
        if (kind & kUiGraphic) n.graphics = true;
        if (kind & kUiGroup) n.groups = true;
        if (!c->Enabled()) continue;
        if (kind & kUiClip) n.clip = static_cast<UiClip*>(c);
        if (kind & kUiGrid) n.grid = static_cast<GridLayout*>(c);
        if (kind & kUiHole) n.hole = static_cast<HoleMask*>(c);
    }
    return n;
}

class ListBuilder {
public:
    ListBuilder(UiDrawList& list, int& rebuilt, bool meshesOnly = false)
        : m_list(list), m_rebuilt(rebuilt), m_meshesOnly(meshesOnly) {}

    void Root(SceneObject& root) { Object(Classify(root), DrawState{}, nullptr); }

private:
    void Object(const Node& n, DrawState st, const UiRect* parentRect) {
        SceneObject& o = *n.object;
        if (n.groups)
            for (Component* c : o.Components())
                if ((UiKindOf(*c) & kUiGroup) && c->Enabled()) {
                    auto* g = static_cast<UiGroup*>(c);
                    st.alpha = g->ignoreParentGroups ? Clamp01(g->alpha) : st.alpha * Clamp01(g->alpha);
                }
        if (st.alpha <= 0) return;
        UiRect* rect = n.rect;
        if (rect) UiLayout::Compute(*rect, parentRect);
        const UiRect* nearest = rect ? rect : parentRect;
        if (n.grid && rect) n.grid->Arrange();
        DrawState own = st;
        DrawState below = st;
        if (n.clip && rect) {
            Rect r = ScreenBounds(*rect);
            below.clipRect = below.clip ? Intersect(below.clipRect, r) : r;
            below.clip = true;
            if (n.clip->clipSelf) own = below;
        }
        // The active children, classified once for the holes and the walk.
        std::size_t first = m_nodes.size();
        for (Transform* child : o.GetTransform().Children())
            if (child->Host().ActiveSelf()) m_nodes.push_back(Classify(child->Host()));
        std::size_t last = m_nodes.size();
        if (rect && n.graphics)
            for (Component* c : o.Components())
                if ((UiKindOf(*c) & kUiGraphic) && c->Enabled())
                    Emit(*static_cast<Graphic*>(c), *rect, own, first, last);
        for (std::size_t i = first; i < last; ++i) {
            Node child = m_nodes[i];  // copied: the vector grows below
            Object(child, below, nearest);
        }
        m_nodes.resize(first);
    }

    void Emit(Graphic& g, const UiRect& rect, const DrawState& st, std::size_t firstChild, std::size_t lastChild) {
        const UiMesh& mesh = GraphicMesh(g, rect);
        if (mesh.indices.empty() || m_meshesOnly) return;
        std::uint8_t ref = 0;
        for (std::size_t i = firstChild; i < lastChild; ++i) {
            const Node& c = m_nodes[i];
            if (!c.hole || !c.rect) continue;
            if (!ref) ref = NextRef();
            UiLayout::Compute(*c.rect, &rect);
            m_scratch.Clear();
            c.hole->Populate(m_scratch);
            const Sprite* s = c.hole->sprite.Get();
            Append(m_scratch, nullptr, 1, s ? s->GetTexture() : nullptr, st, UiStencil::MaskWrite, ref);
        }
        Append(mesh, &rect.CachedToScreen(), st.alpha, g.MainTexture(), st, ref ? UiStencil::Masked : UiStencil::None,
               ref);
    }

    const UiMesh& GraphicMesh(Graphic& g, const UiRect& rect);

    std::uint8_t NextRef() {
        if (m_ref == 255) {
            m_list.commands.push_back({nullptr,
                                       static_cast<std::uint32_t>(m_list.indices.size()),
                                       0,
                                       UiStencil::ClearStencil,
                                       0,
                                       false,
                                       {}});
            m_ref = 0;
        }
        return ++m_ref;
    }

    void Append(const UiMesh& mesh, const UiAffine* map, float alpha, const Texture* texture, const DrawState& st,
                UiStencil stencil, std::uint8_t ref) {
        std::uint32_t base = static_cast<std::uint32_t>(m_list.vertices.size());
        std::uint32_t first = static_cast<std::uint32_t>(m_list.indices.size());
        m_list.vertices.resize(m_list.vertices.size() + mesh.vertices.size());
        UiVertex* out = m_list.vertices.data() + base;
        for (const UiVertex& v : mesh.vertices) {
            *out = v;
            if (map) out->position = map->Apply(v.position);
            out->color.a *= alpha;
            ++out;
        }
        m_list.indices.resize(m_list.indices.size() + mesh.indices.size());
        std::uint32_t* idx = m_list.indices.data() + first;
        for (std::uint32_t i : mesh.indices) *idx++ = base + i;
        std::uint32_t count = static_cast<std::uint32_t>(mesh.indices.size());
        if (!m_list.commands.empty() && stencil == UiStencil::None) {
            UiDrawCommand& last = m_list.commands.back();
            if (last.stencil == UiStencil::None && last.texture == texture && last.clip == st.clip &&
                (!st.clip || last.clipRect == st.clipRect) && last.firstIndex + last.indexCount == first) {
                last.indexCount += count;
                return;
            }
        }
        m_list.commands.push_back({texture, first, count, stencil, ref, st.clip, st.clipRect});
    }

    UiDrawList& m_list;
    int& m_rebuilt;
    bool m_meshesOnly;
    UiMesh m_scratch;
    std::vector<Node> m_nodes;
    std::uint8_t m_ref = 0;
};

}  // namespace

// Graphic's mesh through the cached rect (the pass has just laid out).
class UiSystemAccess {
public:
    static const UiMesh& Mesh(Graphic& g, const UiRect& rect, int& rebuilt) {
        std::uint64_t stamp = rect.CachedLocalStamp();
        bool changed = g.InputsChanged();
        if (changed || g.m_meshDirty || stamp != g.m_builtStamp || !(g.color == g.m_builtColor)) {
            g.m_mesh.Clear();
            g.Populate(g.m_mesh);
            g.m_meshDirty = false;
            g.m_builtStamp = stamp;
            g.m_builtColor = g.color;
            ++g.m_rebuilds;
            ++rebuilt;
        }
        return g.m_mesh;
    }
};

const UiMesh& ListBuilder::GraphicMesh(Graphic& g, const UiRect& rect) {
    return UiSystemAccess::Mesh(g, rect, m_rebuilt);
}

void UiSystem::BuildDrawList(UiDrawList& list) {
    list.Clear();
    list.width = Screen::Width();
    list.height = Screen::Height();
    m_rebuilt = 0;
    ListBuilder builder(list, m_rebuilt);
    for (Canvas* c : CanvasesInOrder()) builder.Root(c->Host());
}

void UiSystem::Update() {
    m_rebuilt = 0;
    ListBuilder builder(m_list, m_rebuilt, true);
    for (Canvas* c : CanvasesInOrder()) builder.Root(c->Host());
}

void UiSystem::Draw(RenderBackend& backend) {
    // An overlay callback: nothing it throws may stop the frame.
    try {
        BuildDrawList(m_list);
        if (!m_list.commands.empty()) backend.DrawUi(m_list);
    } catch (const std::exception& e) {
        Log::Error(std::string("UI drawing threw: ") + e.what());
    } catch (...) {
        Log::Error("UI drawing threw");
    }
}

}  // namespace engine
