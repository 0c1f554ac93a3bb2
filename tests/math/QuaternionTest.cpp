/*
 * Exercises quaternions stored as x, y, z, w: building them from an axis and angle, normalising,
 * multiplying and converting to and from matrices. Expected values come from the half-angle
 * formula, or from doing the same rotation through Mat4 and comparing.
 */
#include "math/Quaternion.h"
#include "math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

using e2d::Mat4;
using e2d::Quaternion;
using e2d::Vec3;

TEST(QuaternionTest, DefaultIsIdentity)
{
    const Quaternion q;
    EXPECT_TRUE(q.isIdentity());
    EXPECT_EQ(q, Quaternion(0, 0, 0, 1));
}

TEST(QuaternionTest, AxisAngleNormalisesTheAxis)
{
    const struct {
        Vec3 axis;
        float angle;
        Quaternion expected;
    } cases[] = {
        {{0, 0, 2}, 1.5707964f, {0, 0, std::sin(0.7853982f), std::cos(0.7853982f)}},
        {{3, 0, 0}, 3.1415927f, {1, 0, 0, std::cos(1.5707964f)}},
        {{1, 1, 0}, 1.0f, {0.70710678f * std::sin(0.5f), 0.70710678f * std::sin(0.5f), 0, std::cos(0.5f)}},
        {{0, 1, 0}, 0.0f, {0, 0, 0, 1}},
        // A zero axis cannot be normalised and yields no rotation axis.
        {{0, 0, 0}, 1.0f, {0, 0, 0, std::cos(0.5f)}},
    };
    for (const auto& c : cases) {
        Quaternion q;
        // The result holds the half angle: a quarter turn about z gives sin and cos of 0.785, and
        // the axis length of 2 drops out.
        Quaternion::createFromAxisAngle(c.axis, c.angle, &q);
        EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
    }
}

TEST(QuaternionTest, RotationMatrixRoundTrip)
{
    const struct {
        Vec3 axis;
        float angle;
    } cases[] = {{{0, 0, 1}, 0.3f}, {{1, 2, 3}, 1.1f}, {{-1, 0.5f, 0}, 2.5f}, {{0, 1, 0}, -0.7f}};
    // Both q and -q describe the same rotation, so comparing components works only while w is
    // positive. The largest angle, 2.5, has a half angle of 1.25, still below a quarter turn.
    for (const auto& c : cases) {
        Quaternion q;
        Quaternion::createFromAxisAngle(c.axis, c.angle, &q);
        Mat4 m;
        Mat4::createRotation(q, &m);
        Quaternion back;
        Quaternion::createFromRotationMatrix(m, &back);
        EXPECT_NEAR(back.x, q.x, 1e-5f);
        EXPECT_NEAR(back.y, q.y, 1e-5f);
        EXPECT_NEAR(back.z, q.z, 1e-5f);
        EXPECT_NEAR(back.w, q.w, 1e-5f);
    }
}

TEST(QuaternionTest, NormalizeSkipsUnitAndVanishingQuaternions)
{
    Quaternion unit(0, 0, 0, 1);
    unit.normalize();
    EXPECT_EQ(unit, Quaternion(0, 0, 0, 1));
    // A length of 1e-7 is too small to divide by, so the values must come back untouched.
    Quaternion tiny(1e-7f, 0, 0, 0);
    tiny.normalize();
    EXPECT_EQ(tiny, Quaternion(1e-7f, 0, 0, 0));
    Quaternion q(0, 0, 3, 4);
    q.normalize();
    EXPECT_FLOAT_EQ(q.z, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
}

TEST(QuaternionTest, ProductComposesRotations)
{
    Quaternion a, b;
    Quaternion::createFromAxisAngle(Vec3(0, 0, 1), 0.4f, &a);
    Quaternion::createFromAxisAngle(Vec3(0, 0, 1), 0.5f, &b);
    // About a shared axis the angles add up: 0.4 + 0.5 = 0.9, whose half is 0.45.
    const Quaternion ab = a * b;
    EXPECT_NEAR(ab.z, std::sin(0.45f), 1e-6f);
    EXPECT_NEAR(ab.w, std::cos(0.45f), 1e-6f);

    Quaternion x, y;
    Quaternion::createFromAxisAngle(Vec3(1, 0, 0), 0.9f, &x);
    Quaternion::createFromAxisAngle(Vec3(0, 1, 0), -0.4f, &y);
    Mat4 mx, my, mxy;
    Mat4::createRotation(x, &mx);
    Mat4::createRotation(y, &my);
    Mat4::createRotation(x * y, &mxy);
    // Turns about different axes do not commute, so this pins the order: x * y must match mx * my,
    // not my * mx.
    const Mat4 expected = mx * my;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(mxy.m[i], expected.m[i], 1e-6f) << i;
}
