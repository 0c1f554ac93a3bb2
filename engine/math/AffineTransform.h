#pragma once

#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace e2d {

// 2D affine map: (x, y) -> (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static const AffineTransform IDENTITY;
};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty);

// Evaluated in double precision and rounded to float.
Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// Axis-aligned bounds of the four mapped corners.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// Corners taken as (x, y, 0, 1) through m.
Rect rectApplyTransform(const Rect& rect, const Mat4& m);
Vec2 pointApplyTransform(const Vec2& point, const Mat4& m);

// Applies t1 first, then t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// m1 · m2.
Mat4 affineTransformConcatMat4(const Mat4& m1, const Mat4& m2);
// A singular transform (a·d == b·c) yields non-finite values; callers that
// can meet one check the determinant first.
AffineTransform affineTransformInvert(const AffineTransform& t);

void CGAffineToGL(const AffineTransform& t, float* m);
void GLToCGAffine(const float* m, AffineTransform* t);

} // namespace e2d
