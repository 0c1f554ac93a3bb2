/*
 * Mixes a target bone's transform into a list of other bones, in one of two ways. The world path
 * edits each bone's finished matrix and position in place, while the local path blends the applied
 * local values and poses the bone anew from them. Either way the target must be posed before apply
 * runs, and bones below the changed ones need posing again afterwards; the skeleton's update order
 * sees to both. The mixes start from the data and can be changed between calls.
 */
#include "editor-support/spine/runtime/pose/TransformConstraint.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>

namespace spine {

namespace {

constexpr float kRadians = kPi / 180.0f;
constexpr float kSmallestScale = 0.00001f;

// Brings an angle into the range from -pi up to but not including pi, so that mixing turns the
// short way round.
float wrapRadians(float r)
{
    return r - 2.0f * kPi * std::floor(r / (2.0f * kPi) + 0.5f);
}

// The same in degrees: 270 gives floor(1.25) = 1 and so -90, while 180 becomes -180.
float wrapDegrees(float d)
{
    return d - 360.0f * std::floor(d / 360.0f + 0.5f);
}

} // namespace

// Bones are looked up by index, so the skeleton's bone list must be complete by now.
TransformConstraint::TransformConstraint(const TransformConstraintData& constraintData, Skeleton& skeleton)
    : data(constraintData), target(skeleton.getBones()[static_cast<std::size_t>(constraintData.target)])
{
    for (int index : data.bones)
        bones.push_back(skeleton.getBones()[static_cast<std::size_t>(index)]);
    setToSetupPose();
}

void TransformConstraint::setToSetupPose()
{
    rotateMix = data.rotateMix;
    translateMix = data.translateMix;
    scaleMix = data.scaleMix;
    shearMix = data.shearMix;
}

void TransformConstraint::apply()
{
    if (data.local)
        applyLocal();
    else
        applyWorld();
}

// Each bone must already be posed in world space. The steps build on each other: scale and shear
// measure the matrix as the rotation step left it. The applied local values are not touched.
void TransformConstraint::applyWorld()
{
    const Bone& t = *target;
    const float ta = t.a, tb = t.b, tc = t.c, td = t.d;
    // A mirrored target turns the offsets the other way.
    const float flip = ta * td - tb * tc > 0.0f ? 1.0f : -1.0f;
    const float offsetRotation = data.offsetRotation * kRadians * flip;
    const float offsetShearY = data.offsetShearY * kRadians * flip;
    for (Bone* bone : bones) {
        if (rotateMix != 0.0f) {
            // Turn the bone's matrix toward the target's x axis (or by it).
            float r = std::atan2(tc, ta) + offsetRotation;
            if (!data.relative)
                r -= std::atan2(bone->c, bone->a);
            r = wrapRadians(r) * rotateMix;
            const float cosine = std::cos(r), sine = std::sin(r);
            const float a = bone->a, b = bone->b, c = bone->c, d = bone->d;
            bone->a = cosine * a - sine * c;
            bone->b = cosine * b - sine * d;
            bone->c = sine * a + cosine * c;
            bone->d = sine * b + cosine * d;
        }
        if (translateMix != 0.0f) {
            // The offset is measured along the target's own axes. For a target turned 90 degrees
            // at scale 1 (ta 0, tb -1, tc 1, td 0), an offsetX of 10 moves the point by 10 in
            // world y.
            const float x = data.offsetX * ta + data.offsetY * tb + t.worldX;
            const float y = data.offsetX * tc + data.offsetY * td + t.worldY;
            if (data.relative) {
                // The target's world point (and the offset from it) is added.
                bone->worldX += x * translateMix;
                bone->worldY += y * translateMix;
            } else {
                bone->worldX += (x - bone->worldX) * translateMix;
                bone->worldY += (y - bone->worldY) * translateMix;
            }
        }
        if (scaleMix > 0.0f) {
            const float targetX = std::sqrt(ta * ta + tc * tc), targetY = std::sqrt(tb * tb + td * td);
            float sx = std::sqrt(bone->a * bone->a + bone->c * bone->c);
            float sy = std::sqrt(bone->b * bone->b + bone->d * bone->d);
            // An axis of zero length has no direction to scale and would divide by zero. Absolute,
            // from length 2 toward 1 at mix 0.5, s is 1.5 / 2 = 0.75; relative, a target length of
            // 1.5 at mix 0.5 gives s = 1.25.
            if (sx != 0.0f) {
                const float s = data.relative ? (targetX - 1.0f + data.offsetScaleX) * scaleMix + 1.0f
                                              : (sx + (targetX - sx + data.offsetScaleX) * scaleMix) / sx;
                bone->a *= s;
                bone->c *= s;
            }
            if (sy != 0.0f) {
                const float s = data.relative ? (targetY - 1.0f + data.offsetScaleY) * scaleMix + 1.0f
                                              : (sy + (targetY - sy + data.offsetScaleY) * scaleMix) / sy;
                bone->b *= s;
                bone->d *= s;
            }
        }
        if (shearMix > 0.0f) {
            // The angle between the y and x axes moves toward the target's;
            // added, the target's shear is that angle less a right angle.
            const float b = bone->b, d = bone->d;
            const float yAngle = std::atan2(d, b);
            float r = std::atan2(td, tb) - std::atan2(tc, ta);
            if (data.relative)
                r = wrapRadians(r) - kPi / 2.0f;
            else
                r = wrapRadians(r - (yAngle - std::atan2(bone->c, bone->a)));
            // Only the y axis turns, and its length is kept. With the bone's axes 90 degrees apart
            // and the target's 60, r is -30 either way; at mix 0.5 and no offset the y axis turns
            // by -15 degrees.
            r = yAngle + (r + offsetShearY) * shearMix;
            const float length = std::sqrt(b * b + d * d);
            bone->b = std::cos(r) * length;
            bone->d = std::sin(r) * length;
        }
    }
}

// Works on the applied values, not the keyed ones, so it sees what earlier steps left there. The
// bone's parent must be posed, since the call at the end derives the world transform.
void TransformConstraint::applyLocal()
{
    const Bone& t = *target;
    for (Bone* bone : bones) {
        float rotation = bone->arotation;
        if (rotateMix != 0.0f) {
            // Wrapping the difference takes the short way: from -170 toward 170 it is 340, which
            // wraps to -20, so mix 0.5 gives -180 instead of 0. The relative form adds the
            // target's rotation unwrapped.
            const float change = data.relative ? t.arotation + data.offsetRotation
                                               : wrapDegrees(t.arotation - rotation + data.offsetRotation);
            rotation += change * rotateMix;
        }
        float x = bone->ax, y = bone->ay;
        if (translateMix != 0.0f) {
            if (data.relative) {
                x += (t.ax + data.offsetX) * translateMix;
                y += (t.ay + data.offsetY) * translateMix;
            } else {
                x += (t.ax - x + data.offsetX) * translateMix;
                y += (t.ay - y + data.offsetY) * translateMix;
            }
        }
        float scaleX = bone->ascaleX, scaleY = bone->ascaleY;
        if (scaleMix != 0.0f) {
            if (data.relative) {
                scaleX *= (t.ascaleX - 1.0f + data.offsetScaleX) * scaleMix + 1.0f;
                scaleY *= (t.ascaleY - 1.0f + data.offsetScaleY) * scaleMix + 1.0f;
            } else {
                // The mixed scale is taken as a factor of the bone's own and
                // becomes the bone's scale: files are made to look right
                // that way. A scale at or near 0 gives no factor and stays.
                if (std::fabs(scaleX) > kSmallestScale)
                    scaleX = (scaleX + (t.ascaleX - scaleX + data.offsetScaleX) * scaleMix) / scaleX;
                if (std::fabs(scaleY) > kSmallestScale)
                    scaleY = (scaleY + (t.ascaleY - scaleY + data.offsetScaleY) * scaleMix) / scaleY;
            }
        }
        float shearY = bone->ashearY;
        if (shearMix != 0.0f) {
            const float change =
                data.relative ? t.ashearY + data.offsetShearY : wrapDegrees(t.ashearY - shearY + data.offsetShearY);
            shearY += change * shearMix;
        }
        bone->updateWorldTransform(x, y, rotation, scaleX, scaleY, bone->ashearX, shearY);
    }
}

} // namespace spine
