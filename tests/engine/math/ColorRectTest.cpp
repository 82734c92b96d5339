/*
 * Pins down the edges of Rect and the channel arithmetic of Color with small literal values.
 * Points and rectangles are judged against half-open ranges, so tiles that merely touch neither
 * overlap nor share a point. Colours are added, scaled and blended, with alpha treated like the
 * other channels. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "tests/support/Near.h"

namespace engine {
namespace {

using test::Near;

TEST(Rect, ContainsIsHalfOpen) {
    const Rect r{10.0f, 20.0f, 30.0f, 40.0f};
    // r covers x from 10 up to 40 and y from 20 up to 60, so (10, 20) is in while (40, 30) and
    // (20, 60) are out.
    const struct {
        Vector2 p;
        bool inside;
    } cases[] = {{{10, 20}, true},  {{39.99f, 59.99f}, true}, {{40, 30}, false},     {{20, 60}, false},
                 {{40, 60}, false}, {{9.99f, 30}, false},     {{25, 19.99f}, false}, {{25, 40}, true}};
    for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p;
    // Neighbouring tiles never both claim the shared edge.
    const Rect right{40.0f, 20.0f, 30.0f, 40.0f};
    EXPECT_TRUE(right.Contains({40, 30}));
    // No x satisfies 5 <= x < 5, so a rectangle of zero width holds nothing, not even points on
    // its own left edge.
    EXPECT_FALSE(Rect(5, 5, 0, 10).Contains({5, 6}));
}

TEST(Rect, GeometryAndOverlap) {
    const Rect r = Rect::MinMaxRect(1.0f, 2.0f, 5.0f, 8.0f);
    EXPECT_EQ(r, Rect(1.0f, 2.0f, 4.0f, 6.0f));
    EXPECT_EQ(r.xMax(), 5.0f);
    EXPECT_EQ(r.yMax(), 8.0f);
    EXPECT_EQ(r.center(), Vector2(3.0f, 5.0f));
    EXPECT_EQ(r.size(), Vector2(4.0f, 6.0f));
    EXPECT_EQ(r.position(), Vector2(1.0f, 2.0f));

    EXPECT_TRUE(r.Overlaps(Rect(4.0f, 7.0f, 10.0f, 10.0f)));
    EXPECT_TRUE(r.Overlaps(Rect(2.0f, 3.0f, 1.0f, 1.0f)));   // contained
    EXPECT_FALSE(r.Overlaps(Rect(5.0f, 2.0f, 3.0f, 3.0f)));  // shares an edge only
    EXPECT_FALSE(r.Overlaps(Rect(0.0f, 8.0f, 9.0f, 1.0f)));
}

TEST(Color, ArithmeticAndInterpolation) {
    // Sums are not clamped: two opaque alphas add up to 2.
    static_assert(Color::red + Color::green == Color(1.0f, 1.0f, 0.0f, 2.0f));
    static_assert(Color().a == 1.0f && Color::clear.a == 0.0f);
    EXPECT_EQ(Color::white * Color(0.5f, 0.25f, 1.0f, 0.5f), Color(0.5f, 0.25f, 1.0f, 0.5f));
    EXPECT_EQ(2.0f * Color::gray, Color(1.0f, 1.0f, 1.0f, 2.0f));
    EXPECT_TRUE(Near(Color::Lerp(Color::black, Color::white, 0.25f), Color(0.25f, 0.25f, 0.25f)));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 4.0f), Color::white);
    EXPECT_EQ(Color::LerpUnclamped(Color::clear, Color::gray, 2.0f), Color(1.0f, 1.0f, 1.0f, 2.0f));
    EXPECT_FALSE(Approximately(Color::red, Color(1.0f, 0.0f, 0.0f, 0.9f)));
}

}  // namespace
}  // namespace engine
