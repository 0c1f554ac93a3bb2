/*
 * Applies, combines and inverts 2D affine maps, and converts them to and from 16-float matrices.
 * Rectangles go through the point functions corner by corner, and the result is the upright box
 * around the four mapped corners. The affine and Mat4 variants share that path and differ only in
 * the point function passed in.
 */
#include "math/AffineTransform.h"

#include <algorithm>
#include <cstring>

namespace e2d {

const AffineTransform AffineTransform::IDENTITY{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return AffineTransform{a, b, c, d, tx, ty};
}

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>(static_cast<double>(t.a) * x + static_cast<double>(t.c) * y + t.tx),
                static_cast<float>(static_cast<double>(t.b) * x + static_cast<double>(t.d) * y + t.ty));
}

static Rect affineBoundsOfCorners(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3)
{
    // Taking the minimum and maximum over all corners keeps width and height from going negative
    // when the map mirrors or rotates. A quarter turn (x, y) -> (-y, x) takes the rectangle 0, 0,
    // 4, 2 to -2, 0, 2, 4.
    const float minX = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
    const float maxX = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
    const float minY = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
    const float maxY = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The bounds of the rectangle's four corners, each moved by apply.
template <typename ApplyToPoint> static Rect affineBoundsOfRect(const Rect& rect, ApplyToPoint apply)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    return affineBoundsOfCorners(apply(Vec2(left, bottom)), apply(Vec2(right, bottom)), apply(Vec2(left, top)),
                                 apply(Vec2(right, top)));
}

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    return affineBoundsOfRect(rect, [&t](const Vec2& p) { return pointApplyAffineTransform(p, t); });
}

Vec2 pointApplyTransform(const Vec2& point, const Mat4& m)
{
    Vec3 out;
    // The fourth component of 1 makes the matrix's translation count; with 0 the point would be
    // treated as a direction.
    m.transformVector(point.x, point.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Rect rectApplyTransform(const Rect& rect, const Mat4& m)
{
    return affineBoundsOfRect(rect, [&m](const Vec2& p) { return pointApplyTransform(p, m); });
}

AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    // The translation of t1 passes through t2 as well. Moving by 10 in x and then scaling by 2
    // gives tx = 10 * 2 = 20, so x = 1 ends at 22.
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

Mat4 affineTransformConcatMat4(const Mat4& m1, const Mat4& m2)
{
    return m1 * m2;
}

AffineTransform affineTransformInvert(const AffineTransform& t)
{
    // The reciprocal of the determinant. For a scale of 2 with tx = 10, k is 0.25, giving a = 0.5
    // and tx = -5, which takes 12 back to 1.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{
        k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

void CGAffineToGL(const AffineTransform& t, float* m)
{
    // The caller provides room for 16 floats. The layout is column by column, with the translation
    // in entries 12 and 13; the ones at 10 and 15 leave z and w unchanged.
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    m[10] = 1.0f;
    m[12] = t.tx;
    m[13] = t.ty;
    m[15] = 1.0f;
}

void GLToCGAffine(const float* m, AffineTransform* t)
{
    // Reads only the six entries that CGAffineToGL fills from the transform; anything else in the
    // matrix, such as z scaling, is lost.
    t->a = m[0];
    t->b = m[1];
    t->c = m[4];
    t->d = m[5];
    t->tx = m[12];
    t->ty = m[13];
}

} // namespace e2d
