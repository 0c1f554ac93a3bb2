#include "editor-support/spine/runtime/pose/IkConstraint.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace spine {

namespace {

constexpr float kDegrees = 180.0f / kPi;

// A rotation change past half a turn comes back by one turn, once: a bone
// posed more than a turn and a half from its target keeps the turns beyond
// that. Files with bones turned past 540 degrees (added layers get there)
// are made to look right that way.
float turnOnce(float degrees)
{
    if (degrees > 180.0f)
        return degrees - 360.0f;
    if (degrees < -180.0f)
        return degrees + 360.0f;
    return degrees;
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
    turn = turnOnce(turn);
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
    // The parent is posed without shear: its local transform is then a turn
    // of its scales. A negative x scale is a half turn and a mirror in y, so
    // the chain is solved with positive scales in a frame mirrored by
    // `mirror` and the half turns are given back at the end.
    const float px = parent.ax, py = parent.ay;
    float sx = parent.ascaleX;
    float parentScaleX = parent.ascaleX, parentScaleY = parent.ascaleY;
    float parentHalfTurn = 0.0f, mirror = 1.0f;
    if (parentScaleX < 0.0f) {
        parentScaleX = -parentScaleX;
        parentHalfTurn = 180.0f;
        mirror = -1.0f;
    }
    if (parentScaleY < 0.0f) {
        parentScaleY = -parentScaleY;
        mirror = -mirror;
    }
    float childScaleX = child.ascaleX, childHalfTurn = 0.0f;
    if (childScaleX < 0.0f) {
        childScaleX = -childScaleX;
        childHalfTurn = 180.0f;
    }
    // Under unequal scales the child is placed on the parent's x axis, as
    // the editor does.
    const bool uniform = std::fabs(parentScaleX - parentScaleY) <= 0.0001f;
    const float cx = child.ax, cy = uniform ? child.ay : 0.0f;
    // From the parent's origin to the child's and along the child, in the
    // parent's parent frame.
    const float l1 = parentScaleX * std::sqrt(cx * cx + cy * cy);
    const float length = child.data.length * childScaleX;
    if (l1 < 0.0001f || length * std::min(parentScaleX, parentScaleY) < 0.0001f) {
        solveOne(parent, targetX, targetY, false, stretch, false, alpha);
        child.updateWorldTransform(child.ax, child.ay, child.arotation, child.ascaleX, child.ascaleY, child.ashearX,
                                   child.ashearY);
        return;
    }
    float lx = 0.0f, ly = 0.0f;
    if (!ParentFrame(parent).toLocal(targetX, targetY, &lx, &ly))
        return;
    float tx = lx - px, ty = ly - py;
    float distanceSquared = tx * tx + ty * ty;
    if (softness > 0.0f) {
        // Over [reach - soft, reach + soft] the distance eases (quadratic,
        // out) into [reach - soft, reach]: the chain straightens gradually.
        const float reach = l1 + length * parentScaleX;
        const float soft = softness * parentScaleX;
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

    // In the mirrored frame turned so that the child's origin lies on the
    // positive x axis at l1, the child's end is at (l1 + a cos t, b sin t)
    // for the child's angle t: a circle under equal scales, an ellipse
    // otherwise. Find t where that end is as far from the parent's origin as
    // the target; the bend direction picks the side.
    float tipX = 0.0f, tipY = 0.0f, t = 0.0f;
    if (uniform) {
        const float l2 = length * parentScaleX;
        float cosine = (distanceSquared - l1 * l1 - l2 * l2) / (2.0f * l1 * l2);
        if (cosine < -1.0f) {
            cosine = -1.0f;
        } else if (cosine > 1.0f) {
            cosine = 1.0f;
            if (stretch)
                sx *= (std::sqrt(distanceSquared) / (l1 + l2) - 1.0f) * alpha + 1.0f;
        }
        t = std::acos(cosine) * static_cast<float>(bendDirection);
        tipX = l1 + l2 * cosine;
        tipY = l2 * std::sin(t);
    } else {
        const float a = length * parentScaleX, b = length * parentScaleY;
        // (a^2 - b^2) c^2 + 2 a l1 c + l1^2 + b^2 - d^2 = 0 for c = cos t.
        const float qa = a * a - b * b, qb = 2.0f * a * l1, qc = l1 * l1 + b * b - distanceSquared;
        float cosine = 2.0f; // none yet
        const float discriminant = qb * qb - 4.0f * qa * qc;
        if (discriminant >= 0.0f) {
            // Both roots without cancellation; of those on the ellipse, the
            // one whose end lies nearer the parent's y axis.
            const float q = -0.5f * (qb + std::copysign(std::sqrt(discriminant), qb));
            const float roots[2] = {q / qa, q != 0.0f ? qc / q : 2.0f};
            for (float root : roots)
                if (std::fabs(root) <= 1.0f && (cosine > 1.0f || std::fabs(l1 + a * root) < std::fabs(l1 + a * cosine)))
                    cosine = root;
        }
        if (cosine > 1.0f) {
            // Out of reach: the end nearest to or farthest from the parent's
            // origin, whichever distance the target's is closer to.
            float nearest = -1.0f, farthest = 1.0f;
            auto distanceAt = [&](float c) {
                const float x = l1 + a * c;
                return x * x + b * b * (1.0f - c * c);
            };
            const float turning = -a * l1 / qa;
            if (turning > -1.0f && turning < 1.0f) {
                if (distanceAt(turning) < distanceAt(nearest))
                    nearest = turning;
                if (distanceAt(turning) > distanceAt(farthest))
                    farthest = turning;
            }
            cosine = distanceSquared <= (distanceAt(nearest) + distanceAt(farthest)) / 2.0f ? nearest : farthest;
        }
        const float sine = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine)) * static_cast<float>(bendDirection);
        t = std::atan2(sine, cosine);
        tipX = l1 + a * cosine;
        tipY = b * sine;
    }
    // The turned frame's x axis points from the parent's origin to the
    // child's; the parent's own x axis is `offset` off it.
    const float offset = std::atan2(cy * mirror, cx);
    const float frameAngle = std::atan2(ty, tx) - std::atan2(tipY, tipX);

    const float parentRotation = (frameAngle - offset) * kDegrees + parentHalfTurn;
    const float parentTurn = turnOnce(parentRotation - parent.arotation);
    parent.updateWorldTransform(px, py, parent.arotation + parentTurn * alpha, sx, parent.ascaleY, 0.0f, 0.0f);
    // The child's x axis (rotation plus x shear) points along the solved
    // angle, mirrored back.
    const float childRotation = (t + offset) * kDegrees * mirror + childHalfTurn - child.ashearX;
    const float childTurn = turnOnce(childRotation - child.arotation);
    child.updateWorldTransform(cx, cy, child.arotation + childTurn * alpha, child.ascaleX, child.ascaleY, child.ashearX,
                               child.ashearY);
}

} // namespace spine
