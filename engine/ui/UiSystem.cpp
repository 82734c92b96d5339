/*
 * Turns a World's active root canvases into one list of vertices, indices and draw commands.
 * Control enters through the overlay callback, Update or BuildDrawList and reaches RunCanvases,
 * which sorts the canvases, fetches a flat plan for each and lets one ListBuilder loop over its
 * nodes. Plans hold raw pointers into the scene, so their generation is compared with
 * SceneObject::StructureGeneration before a walk and again after calls that may reshape the
 * hierarchy. In a plan parents precede their children, which is why a child can read its parent's
 * stamp, alpha and clip from the same loop.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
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
// The table does not own the systems: the constructor adds an entry and the destructor erases it.
// Being a function-local static, it exists from the first call on, whatever the order of static
// initialisation.
std::vector<std::pair<const World*, UiSystem*>>& Instances() {
    static std::vector<std::pair<const World*, UiSystem*>> instances;
    return instances;
}

// Rects that do not meet give an empty rect, not a negative size. With x ranges 0..10 and 20..30,
// x0 is 20 and x1 is 10, so the right edge becomes max(20, 10) = 20 and the width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

}  // namespace

UiSystem& UiSystem::Of(World& world) {
    if (UiSystem* found = Find(world)) return *found;
    World* previous = World::CurrentOrNull();
    // The given world is current while the system is constructed, and the previous one is put back
    // afterwards. With no previous world, the given one stays current.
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

// Null means either no current world or a current world whose system has not been made yet;
// neither case creates one.
UiSystem* UiSystem::Current() {
    World* world = World::CurrentOrNull();
    return world ? Find(*world) : nullptr;
}

UiSystem::UiSystem(World& world) : m_owner(&world) {
    HiddenInHierarchy(true);
    // Entered in the table before the calls below, so Find already returns this system while they
    // run. The overlay callback captures this, which ties its lifetime to the object: the
    // destructor has to take it out again.
    Instances().emplace_back(&world, this);
    world.AddSystem(*this);
    m_overlay = RenderSystem::Of(world).AddOverlay([this](RenderBackend& backend) { Draw(backend); });
    m_overlayAdded = true;
}

UiSystem::~UiSystem() {
    std::erase_if(Instances(), [this](const auto& entry) { return entry.second == this; });
    m_owner->RemoveSystem(*this);
    // Looked up with Find, so that tearing down does not depend on the render system still being
    // there.
    if (RenderSystem* render = RenderSystem::Find(*m_owner); render && m_overlayAdded) render->RemoveOverlay(m_overlay);
}

void UiSystem::Add(Canvas& canvas) {
    if (std::find(m_canvases.begin(), m_canvases.end(), &canvas) != m_canvases.end()) return;
    // 0 stands for not yet numbered, so numbering starts at 1. A canvas keeps its number through
    // Remove and a later Add, and with it its place among canvases of equal sortingOrder.
    if (canvas.m_order == 0) canvas.m_order = ++m_nextOrder;
    m_canvases.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
    std::erase(m_canvases, &canvas);
    // Plans are matched by canvas address, so one left behind could be picked up by a later canvas
    // at the same address.
    std::erase_if(m_plans, [&canvas](const auto& plan) { return plan->canvas == &canvas; });
}

std::vector<Canvas*> UiSystem::CanvasesInOrder() const {
    std::vector<Canvas*> out;
    FillOrder(out);
    return out;
}

void UiSystem::FillOrder(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : m_canvases)
        if (c->ActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    if (out.size() < 2) return;  // stable_sort takes a buffer from the heap even for one
    // Canvases given as (sortingOrder, m_order) of (5, 1), (0, 3) and (0, 2) come out as (0, 2),
    // (0, 3), (5, 1).
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->m_order < b->m_order;
    });
}

void UiSystem::Layout() {
    for (Canvas* c : CanvasesInOrder()) UiLayout::Run(*c);
}

namespace {

// clipRect has a meaning only while clip is true.
struct DrawState {
    float alpha = 1;
    bool clip = false;
    Rect clipRect;
};

constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

// One active object of a canvas's walk, in walk order (depth first, parents
// before children, siblings in order). What it holds is classified when the
// plan is made; only field values are read each pass. Kept small: an
// unchanged pass reads every node.
struct PlanNode {
    UiRect* rect = nullptr;                       // the object's first rect, or nullptr
    const Transform* transform = nullptr;         // the object's
    const UiRect* parentRect = nullptr;           // the nearest rect above, or nullptr
    std::uint32_t parent = kNoNode;               // the parent object's node
    std::uint32_t end = 0;                        // one past the subtree's last node
    std::uint32_t graphics = 0, graphicsEnd = 0;  // enabled graphics drawn, in CanvasPlan::graphics
    std::uint32_t extra = kNoNode;                // what few objects have, in CanvasPlan::extras
};

struct PlanExtra {
    SceneObject* object = nullptr;
    const UiClip* clip = nullptr;           // enabled
    GridLayout* grid = nullptr;             // enabled
    HoleMask* hole = nullptr;               // enabled
    std::uint32_t holes = 0, holesEnd = 0;  // children with a hole mask and a rect, in CanvasPlan::holes
    bool groups = false;                    // any group on the object
};

}  // namespace

// One canvas's hierarchy flattened into arrays. Nodes, extras, graphics and holes refer to each
// other by index, because the vectors grow while the plan is made and pointers into them would
// dangle.
struct UiSystem::CanvasPlan {
    const Canvas* canvas = nullptr;
    std::uint64_t generation = 0;  // SceneObject::StructureGeneration when made
    std::vector<PlanNode> nodes;
    std::vector<PlanExtra> extras;
    std::vector<Graphic*> graphics;
    std::vector<std::uint32_t> holes;  // node indices
    std::vector<UiRect::Seen> seen;    // per node: its rect as last laid out here
    bool groups = false;               // any object with a group

    void Make(SceneObject& root) {
        nodes.clear();
        extras.clear();
        graphics.clear();
        holes.clear();
        // Read before the walk, so a change of shape during it leaves the plan with an old number
        // and it is made again.
        generation = SceneObject::StructureGeneration();
        Add(root, kNoNode, nullptr);
        // Node indices may now stand for other objects, so nothing remembered under the old ones
        // may be kept.
        seen.assign(nodes.size(), UiRect::Seen{});
        groups = std::any_of(extras.begin(), extras.end(), [](const PlanExtra& x) { return x.groups; });
    }

    const PlanExtra* ExtraOf(const PlanNode& n) const { return n.extra == kNoNode ? nullptr : &extras[n.extra]; }

private:
    // Appends the object and its active descendants and returns its index. Inactive children are
    // filtered by the caller's loop below, so the root itself is not tested here.
    std::uint32_t Add(SceneObject& o, std::uint32_t parent, const UiRect* parentRect) {
        auto index = static_cast<std::uint32_t>(nodes.size());
        PlanNode n;
        PlanExtra x;
        x.object = &o;
        n.transform = &o.GetTransform();
        n.parentRect = parentRect;
        n.parent = parent;
        n.graphics = static_cast<std::uint32_t>(graphics.size());
        for (Component* c : o.Components()) {
            std::uint8_t kind = UiKindOf(*c);
            if (!kind) continue;
            // The rect and the group flag are taken before the Enabled test. A disabled rect still
            // counts, and a group's enabled state is read on each walk. Of several enabled clips,
            // grids or hole masks on one object, the last wins.
            if ((kind & kUiRect) && !n.rect) n.rect = static_cast<UiRect*>(c);
            if (kind & kUiGroup) x.groups = true;
            if (!c->Enabled()) continue;
            if (kind & kUiGraphic) graphics.push_back(static_cast<Graphic*>(c));
            if (kind & kUiClip) x.clip = static_cast<UiClip*>(c);
            if (kind & kUiGrid) x.grid = static_cast<GridLayout*>(c);
            if (kind & kUiHole) x.hole = static_cast<HoleMask*>(c);
        }
        n.graphicsEnd = static_cast<std::uint32_t>(graphics.size());
        if (!n.rect) {  // graphics draw their object's rect: with none, nothing is drawn
            graphics.resize(n.graphics);
            n.graphicsEnd = n.graphics;
        }
        if (x.groups || x.clip || x.grid || x.hole) {
            n.extra = static_cast<std::uint32_t>(extras.size());
            extras.push_back(x);
        }
        // Pushed before the children, which gives parents the lower index. From here on the local
        // n is only a copy: changes must go through nodes[index], and no reference may be held
        // across the recursion, since it can reallocate the vector.
        nodes.push_back(n);
        const UiRect* nearest = n.rect ? n.rect : parentRect;
        // A child's own call appends to the shared holes vector too. Collecting here and inserting
        // after the loop keeps this object's entries in one unbroken range.
        std::vector<std::uint32_t> masks;  // this object's children with holes, kept together below
        for (Transform* child : o.GetTransform().Children()) {
            if (!child->Host().ActiveSelf()) continue;
            std::uint32_t at = Add(child->Host(), index, nearest);
            const PlanExtra* cx = ExtraOf(nodes[at]);
            if (cx && cx->hole && nodes[at].rect) masks.push_back(at);
        }
        // For A with children B and D, and C under B, the nodes are A0, B1, C2, D3 and their ends
        // 4, 3, 3, 4. Skipping B means going on at 3, which is D.
        nodes[index].end = static_cast<std::uint32_t>(nodes.size());
        if (!masks.empty()) {
            // An object whose only special feature is a child with a hole has no extra yet, so it
            // gets one here.
            if (nodes[index].extra == kNoNode) {
                nodes[index].extra = static_cast<std::uint32_t>(extras.size());
                extras.push_back(x);
            }
            PlanExtra& self = extras[nodes[index].extra];
            self.holes = static_cast<std::uint32_t>(holes.size());
            holes.insert(holes.end(), masks.begin(), masks.end());
            self.holesEnd = static_cast<std::uint32_t>(holes.size());
        }
        return index;
    }
};

namespace {

// One builder serves all canvases of a pass, so stencil values continue from canvas to canvas and
// are not handed out twice before a clear.
class ListBuilder {
public:
    ListBuilder(UiDrawList& list, int& rebuilt, bool meshesOnly = false)
        : m_list(list), m_rebuilt(rebuilt), m_meshesOnly(meshesOnly) {}

    // Walks one canvas's plan. False when the hierarchy changed shape on the
    // way (a graphic or a grid changed it): the plan is then stale and what
    // this run appended is taken back.
    template <class Plan>
    bool Run(Plan& plan) {
        std::size_t vertices = m_list.vertices.size(), indices = m_list.indices.size();
        std::size_t commands = m_list.commands.size();
        std::uint8_t ref = m_ref;
        bool ok = m_meshesOnly ? Walk<false>(plan) : Walk<true>(plan);
        if (!ok) {
            m_list.vertices.resize(vertices);
            m_list.indices.resize(indices);
            m_list.commands.resize(commands);
            m_ref = ref;
        }
        return ok;
    }

private:
    // kDraw: fill the list; otherwise only lay out and bring meshes up to date.
    template <bool kDraw, class Plan>
    bool Walk(Plan& plan) {
        // m_alpha and m_clip are indexed by node and may hold values of an earlier canvas. A child
        // still reads only what this walk wrote: its parent came first, and where a parent was
        // skipped, its whole subtree was too.
        const std::vector<PlanNode>& nodes = plan.nodes;
        if (plan.groups) m_alpha.resize(nodes.size());
        if (kDraw) m_clip.resize(nodes.size());
        for (std::size_t i = 0; i < nodes.size();) {
            const PlanNode& n = nodes[i];
            const PlanExtra* x = plan.ExtraOf(n);
            bool root = n.parent == kNoNode;
            float alpha = 1;
            if (plan.groups) {  // alpha is 1 throughout a canvas without groups
                alpha = root ? 1.0f : m_alpha[n.parent];
                if (x && x->groups)
                    for (Component* c : x->object->Components())
                        if ((UiKindOf(*c) & kUiGroup) && c->Enabled()) {
                            auto* g = static_cast<UiGroup*>(c);
                            // Under a parent at 0.5, a group of 0.5 gives 0.25, or 0.5 when it
                            // ignores parent groups. Several groups on one object apply in
                            // component order.
                            alpha = g->ignoreParentGroups ? Clamp01(g->alpha) : alpha * Clamp01(g->alpha);
                        }
                // The jump leaves out layout and meshes as well, and includes descendants whose
                // groups ignore their parents.
                if (alpha <= 0) {
                    i = n.end;
                    continue;
                }
                m_alpha[i] = alpha;
            }
            UiRect* rect = n.rect;
            if (rect && !n.parentRect) {
                UiLayout::Compute(*rect, nullptr, *n.transform);
            } else if (rect) {
                // The parent was brought up to date earlier in this loop, so its stamp is current.
                // The same value is compared and remembered, tying the cached result to the parent
                // layout it came from.
                std::uint64_t parentStamp = n.parentRect->Stamp();
                UiRect::Seen& seen = plan.seen[i];
                if (!rect->Unchanged(seen, *n.transform, parentStamp)) {
                    UiLayout::Compute(*rect, n.parentRect, *n.transform);
                    rect->Remember(seen, *n.transform, parentStamp);
                }
            }
            if (x && x->grid && rect) {
                // Needs the grid's own rect to be current, and comes before the children's nodes,
                // so whatever it changes on them is laid out in this same pass. If it changed the
                // hierarchy's shape, the plan's pointers are stale and the walk has to stop.
                x->grid->Arrange();
                if (plan.generation != SceneObject::StructureGeneration()) return false;
            }
            // Clipping matters to drawing only.
            DrawState own{alpha, false, {}};
            if constexpr (kDraw) {
                DrawState below = own;
                if (!root) {
                    below.clip = m_clip[n.parent].clip;
                    below.clipRect = m_clip[n.parent].clipRect;
                }
                // own is what this object's graphics are drawn with, below is what its children
                // inherit. They differ only when the object has a clip that leaves out its own
                // graphics.
                own = below;
                if (x && x->clip && rect) {
                    Rect r = rect->CachedToScreen().Bounds(rect->CachedLocalRect());
                    // A nested clip can only narrow the inherited one.
                    below.clipRect = below.clip ? Intersect(below.clipRect, r) : r;
                    below.clip = true;
                    if (x->clip->clipSelf) own = below;
                }
                m_clip[i] = below;
            }
            // rect is not null inside this loop: the plan drops the graphics of an object that has
            // no rect.
            for (std::uint32_t g = n.graphics; g < n.graphicsEnd; ++g) {
                const UiMesh& mesh = GraphicMesh(*plan.graphics[g], *rect);
                if constexpr (kDraw) Emit(*plan.graphics[g], mesh, *rect, own, plan, x);
                if (plan.generation != SceneObject::StructureGeneration()) return false;
            }
            ++i;
        }
        return true;
    }

    template <class Plan>
    void Emit(Graphic& g, const UiMesh& mesh, const UiRect& rect, const DrawState& st, const Plan& plan,
              const PlanExtra* x) {
        // Returning before the holes means a graphic with nothing to draw uses up no stencil
        // value.
        if (mesh.indices.empty()) return;
        std::uint8_t ref = 0;
        for (std::uint32_t h = x ? x->holes : 0; x && h < x->holesEnd; ++h) {
            const PlanNode& c = plan.nodes[plan.holes[h]];
            const HoleMask& hole = *plan.ExtraOf(c)->hole;
            // Taken at the first hole and shared by the others, so one value masks the graphic
            // against all of its holes. The masks must be appended before the graphic that is
            // tested against them.
            if (!ref) ref = NextRef();
            // The hole's node comes after this one in the walk, so its rect has not been laid out
            // yet in this pass.
            UiLayout::Compute(*c.rect, &rect, *c.transform);
            m_scratch.Clear();
            hole.Populate(m_scratch);
            const Sprite* s = hole.sprite.Get();
            // With no map the vertices go in exactly as Populate wrote them, and alpha 1 keeps
            // group fading out of the mask.
            Append(m_scratch, nullptr, 1, s ? s->GetTexture() : nullptr, st, UiStencil::MaskWrite, ref);
        }
        Append(mesh, &rect.CachedToScreen(), st.alpha, g.MainTexture(), st, ref ? UiStencil::Masked : UiStencil::None,
               ref);
    }

    const UiMesh& GraphicMesh(Graphic& g, const UiRect& rect);

    // Hands out 1 to 255, as 0 means no mask. The request after 255 first appends a clear command
    // without indices and then starts again at 1, so old marks cannot match the reused values.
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

    // Copies a mesh to the end of the list, shifting its indices by the vertices already there:
    // with 8 in the list, mesh index 2 becomes 10.
    void Append(const UiMesh& mesh, const UiAffine* map, float alpha, const Texture* texture, const DrawState& st,
                UiStencil stencil, std::uint8_t ref) {
        std::uint32_t base = static_cast<std::uint32_t>(m_list.vertices.size());
        std::uint32_t first = static_cast<std::uint32_t>(m_list.indices.size());
        m_list.vertices.resize(m_list.vertices.size() + mesh.vertices.size());
        // Taken after the resize, which may move the buffer.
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
        // Joins the previous command when its state is the same and its indices end where these
        // begin: first index 0 with count 6, followed by 6 more at 6, becomes one command of 12.
        // Stencil commands stay separate because each carries its own ref.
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
    // Per node: the alpha and the clip its children start from.
    std::vector<float> m_alpha;
    std::vector<DrawState> m_clip;
    std::uint8_t m_ref = 0;
};

}  // namespace

// Graphic's mesh through the cached rect (the pass has just laid out).
class UiSystemAccess {
public:
    // Rebuilds the mesh only if an input, the dirty flag, the rect's local stamp or the colour
    // differs from the last build. InputsChanged is called ahead of the test, so the other
    // conditions cannot short-circuit it away.
    static const UiMesh& Mesh(Graphic& g, const UiRect& rect, int& rebuilt) {
        std::uint64_t stamp = rect.CachedLocalStamp();
        bool changed = g.InputsChanged();
        // The colour bit for bit: equal bits make the same mesh (and a NaN
        // does not rebuild every frame).
        bool recolored = std::memcmp(&g.color, &g.m_builtColor, sizeof(Color)) != 0;
        if (changed || g.m_meshDirty || stamp != g.m_builtStamp || recolored) {
            g.m_mesh.Clear();
            g.Populate(g.m_mesh);
            // Recorded once Populate has returned, so if it throws these fields still describe the
            // previous build.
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

// Plans are held by unique_ptr, so the returned reference stays good while m_plans grows. A stale
// plan is refilled in place.
UiSystem::CanvasPlan& UiSystem::PlanFor(Canvas& canvas) {
    CanvasPlan* plan = nullptr;
    for (const auto& p : m_plans)
        if (p->canvas == &canvas) plan = p.get();
    if (!plan) {
        m_plans.push_back(std::make_unique<CanvasPlan>());
        plan = m_plans.back().get();
        plan->canvas = &canvas;
    }
    if (plan->generation != SceneObject::StructureGeneration()) plan->Make(canvas.Host());
    return *plan;
}

void UiSystem::RunCanvases(UiDrawList& list, bool meshesOnly) {
    m_rebuilt = 0;
    ListBuilder builder(list, m_rebuilt, meshesOnly);
    FillOrder(m_walkOrder);
    for (Canvas* c : m_walkOrder) {
        // A graphic or grid that reshapes the hierarchy while it is walked
        // makes the walk start over on the new shape; a canvas that keeps
        // changing is left out of this frame.
        constexpr int kTries = 3;
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            // PlanFor is called again on each attempt, which is what gives a retry the new shape.
            // After the third failure the remaining canvases are still walked.
            if (builder.Run(PlanFor(*c))) break;
            if (attempt == kTries)
                Log::Error("UI: the hierarchy under canvas '" + std::string(c->Host().Name()) +
                           "' changed shape during every walk this frame; it is not drawn this frame");
        }
    }
}

void UiSystem::BuildDrawList(UiDrawList& list) {
    list.Clear();
    list.width = Screen::Width();
    list.height = Screen::Height();
    RunCanvases(list, false);
}

// The list is passed only because the builder needs one: it is neither cleared nor filled, so
// LastDrawList keeps its contents.
void UiSystem::Update() { RunCanvases(m_list, true); }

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
