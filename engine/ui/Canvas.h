#pragma once
// Canvas: the root of a UI hierarchy. Everything below it with a UiRect is
// laid out in its units and drawn by it.
//
// ScreenOverlay: drawn over the cameras' image in screen pixels; the
// canvas's rect is the whole screen divided by ScaleFactor(), its origin at
// the bottom left. With `scaleWithScreen` the factor follows the screen
// against `referenceResolution`: the width ratio and the height ratio mixed
// logarithmically by `matchWidthOrHeight` (0 follows the width, 1 the
// height); otherwise it is 1, one unit a pixel.
//
// WorldSpace: the canvas's own UiRect (sizeDelta about its pivot) sits in
// the scene at the canvas object's transform, one canvas unit being one
// local unit of that object; drawn after the cameras, projected through the
// main camera (over the scene, not depth-tested against it).
//
// Canvases draw in increasing `sortingOrder`, ties in creation order. A
// canvas below another canvas is not drawn on its own: its elements belong
// to the outer one. The canvas object needs a UiRect; one is added if it has
// none.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/UiRect.h"

namespace engine {

class UiRect;

enum class CanvasRenderMode : std::uint8_t { ScreenOverlay, WorldSpace };
TOLM_ENUM(CanvasRenderMode)

class Canvas : public Component {
    TOLM_CLASS(Canvas, Component)
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenOverlay;
    int sortingOrder = 0;
    bool scaleWithScreen = true;
    Vector2 referenceResolution{540, 960};
    float matchWidthOrHeight = 0;  // 0..1

    // Screen pixels per canvas unit (overlay); 1 for world-space canvases.
    float ScaleFactor() const;
    // The canvas's own rect.
    UiRect& HostRect() const;
    // True for a canvas with no canvas above it (the ones that draw).
    bool IsRootCanvas() const;

    // Lays out every enabled canvas of the current World now (cached: only
    // what changed is computed again). Nothing needs it for correctness:
    // rect queries, drawing and the event system lay out what they read; it
    // is for tools that read many rects' cached results at once.
    static void ForceUpdateCanvases();

    // Grows whenever the canvas's screen mapping changes (screen size,
    // scaling, world pose): the rects' screen maps are rebuilt against it.
    std::uint64_t ScreenStamp() const { return m_screenStamp; }
    // The root rect's size in canvas units and its pivot-relative → screen
    // map, as of the last layout.
    Vector2 RootUnits() const { return m_units; }
    const UiAffine& RootMap() const { return m_map; }

    // Brings the screen mapping up to date, bumping ScreenStamp when it
    // changed (the layout calls it; cheap).
    void Refresh();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t m_screenStamp = 1;
    friend class UiSystem;
    std::uint64_t m_order = 0;  // creation order among canvases
    UiAffine m_map;             // root rect's pivot-relative units → screen pixels
    Vector2 m_units{-1, -1};    // the root rect's size in canvas units
};

}  // namespace engine
