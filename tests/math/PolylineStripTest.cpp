/*
 * Checks how a line is widened into a strip of vertices and how the line crossing helper reports
 * its fraction. Point i fills slots 2i and 2i+1, so an output array needs twice as many vertices
 * as there are points. With a stroke of 2, each vertex lies one unit from its point.
 */
#include "math/PolylineStrip.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2d;

TEST(PolylineStripTest, StraightSegmentGivesTwoVerticesPerPoint)
{
    const Vec2 points[] = {{0, 0}, {10, 0}};
    Vec2 vertices[4];
    vertexLineToPolygon(points, 2, vertices, 0, 2);
    const Vec2 expected[] = {{0, -1}, {0, 1}, {10, -1}, {10, 1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(vertices[i].equals(expected[i])) << i;
}

TEST(PolylineStripTest, RightAngleCornerSitsOnTheBisector)
{
    const Vec2 points[] = {{0, 0}, {10, 0}, {10, 10}};
    Vec2 vertices[6];
    vertexLineToPolygon(points, 2, vertices, 0, 3);
    // Slots 2 and 3 belong to the corner (10, 0). Equal x and y offsets put them on the diagonal,
    // and the length stays 1 instead of growing to a mitre's 1.414.
    for (int k : {2, 3}) {
        const Vec2 d = vertices[k] - points[1];
        EXPECT_NEAR(std::fabs(d.x), std::fabs(d.y), 1e-5f) << k;
        EXPECT_NEAR(d.length(), 1.0f, 1e-5f) << k;
    }
    // The strip never twists: consecutive pairs do not cross each other's sides.
    for (int i = 0; i < 2; ++i) {
        float s = -1;
        const Vec2& q1 = vertices[2 * i];
        const Vec2& q2 = vertices[2 * i + 1];
        const Vec2& q3 = vertices[2 * i + 2];
        const Vec2& q4 = vertices[2 * i + 3];
        ASSERT_TRUE(vertexLineIntersect(q1.x, q1.y, q4.x, q4.y, q2.x, q2.y, q3.x, q3.y, &s));
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 1);
    }
}

TEST(PolylineStripTest, TooFewPointsWriteNothing)
{
    const Vec2 points[] = {{1, 1}};
    Vec2 vertices[2] = {{7, 7}, {7, 7}};
    vertexLineToPolygon(points, 2, vertices, 0, 1);
    EXPECT_EQ(vertices[0], Vec2(7, 7));
}

TEST(PolylineStripTest, LineIntersectFraction)
{
    float t = -1;
    // The lines meet at (1, 0), a quarter of the way from (0, 0) to (4, 0).
    EXPECT_TRUE(vertexLineIntersect(0, 0, 4, 0, 1, -1, 1, 1, &t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FALSE(vertexLineIntersect(0, 0, 4, 0, 0, 1, 4, 1, &t)); // parallel
    EXPECT_FALSE(vertexLineIntersect(1, 1, 1, 1, 0, 0, 0, 1, &t)); // degenerate
}
