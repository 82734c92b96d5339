/*
 * Keeps a line's editable points and look, and lists the component with the current world's
 * RenderSystem between enable and disable.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

TOLM_REFLECT(LineRenderer, "LineRenderer") {
    t.Field<&LineRenderer::points>("points");
    t.Field<&LineRenderer::width>("width");
    t.Field<&LineRenderer::color>("color");
    t.Field<&LineRenderer::localSpace>("localSpace");
}

void LineRenderer::PointCount(int count) {
    count = std::max(count, 0);
    // The fill value matters only when growing: two points a, b resized to 4 become a, b, b, b. A
    // negative count was raised to 0 above, so it empties the line.
    Vector3 fill = points.empty() ? Vector3() : points.back();
    points.resize(static_cast<std::size_t>(count), fill);
}

Vector3 LineRenderer::Point(int index) const {
    return index >= 0 && index < PointCount() ? points[static_cast<std::size_t>(index)] : Vector3();
}

void LineRenderer::Point(int index, const Vector3& position) {
    if (index >= 0 && index < PointCount()) points[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::OnEnable() { RenderSystem::Of(World::Current()).Add(*this); }
void LineRenderer::OnDisable() { RenderSystem::Of(World::Current()).Remove(*this); }

}  // namespace engine
