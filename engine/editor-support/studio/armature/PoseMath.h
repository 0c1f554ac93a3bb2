#pragma once
// Conversions between a pose (position, two skews in radians, two scales)
// and a matrix, shared by bones, tweens, skins, particle displays and the
// XML reader; and the hit test of sprite displays. Pure functions on locals,
// so the armature loader thread may use them beside the main thread.

#include "editor-support/studio/armature/BaseData.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace e2d {
class Node;
}

namespace studio {

class PoseMath {
public:
    // node becomes its own pose expressed in the parent's space. A parent
    // matrix that cannot be inverted counts as the identity.
    static void poseRelativeToParent(BaseData* node, const BaseData* parent);

    static void poseToMatrix(const BaseData* pose, e2d::AffineTransform& matrix);
    static void poseToMatrix(const BaseData* pose, e2d::Mat4& matrix);
    static void matrixToPose(const e2d::AffineTransform& matrix, BaseData* pose);
    static void matrixToPose(const e2d::Mat4& matrix, BaseData* pose);

    // out = planar × m, where planar maps only x and y (as poseToMatrix
    // builds it): a quarter of the work of a full product.
    static void multiplyPlanar(const e2d::Mat4& planar, const e2d::Mat4& m, e2d::Mat4* out);

    // Position, skews and scales only.
    static void addPose(BaseData* target, const BaseData* source);
    static void subtractPose(BaseData* target, const BaseData* source);
};

// Whether the world point falls inside the sprite's content rectangle; the
// point in the sprite's node space goes to outPoint when given.
bool isSpriteContainPoint(e2d::Node* sprite, const e2d::Vec2& point, e2d::Vec2* outPoint = nullptr);

} // namespace studio
