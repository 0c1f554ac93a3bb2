#include "editor-support/spine/runtime/pose/IkConstraint.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace spine {

namespace {

constexpr float kDegrees = 180.0f / kPi;

float wrap180(float degrees)
{
    return degrees - 360.0f * std::floor(degrees / 360.0f + 0.5f);
}

// The frame a bone's local values live in: its parent's world transform, or
// for a root bone the skeleton's placement.
struct ParentFrame {
    float a, b, c, d, x, y;

    explicit ParentFrame(const Bone& bone)
    {
        if (const Bone* p = bone.parent) {
            a = p->a;
            b = p->b;
            c = p->c;
            d = p->d;
            x = p->worldX;
            y = p->worldY;
        } else {
            a = bone.skeleton.scaleX;
            b = 0.0f;
            c = 0.0f;
            d = bone.skeleton.scaleY;
            x = bone.skeleton.x;
            y = bone.skeleton.y;
        }
    }

    // A skeleton-space point in this frame; false when the frame is flat.
    bool toLocal(float worldX, float worldY, float* localX, float* localY) const
    {
        const float determinant = a * d - b * c;
        if (std::fabs(determinant) < 1e-12f)
            return false;
        const float dx = worldX - x, dy = worldY - y;
        *localX = (dx * d - dy * b) / determinant;
        *localY = (dy * a - dx * c) / determinant;
        return true;
    }
};

} // namespace

IkConstraint::IkConstraint(const IkConstraintData& constraintData, Skeleton& skeleton)
    : data(constraintData), target(skeleton.getBones()[static_cast<std::size_t>(constraintData.target)])
{
    for (int index : data.bones)
        bones.push_back(skeleton.getBones()[static_cast<std::size_t>(index)]);
    setToSetupPose();
}

void IkConstraint::setToSetupPose()
{
    bendDirection = data.bendDirection;
    compress = data.compress;
    stretch = data.stretch;
    mix = data.mix;
    softness = data.softness;
}

void IkConstraint::apply()
{
    if (bones.size() == 1)
        solveOne(*bones[0], target->worldX, target->worldY, compress, stretch, data.uniform, mix);
    else
        solveTwo(*bones[0], *bones[1], target->worldX, target->worldY, bendDirection, stretch, softness, mix);
}

void IkConstraint::solveOne(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                            float alpha)
{
    float tx = 0.0f, ty = 0.0f;
    if (bone.data.transformMode == TransformMode::OnlyTranslation) {
        // Its rotation is a world rotation already.
        tx = targetX - bone.worldX;
        ty = targetY - bone.worldY;
    } else {
        float lx = 0.0f, ly = 0.0f;
        if (!ParentFrame(bone).toLocal(targetX, targetY, &lx, &ly))
            return;
        tx = lx - bone.ax;
        ty = ly - bone.ay;
    }
    // The x axis turns by rotation + shearX: point it at the target (back
    // to front when the bone is mirrored).
    float turn = std::atan2(ty, tx) * kDegrees - bone.ashearX - bone.arotation;
    if (bone.ascaleX < 0.0f)
        turn += 180.0f;
    turn = wrap180(turn);
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch) {
        const float length = bone.data.length * sx;
        const float distance = std::sqrt(tx * tx + ty * ty);
        if (std::fabs(length) > 0.0001f && ((compress && distance < length) || (stretch && distance > length))) {
            const float s = (distance / length - 1.0f) * alpha + 1.0f;
            sx *= s;
            if (uniform)
                sy *= s;
        }
    }
    bone.updateWorldTransform(bone.ax, bone.ay, bone.arotation + turn * alpha, sx, sy, bone.ashearX, bone.ashearY);
}

void IkConstraint::solveTwo(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                            float softness, float alpha)
{
    if (alpha == 0.0f) {
        child.updateWorldTransform(child.ax, child.ay, child.arotation, child.ascaleX, child.ascaleY, child.ashearX,
                                   child.ashearY);
        return;
    }
    // Work in the parent's parent frame, where the parent sits at (px, py)
    // and its scale stretches both bone lengths (a uniform scale is
    // assumed; with unequal scales the x scale stands for both).
    const float px = parent.ax, py = parent.ay;
    const float scale = std::fabs(parent.ascaleX);
    float sx = parent.ascaleX;
    const float cx = child.ax, cy = child.ay;
    const float l1 = scale * std::sqrt(cx * cx + cy * cy);
    const float l2 = scale * child.data.length * std::fabs(child.ascaleX);
    if (l1 < 0.0001f || l2 < 0.0001f) {
        solveOne(parent, targetX, targetY, false, stretch, false, alpha);
        child.updateWorldTransform(cx, cy, child.arotation, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
        return;
    }
    float lx = 0.0f, ly = 0.0f;
    if (!ParentFrame(parent).toLocal(targetX, targetY, &lx, &ly))
        return;
    float tx = lx - px, ty = ly - py;
    float distanceSquared = tx * tx + ty * ty;
    const float reach = l1 + l2;
    if (softness > 0.0f) {
        // Over [reach - soft, reach + soft] the distance eases (quadratic,
        // out) into [reach - soft, reach]: the chain straightens gradually.
        const float soft = softness * scale;
        const float distance = std::sqrt(distanceSquared);
        const float over = distance - reach + soft;
        if (over > 0.0f && distance > 0.0f) {
            const float u = 1.0f - std::min(1.0f, over / (2.0f * soft));
            const float eased = reach - soft * u * u;
            tx *= eased / distance;
            ty *= eased / distance;
            distanceSquared = tx * tx + ty * ty;
        }
    }
    // The angle at the child's joint from the law of cosines.
    float cosine = (distanceSquared - l1 * l1 - l2 * l2) / (2.0f * l1 * l2);
    if (cosine < -1.0f) {
        cosine = -1.0f;
    } else if (cosine > 1.0f) {
        cosine = 1.0f;
        if (stretch)
            sx *= (std::sqrt(distanceSquared) / reach - 1.0f) * alpha + 1.0f;
    }
    const float bend = std::acos(cosine) * static_cast<float>(bendDirection);
    const float toTarget = std::atan2(ty, tx);
    const float parentAngle = toTarget - std::atan2(l2 * std::sin(bend), l1 + l2 * cosine);
    // The child's origin is off the parent's x axis by this much.
    const float offset = std::atan2(cy, cx);

    const float parentTurn = wrap180((parentAngle - offset) * kDegrees - parent.ashearX - parent.arotation);
    parent.updateWorldTransform(px, py, parent.arotation + parentTurn * alpha, sx, parent.ascaleY, parent.ashearX,
                                parent.ashearY);
    const float childTurn = wrap180((bend + offset) * kDegrees - child.ashearX - child.arotation);
    child.updateWorldTransform(cx, cy, child.arotation + childTurn * alpha, child.ascaleX, child.ascaleY, child.ashearX,
                               child.ashearY);
}

} // namespace spine
