/*
 * Turns poses into matrices and back. Both matrix types share abcd for the linear part and
 * fromLinear for the way back, so they follow one convention: skewY turns the x axis, skewX turns
 * the y axis the opposite way, and a plain rotation has skewX equal to -skewY. Relative poses go
 * through matrices, while addPose and subtractPose work on the fields directly.
 */
#include "editor-support/studio/armature/PoseMath.h"

#include "2d/core/Node.h"
#include "math/Rect.h"

#include <cmath>

namespace studio {

namespace {
constexpr float kQuarterTurn = 1.5707964f;

void abcd(const BaseData* pose, float* a, float* b, float* c, float* d)
{
    // A plain rotation needs one sine and one cosine instead of two of each. Here sin(skewY) is
    // -sin(skewX), hence the minus in b; the values match the general case below.
    if (pose->skewX == -pose->skewY) {
        const float sine = std::sin(pose->skewX);
        const float cosine = std::cos(pose->skewX);
        *a = pose->scaleX * cosine;
        *b = -pose->scaleX * sine;
        *c = pose->scaleY * sine;
        *d = pose->scaleY * cosine;
        return;
    }
    *a = pose->scaleX * std::cos(pose->skewY);
    *b = pose->scaleX * std::sin(pose->skewY);
    *c = pose->scaleY * std::sin(pose->skewX);
    *d = pose->scaleY * std::cos(pose->skewX);
}

void fromLinear(float a, float b, float c, float d, float tx, float ty, BaseData* pose)
{
    // atan2(d, c) is a quarter turn minus skewX, so subtracting it gives skewX back: c = 0 and d =
    // 1 yield 0. The scales are lengths and never negative, so a mirrored pose returns with a
    // positive scale and that axis's skew moved by half a turn.
    pose->skewX = kQuarterTurn - std::atan2(d, c);
    pose->skewY = std::atan2(b, a);
    pose->scaleX = std::sqrt(a * a + b * b);
    pose->scaleY = std::sqrt(c * c + d * d);
    pose->x = tx;
    pose->y = ty;
}
} // namespace

void PoseMath::poseRelativeToParent(BaseData* node, const BaseData* parent)
{
    if (!node || !parent) {
        return;
    }
    e2d::AffineTransform nodeMatrix;
    e2d::AffineTransform parentMatrix;
    poseToMatrix(node, nodeMatrix);
    poseToMatrix(parent, parentMatrix);
    const float determinant = parentMatrix.a * parentMatrix.d - parentMatrix.b * parentMatrix.c;
    e2d::AffineTransform inverse = e2d::AffineTransform::IDENTITY;
    // A parent with a zero scale has determinant 0 and no inverse; its position is then ignored
    // too, as the whole inverse stays the identity.
    if (determinant != 0.0f && std::isfinite(determinant)) {
        inverse = e2d::affineTransformInvert(parentMatrix);
    }
    matrixToPose(e2d::affineTransformConcat(nodeMatrix, inverse), node);
}

void PoseMath::poseToMatrix(const BaseData* pose, e2d::AffineTransform& matrix)
{
    float a, b, c, d;
    abcd(pose, &a, &b, &c, &d);
    matrix = e2d::AffineTransformMake(a, b, c, d, pose->x, pose->y);
}

void PoseMath::poseToMatrix(const BaseData* pose, e2d::Mat4& matrix)
{
    matrix.setIdentity();
    abcd(pose, &matrix.m[0], &matrix.m[1], &matrix.m[4], &matrix.m[5]);
    matrix.m[12] = pose->x;
    matrix.m[13] = pose->y;
}

void PoseMath::matrixToPose(const e2d::AffineTransform& matrix, BaseData* pose)
{
    fromLinear(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty, pose);
}

void PoseMath::matrixToPose(const e2d::Mat4& matrix, BaseData* pose)
{
    fromLinear(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13], pose);
}

void PoseMath::multiplyPlanar(const e2d::Mat4& planar, const e2d::Mat4& m, e2d::Mat4* out)
{
    const float* p = planar.m;
    // The product is gathered in r first, so out may be the same matrix as m or planar.
    float r[16];
    for (int column = 0; column < 16; column += 4) {
        const float x = m.m[column];
        const float y = m.m[column + 1];
        const float w = m.m[column + 3];
        r[column] = p[0] * x + p[4] * y + p[12] * w;
        r[column + 1] = p[1] * x + p[5] * y + p[13] * w;
        r[column + 2] = m.m[column + 2];
        r[column + 3] = w;
    }
    for (int i = 0; i < 16; ++i) {
        out->m[i] = r[i];
    }
}

void PoseMath::addPose(BaseData* target, const BaseData* source)
{
    target->x += source->x;
    target->y += source->y;
    target->skewX += source->skewX;
    target->skewY += source->skewY;
    // Scales are summed, not multiplied: 1 plus a difference of 0.5 gives 1.5.
    target->scaleX += source->scaleX;
    target->scaleY += source->scaleY;
}

void PoseMath::subtractPose(BaseData* target, const BaseData* source)
{
    target->x -= source->x;
    target->y -= source->y;
    target->skewX -= source->skewX;
    target->skewY -= source->skewY;
    target->scaleX -= source->scaleX;
    target->scaleY -= source->scaleY;
}

bool isSpriteContainPoint(e2d::Node* sprite, const e2d::Vec2& point, e2d::Vec2* outPoint)
{
    if (!sprite) {
        return false;
    }
    // Testing in node space lets an unrotated rectangle from the origin serve for a turned or
    // scaled sprite.
    const e2d::Vec2 local = sprite->convertToNodeSpace(point);
    if (outPoint) {
        *outPoint = local;
    }
    const e2d::Size& size = sprite->getContentSize();
    return e2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

} // namespace studio
