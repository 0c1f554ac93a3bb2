/*
 * Pins the edge rules of rectangles and the tolerance of their comparisons. Borders belong to the
 * rectangle, so points on an edge are inside and rectangles that merely touch do intersect.
 * Equality allows a difference below FLT_EPSILON, about 1.19e-7, in each component.
 */
#include "math/Rect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2d;

TEST(RectTest, EdgesCountAsInside)
{
    const Rect r(0, 0, 10, 10);
    const struct {
        Vec2 p;
        bool inside;
    } cases[] = {{{10, 10}, true},      {{0, 0}, true},        {{5, 10}, true},
                 {{10.001f, 5}, false}, {{-0.001f, 5}, false}, {{5, 5}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(r.getMaxX(), 10);
    EXPECT_EQ(Rect(1, 2, -3, 4).getMaxX(), -2); // negative sizes kept as given
}

TEST(RectTest, TouchingRectanglesIntersect)
{
    const Rect r(0, 0, 10, 10);
    const struct {
        Rect other;
        bool hit;
    } cases[] = {{{10, 0, 5, 5}, true},       {{10.001f, 0, 5, 5}, false}, {{10, 10, 1, 1}, true},
                 {{-5, -5, 4.9f, 20}, false}, {{2, 2, 1, 1}, true},        {{-5, -5, 30, 30}, true},
                 {{0, -3, 10, 2.9f}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.hit) << c.other.origin.x << "," << c.other.origin.y;
        // Swapping the two rectangles must not change the answer.
        EXPECT_EQ(c.other.intersectsRect(r), c.hit);
    }
}

TEST(RectTest, EqualityWithinFloatEpsilon)
{
    EXPECT_TRUE(Size(0, 0).equals(Size(1e-7f, 0)));
    EXPECT_FALSE(Size(0, 0).equals(Size(2e-7f, 0)));
    // The next float above 1 is exactly FLT_EPSILON away, and the limit itself is excluded.
    EXPECT_FALSE(Size(1, 1).equals(Size(std::nextafter(1.0f, 2.0f), 1)));
    // 1 + 1e-8f rounds back to 1 in float, so only the 1e-7 in x is a real difference.
    EXPECT_TRUE(Rect(0, 0, 1, 1).equals(Rect(1e-7f, 0, 1, 1 + 1e-8f)));
    EXPECT_FALSE(Rect(0, 0, 1, 1).equals(Rect(0, 0, 1, 1.001f)));
    EXPECT_FALSE(Rect(0, 0, 1, 1).equals(Rect(0, 3e-7f, 1, 1)));
}

TEST(RectTest, SizeArithmetic)
{
    EXPECT_EQ(Size(4, 6) + Size(1, 2), Size(5, 8));
    EXPECT_EQ(Size(4, 6) - Size(1, 2), Size(3, 4));
    EXPECT_EQ(Size(4, 6) * 0.5f, Size(2, 3));
    EXPECT_EQ(Size(4, 6) / 2, Size(2, 3));
    // Float division by zero gives infinity here, with no check in the operator.
    EXPECT_TRUE(std::isinf((Size(4, 6) / 0.0f).width));
    Rect r;
    r.setRect(1, 2, 3, 4);
    EXPECT_EQ(r, Rect(Vec2(1, 2), Size(3, 4)));
}
