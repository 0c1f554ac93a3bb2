/*
 * Turns a bone's local pose, which timelines change and setToSetupPose restores, into a world
 * matrix (a, b, c, d) and a world position. updateWorldTransform reads the parent's world values
 * as they stand, so a parent must be updated before its children. The transform mode decides how
 * much of the parent's matrix a child takes over, while its position follows the parent in every
 * mode. The getters read the last matrix computed, not the current local pose.
 */
#include "editor-support/spine/runtime/Bone.h"

#include "editor-support/spine/runtime/Skeleton.h"

#include <cmath>

namespace spine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;

} // namespace

Bone::Bone(const BoneData& boneData, Skeleton& owner, Bone* parentBone)
    : data(boneData), skeleton(owner), parent(parentBone)
{
    // Sets the local values only; the world ones wait for updateWorldTransform.
    setToSetupPose();
}

void Bone::setToSetupPose()
{
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

void Bone::updateWorldTransform()
{
    const float sx = skeleton.scaleX, sy = skeleton.scaleY;
    // The local x axis turns by rotation + shearX and the y axis by
    // rotation + 90 + shearY; each is then stretched by its scale.
    const float rotationX = (rotation + shearX) * kDegreesToRadians;
    const float rotationY = (rotation + 90.0f + shearY) * kDegreesToRadians;

    if (!parent) {
        // a and b produce world x and take sx, c and d produce world y and take sy, so a negative
        // sy mirrors the skeleton vertically.
        a = std::cos(rotationX) * scaleX * sx;
        b = std::cos(rotationY) * scaleY * sx;
        c = std::sin(rotationX) * scaleX * sy;
        d = std::sin(rotationY) * scaleY * sy;
        worldX = x * sx + skeleton.x;
        worldY = y * sy + skeleton.y;
        return;
    }
    // Copies, because NoRotationOrReflection rewrites them below.
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;

    switch (data.transformMode) {
    case TransformMode::Normal: {
        const float la = std::cos(rotationX) * scaleX;
        const float lb = std::cos(rotationY) * scaleY;
        const float lc = std::sin(rotationX) * scaleX;
        const float ld = std::sin(rotationY) * scaleY;
        a = pa * la + pb * lc;
        b = pa * lb + pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        // The parent's matrix already holds the skeleton's scale.
        return;
    }
    case TransformMode::OnlyTranslation:
        // The parent counts only through the position computed above.
        a = std::cos(rotationX) * scaleX;
        b = std::cos(rotationY) * scaleY;
        c = std::sin(rotationX) * scaleX;
        d = std::sin(rotationY) * scaleY;
        break;
    case TransformMode::NoRotationOrReflection: {
        // Turn the parent's matrix back by the angle of its x axis: what is
        // left is its scale and shear, with a positive determinant.
        float parentAngle = 0.0f;
        float lengthSquared = pa * pa + pc * pc;
        if (lengthSquared > 0.0001f) {
            // Rebuilds the parent's y axis at a right angle to its x axis, keeping the area. With
            // a skeleton scale of 1, axes (2, 0) and (1, 3) give 6 / 4 = 1.5, so pb = 0 and pd =
            // 3.
            const float ratio = std::fabs(pa * pd - pb * pc) / lengthSquared;
            pa /= sx;
            pc /= sy;
            pb = pc * ratio;
            pd = pa * ratio;
            parentAngle = std::atan2(pc, pa) * kRadiansToDegrees;
        } else {
            // The x axis is too short to give a direction, so the angle comes from the y axis: pb
            // = 0 and pd = 1 give 90 - 90 = 0.
            pa = 0.0f;
            pc = 0.0f;
            parentAngle = 90.0f - std::atan2(pd, pb) * kRadiansToDegrees;
        }
        const float rx = (rotation + shearX - parentAngle) * kDegreesToRadians;
        const float ry = (rotation + shearY - parentAngle + 90.0f) * kDegreesToRadians;
        const float la = std::cos(rx) * scaleX;
        const float lb = std::cos(ry) * scaleY;
        const float lc = std::sin(rx) * scaleX;
        const float ld = std::sin(ry) * scaleY;
        a = pa * la - pb * lc;
        b = pa * lb - pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // The bone's x axis points where the parent takes the bone's own
        // rotation, at unit length; the y axis stands at a right angle to
        // it, on the mirrored side when the parent reflects (noScale only).
        const float cosine = std::cos(rotation * kDegreesToRadians);
        const float sine = std::sin(rotation * kDegreesToRadians);
        // The skeleton's scale is taken out before the length is measured; the end of the method
        // puts it back.
        float za = (pa * cosine + pb * sine) / sx;
        float zc = (pc * cosine + pd * sine) / sy;
        float length = std::sqrt(za * za + zc * zc);
        if (length > 0.00001f) {
            za /= length;
            zc /= length;
        }
        // Now 1, or close to 0 if the parent flattened this axis, in which case the y axis shrinks
        // with it.
        length = std::sqrt(za * za + zc * zc);
        const bool parentReflects = pa * pd - pb * pc < 0.0f;
        // A skeleton scaled by (-1, 1) makes the determinant negative without any bone being
        // mirrored. Comparing the two flags leaves only reflection that comes from the bones.
        const bool skeletonReflects = (sx < 0.0f) != (sy < 0.0f);
        if (data.transformMode == TransformMode::NoScale && parentReflects != skeletonReflects)
            length = -length;
        const float yAxis = std::atan2(zc, za) + 3.14159265358979323846f / 2.0f;
        const float zb = std::cos(yAxis) * length;
        const float zd = std::sin(yAxis) * length;
        // The rotation is already in za and zc, so only shear and scale are left to apply.
        const float la = std::cos(shearX * kDegreesToRadians) * scaleX;
        const float lb = std::cos((90.0f + shearY) * kDegreesToRadians) * scaleY;
        const float lc = std::sin(shearX * kDegreesToRadians) * scaleX;
        const float ld = std::sin((90.0f + shearY) * kDegreesToRadians) * scaleY;
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
        break;
    }
    }
    // The root and Normal returned earlier because their matrices already hold this scale;
    // reaching here would apply it twice.
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

float Bone::getWorldRotationX() const
{
    // The angle of the x axis (a, c), from -180 to 180 degrees: a = 0 and c = 1 give 90.
    return std::atan2(c, a) * kRadiansToDegrees;
}

float Bone::getWorldScaleX() const
{
    // A length, so the sign of a mirrored scale is lost: an unsheared root with scaleX -2 reports
    // 2 at skeleton scale 1.
    return std::sqrt(a * a + c * c);
}

float Bone::getWorldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

} // namespace spine
