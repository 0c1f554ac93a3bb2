/*
 * Checks the 2D affine helpers against each other instead of against stored results: joining two
 * transforms must equal applying them in turn, a transform joined with its inverse must give the
 * identity, and the 4x4 matrix form must move points alike. These checks run over one shared table
 * of transforms, so a row added there reaches them all. Rectangle bounds are compared with
 * hand-worked numbers.
 */
#include "math/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2d;

namespace {

const AffineTransform kAffineCases[] = {
    {1, 0, 0, 1, 0, 0},
    {2, 0, 0, 3, 10, -5},
    {0, 1, -1, 0, 4, 4},              // quarter turn
    {0.8f, 0.6f, -0.6f, 0.8f, -3, 7}, // rotation
    {1, 0.5f, 0.25f, 1, 0, 2},        // shear
    {-1, 0, 0, 2, 1, 1},              // mirror
};

} // namespace

TEST(AffineTransformTest, ConcatAppliesFirstThenSecond)
{
    // The fractional, negative point and the origin matter together: the origin shows the
    // translation alone, the others the linear part too.
    const Vec2 points[] = {{0, 0}, {1, 2}, {-3.5f, 7.25f}};
    for (const AffineTransform& t1 : kAffineCases)
        for (const AffineTransform& t2 : kAffineCases) {
            const AffineTransform both = affineTransformConcat(t1, t2);
            for (const Vec2& p : points) {
                const Vec2 stepwise = pointApplyAffineTransform(pointApplyAffineTransform(p, t1), t2);
                const Vec2 once = pointApplyAffineTransform(p, both);
                EXPECT_NEAR(once.x, stepwise.x, 1e-4f);
                EXPECT_NEAR(once.y, stepwise.y, 1e-4f);
            }
        }
}

TEST(AffineTransformTest, InvertUndoesTheTransform)
{
    for (const AffineTransform& t : kAffineCases) {
        const AffineTransform inv = affineTransformInvert(t);
        const AffineTransform id = affineTransformConcat(t, inv);
        EXPECT_NEAR(id.a, 1, 1e-6f);
        EXPECT_NEAR(id.b, 0, 1e-6f);
        EXPECT_NEAR(id.c, 0, 1e-6f);
        EXPECT_NEAR(id.d, 1, 1e-6f);
        EXPECT_NEAR(id.tx, 0, 1e-5f);
        EXPECT_NEAR(id.ty, 0, 1e-5f);
    }
    // The rows are multiples of each other, so the determinant is 1*4 - 2*2 = 0. Inversion does
    // not report this; callers see it as values that are not finite.
    const AffineTransform singular = affineTransformInvert({1, 2, 2, 4, 0, 0});
    EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(AffineTransformTest, MatrixFormAgreesWithPointMapping)
{
    for (const AffineTransform& t : kAffineCases) {
        // Filled with nines so that an element the conversion fails to write shows up as 9 instead
        // of the expected 0 or 1.
        Mat4 m(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
        CGAffineToGL(t, m.m);
        EXPECT_EQ(m.m[2], 0);
        EXPECT_EQ(m.m[10], 1);
        EXPECT_EQ(m.m[15], 1);
        const Vec2 p(1.5f, -2);
        const Vec2 viaMatrix = pointApplyTransform(p, m);
        const Vec2 viaAffine = pointApplyAffineTransform(p, t);
        EXPECT_NEAR(viaMatrix.x, viaAffine.x, 1e-5f);
        EXPECT_NEAR(viaMatrix.y, viaAffine.y, 1e-5f);

        AffineTransform back;
        GLToCGAffine(m.m, &back);
        EXPECT_EQ(back.a, t.a);
        EXPECT_EQ(back.b, t.b);
        EXPECT_EQ(back.c, t.c);
        EXPECT_EQ(back.d, t.d);
        EXPECT_EQ(back.tx, t.tx);
        EXPECT_EQ(back.ty, t.ty);
    }
    // The matrix version follows the matrix product, where the right operand acts first;
    // affineTransformConcat applies its first argument first.
    Mat4 m1, m2;
    CGAffineToGL(kAffineCases[1], m1.m);
    CGAffineToGL(kAffineCases[3], m2.m);
    EXPECT_EQ(affineTransformConcatMat4(m1, m2), m1 * m2);
}

TEST(AffineTransformTest, RectBoundsCoverTheMappedCorners)
{
    // The rectangle spans x 1 to 5 and y 2 to 5. A quarter turn sends (x, y) to (-y, x), giving x
    // -5 to -2 and y 1 to 5, hence origin (-5, 1) and size 3 by 4.
    const Rect r(1, 2, 4, 3);
    const AffineTransform quarterTurn{0, 1, -1, 0, 0, 0};
    const Rect bounds = rectApplyAffineTransform(r, quarterTurn);
    EXPECT_TRUE(bounds.equals(Rect(-5, 1, 3, 4)));
    Mat4 m;
    CGAffineToGL(quarterTurn, m.m);
    EXPECT_TRUE(rectApplyTransform(r, m).equals(bounds));
    EXPECT_TRUE(rectApplyAffineTransform(r, AffineTransform::IDENTITY).equals(r));
}
