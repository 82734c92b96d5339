#pragma once

// Axis-aligned rectangle in screen or UI space: pixels, origin at the bottom
// left, y up. (x, y) is the bottom-left corner; width and height are expected
// to be non-negative.

#include <iosfwd>

#include "engine/math/Vector.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    // The rectangle spanning [xMin, xMax] x [yMin, yMax].
    static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    // Edges.
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }

    // Bottom-left corner, extent and midpoint.
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Half-open test: the left and bottom edges are inside, the right and top
    // edges are not, so rectangles tiling the screen never both claim a pixel.
    constexpr bool Contains(const Vector2& p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }

    // True when the interiors intersect; rectangles that only share an edge do
    // not overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }

    // Exact comparison of all four fields.
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Text form "Rect(x, y, width, height)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Rect& r);

}  // namespace engine
