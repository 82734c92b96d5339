#pragma once
// UiSystem: the UI of one World. Canvases register while enabled. When
// rendering, after the cameras (RenderSystem::AddOverlay) and before
// immediate-mode drawing, it walks each root canvas (sortingOrder, then
// creation order) once, depth first, parents before children, siblings in
// order, skipping inactive objects, disabled graphics and subtrees whose
// group alpha is 0, and on the way
//   1. lays each rect out (cached: only what changed is computed, UiRect.h),
//   2. rebuilds the meshes of dirty graphics only, places them on the screen
//      with group alpha applied, and batches consecutive graphics that share
//      a texture, clip and stencil state into one command of a UiDrawList,
// then hands the list to the backend (RenderBackend::DrawUi). The walk's
// shape (which objects, rects, graphics, groups, clips, grids and hole masks
// it meets, in order) is kept per canvas as a flat list and made again only
// when SceneObject::StructureGeneration moved, so an unchanged pass is one
// loop over that list comparing each rect's and graphic's fields with what
// they were computed from (direct field writes are still noticed). Rect queries
// and the event system lay out what they need themselves, so headless runs
// do none of this unless asked (Layout, Update, BuildDrawList).
//
// One per World, made on first use (Of); an Object in its registry.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Canvas;
class Graphic;
class RenderBackend;
class Transform;
class UiRect;

class UiSystem final : public Object, public WorldSystem {
public:
    static UiSystem& Of(World& world);
    static UiSystem* Find(const World& world);
    static UiSystem* Current();
    ~UiSystem() override;

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    // Enabled root canvases in drawing order.
    std::vector<Canvas*> CanvasesInOrder() const;

    // The cached layout pass over every canvas (cheap when nothing changed).
    void Layout();
    // Lays out and brings the mesh of every graphic that would be drawn up
    // to date, without filling a list (the work BuildDrawList does first).
    void Update();
    // Lays out, rebuilds dirty meshes and fills `list` for the current screen.
    void BuildDrawList(UiDrawList& list);
    const UiDrawList& LastDrawList() const { return m_list; }
    // Graphics whose mesh the last BuildDrawList or Update rebuilt.
    int MeshesRebuilt() const { return m_rebuilt; }

private:
    struct CanvasPlan;
    explicit UiSystem(World& world);
    void Draw(RenderBackend& backend);
    // The canvas's walk, made again first when the hierarchy changed shape.
    CanvasPlan& PlanFor(Canvas& canvas);
    void RunCanvases(UiDrawList& list, bool meshesOnly);
    void FillOrder(std::vector<Canvas*>& out) const;

    World* m_owner;
    std::vector<Canvas*> m_canvases;
    std::uint64_t m_nextOrder = 0;
    std::uint64_t m_overlay = 0;
    bool m_overlayAdded = false;
    UiDrawList m_list;
    int m_rebuilt = 0;
    std::vector<std::unique_ptr<CanvasPlan>> m_plans;  // one per canvas walked
    std::vector<Canvas*> m_walkOrder;                  // scratch for RunCanvases
};

// The layout pass (also what UiRect's queries run after a setter).
class UiLayout {
public:
    // Lays out the canvas that rect is on (cached), so its results are
    // current; does nothing for a rect on no canvas.
    static void Rebuild(UiRect& rect);
    // Lays out one canvas (cached).
    static void Run(Canvas& canvas);
    // Rects computed since the process started (a probe for how much work a
    // pass did).
    static std::uint64_t RectsComputed();
    // Brings one rect up to date given that its parent rect (nullptr at a
    // root) already is: the step the walks above are made of.
    static void Compute(UiRect& rect, const UiRect* parent);
    // The same with the rect's own transform given (what the cached walks
    // keep), saving the look-up through the host object.
    static void Compute(UiRect& rect, const UiRect* parent, const Transform& transform);
};

}  // namespace engine
