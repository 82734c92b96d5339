/*
 * Computes an overlay canvas's pixels-per-unit scale from the screen size and registers the canvas
 * with its World's UiSystem while enabled. Creation ensures the host has a UiRect, and the root
 * test goes through the same accessor. The scale is worked out afresh on each call.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiSystem.h"

namespace engine {

TOLM_REFLECT_ENUM(CanvasRenderMode, "CanvasRenderMode") {
    e.Value("ScreenOverlay", CanvasRenderMode::ScreenOverlay).Value("WorldSpace", CanvasRenderMode::WorldSpace);
}

TOLM_REFLECT(Canvas, "Canvas") {
    t.Field<&Canvas::renderMode>("renderMode");
    t.Field<&Canvas::sortingOrder>("sortingOrder");
    t.Field<&Canvas::scaleWithScreen>("scaleWithScreen");
    t.Field<&Canvas::referenceResolution>("referenceResolution");
    t.Field<&Canvas::matchWidthOrHeight>("matchWidthOrHeight");
}

float Canvas::ScaleFactor() const {
    if (renderMode != CanvasRenderMode::ScreenOverlay || !scaleWithScreen) return 1;
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // The negated comparisons also reject NaN, which `<= 0` would let through to the logarithms.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || w <= 0 || h <= 0) return 1;
    float match = std::isfinite(matchWidthOrHeight) ? Clamp01(matchWidthOrHeight) : 0;
    float logW = std::log2(w / referenceResolution.x), logH = std::log2(h / referenceResolution.y);
    // A 1080x960 screen against 540x960 gives logs 1 and 0; match 0.5 yields 2^0.5, about 1.41.
    float s = std::exp2(logW + (logH - logW) * match);
    return std::isfinite(s) && s > 0 ? s : 1;
}

UiRect& Canvas::HostRect() const {
    UiRect* r = UiRectOf(Host());  // the kind cache: the walks ask every frame
    // Despite being const, this can add a component to the host.
    if (!r) r = Host().Add<UiRect>();
    return *r;
}

bool Canvas::IsRootCanvas() const { return HostRect().ParentRect() == nullptr; }

void Canvas::OnCreate() { (void)HostRect(); }

void Canvas::OnEnable() {
    World& world = World::Current();
    UiSystem::Of(world).Add(*this);
    (void)UiEventSystem::Of(world);
}

void Canvas::OnDisable() {
    // Null when there is no system to leave.
    if (UiSystem* ui = UiSystem::Find(World::Current())) ui->Remove(*this);
}

}  // namespace engine
