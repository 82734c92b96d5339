#pragma once
// LineRenderer: a line through its points, `width` world units wide, drawn
// as a flat ribbon turned towards the camera, in one colour, unlit. Points
// are world positions, or relative to the object with localSpace set.
// A line needs at least two points to show; switching the component off
// hides it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class LineRenderer : public Component {
    TOLM_CLASS(LineRenderer, Component)
public:
    std::vector<Vector3> points;
    float width = 0.05f;
    Color color = Color::white;
    bool localSpace = false;

    int PointCount() const { return static_cast<int>(points.size()); }
    // Grows with copies of the last point (the origin when empty) or shrinks.
    void PointCount(int count);
    // Out-of-range indices read the origin and write nothing.
    Vector3 Point(int index) const;
    void Point(int index, const Vector3& position);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
