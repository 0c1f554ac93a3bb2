/*
 * Covers the vector types: lengths, normalising, tolerant and exact comparison, rotation, line
 * crossing, cross products and unpacking colours. The expected values are small enough to work out
 * by hand. Several cases fix what happens at the edges, such as vectors too short to normalise,
 * parallel lines, or an output that is also an input.
 */
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using e2d::Vec2;
using e2d::Vec3;
using e2d::Vec4;

TEST(Vec2Test, LengthAndDistance)
{
    EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5.0f);
    EXPECT_FLOAT_EQ(Vec2(1, 1).distance(Vec2(4, 5)), 5.0f);
}

TEST(Vec2Test, NormalizeLeavesTinyZeroAndUnitVectorsAlone)
{
    struct Case {
        Vec2 in;
        Vec2 out;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}}, {{1e-38f, 0}, {1e-38f, 0}}, {{0, 1}, {0, 1}}, {{3, 4}, {0.6f, 0.8f}}, {{-10, 0}, {-1, 0}},
    };
    for (const Case& c : cases) {
        Vec2 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in.x << "," << c.in.y;
        // The copying form must agree exactly with the in-place one, including for the vectors
        // that are left alone.
        const Vec2 copy = c.in.getNormalized();
        EXPECT_EQ(copy, v);
    }
}

TEST(Vec2Test, EqualsIsStrictlyWithinFloatEpsilon)
{
    EXPECT_TRUE(Vec2(0, 0).equals(Vec2(1e-7f, 0)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(2e-7f, 0)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0, 2e-7f)));
    // The next float above 1 lies exactly FLT_EPSILON away: not equal.
    EXPECT_FALSE(Vec2(1, 1).equals(Vec2(std::nextafter(1.0f, 2.0f), 1)));
    // Unlike equals, the == operator has no tolerance, so even 1e-7 makes a difference.
    EXPECT_FALSE(Vec2(0, 0) == Vec2(1e-7f, 0));
}

TEST(Vec2Test, RotateByAngleIsCounterClockwiseAroundPivot)
{
    const Vec2 p(2, 1);
    // Relative to the pivot the point is (1, 0). A quarter turn makes that (0, 1), and adding the
    // pivot back gives (1, 2).
    const Vec2 r = p.rotateByAngle(Vec2(1, 1), static_cast<float>(M_PI / 2));
    EXPECT_NEAR(r.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.y, 2.0f, 1e-6f);
    EXPECT_EQ(p, Vec2(2, 1));
}

TEST(Vec2Test, LineIntersection)
{
    struct Case {
        Vec2 a, b, c, d;
        bool hit;
        float s, t;
    };
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5f, 0.5f},
        // Lines, not segments: the crossing may lie outside both.
        {{0, 0}, {1, 0}, {3, 1}, {3, 2}, true, 3.0f, -1.0f},
        {{0, 0}, {1, 1}, {0, 1}, {1, 2}, false, 0, 0}, // parallel
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}, false, 0, 0}, // collinear
        {{1, 1}, {1, 1}, {0, 0}, {0, 1}, false, 0, 0}, // A == B
        {{0, 0}, {1, 0}, {2, 2}, {2, 2}, false, 0, 0}, // C == D
    };
    for (const Case& c : cases) {
        float s = -99.0f, t = -99.0f;
        EXPECT_EQ(Vec2::isLineIntersect(c.a, c.b, c.c, c.d, &s, &t), c.hit);
        // After a miss the fractions mean nothing to the caller, so they are not compared.
        if (!c.hit)
            continue;
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(t, c.t);
        // s runs along A to B and t along C to D, so both must lead to the same point. In the
        // second case, 3 along the first line and -1 along the second both give (3, 0).
        const Vec2 p1 = c.a + (c.b - c.a) * s;
        const Vec2 p2 = c.c + (c.d - c.c) * t;
        EXPECT_NEAR(p1.x, p2.x, 1e-5f);
        EXPECT_NEAR(p1.y, p2.y, 1e-5f);
    }
    // The two fraction outputs may be omitted when only the answer matters.
    EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(2, 0), Vec2(1, -1), Vec2(1, 1)));
}

TEST(Vec3Test, CrossIsRightHandedAndMayAlias)
{
    Vec3 out;
    Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0), &out);
    EXPECT_EQ(out, Vec3(0, 0, 1));
    Vec3 a(0, 1, 0);
    // The output is also the first operand, so every component must be computed before one is
    // stored.
    Vec3::cross(a, Vec3(0, 0, 1), &a);
    EXPECT_EQ(a, Vec3(1, 0, 0));
    Vec3 b(2, 3, 4);
    b.cross(Vec3(5, 6, 7));
    EXPECT_EQ(b, Vec3(3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5));
    EXPECT_FLOAT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32.0f);
}

TEST(Vec3Test, NormalizeFollowsTheVec2Rule)
{
    Vec3 zero;
    zero.normalize();
    EXPECT_EQ(zero, Vec3());
    Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(Vec3Test, ColoursUnpackByteWise)
{
    // The highest byte goes to x: 0xFF becomes 1, 0x80 becomes 128/255 and 0x00 becomes 0.
    const Vec3 c = Vec3::fromColor(0xFF8000);
    EXPECT_EQ(c, Vec3(1.0f, 128 / 255.0f, 0.0f));
    const Vec4 d = Vec4::fromColor(0x11223344);
    EXPECT_EQ(d, Vec4(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f));
}
