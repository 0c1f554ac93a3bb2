/*
 * Turns a bone's local position, rotation, scale and shear into its world matrix and position. The
 * parent's world values are read as they stand, so parents have to be updated before children; a
 * root bone takes its placement from the skeleton instead. The data's transform mode decides how
 * much of the parent's matrix is inherited. Constraints call the seven-value overload to pose a
 * bone without touching its animated values.
 */
#include "editor-support/spine/runtime/pose/Bone.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>

namespace spine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;

} // namespace

Bone::Bone(const BoneData& boneData, Skeleton& owner, Bone* parentBone)
    : data(boneData), skeleton(owner), parent(parentBone)
{
    setToSetupPose();
}

void Bone::setToSetupPose()
{
    // Only the local values are assigned: the applied values and the world matrix stay as they
    // were until the next update.
    static_cast<BoneTransform&>(*this) = data;
}

void Bone::updateWorldTransform()
{
    updateWorldTransform(x, y, rotation, scaleX, scaleY, shearX, shearY);
}

void Bone::updateWorldTransform(float lx, float ly, float lrotation, float lscaleX, float lscaleY, float lshearX,
                                float lshearY)
{
    // The inverse-kinematics solver starts from these applied values, so a second constraint on a
    // bone builds on the result of the first.
    ax = lx;
    ay = ly;
    arotation = lrotation;
    ascaleX = lscaleX;
    ascaleY = lscaleY;
    ashearX = lshearX;
    ashearY = lshearY;

    const float sx = skeleton.scaleX, sy = skeleton.scaleY;
    // The local x axis turns by lrotation + lshearX and the y axis by
    // lrotation + 90 + lshearY; each is then stretched by its scale.
    const float rotationX = (lrotation + lshearX) * kDegreesToRadians;
    const float rotationY = (lrotation + 90.0f + lshearY) * kDegreesToRadians;

    if (!parent) {
        a = std::cos(rotationX) * lscaleX * sx;
        b = std::cos(rotationY) * lscaleY * sx;
        c = std::sin(rotationX) * lscaleX * sy;
        d = std::sin(rotationY) * lscaleY * sy;
        worldX = lx * sx + skeleton.x;
        worldY = ly * sy + skeleton.y;
        return;
    }
    // Copies, because a mode below may rewrite them. The world position is taken first, from the
    // parent's full matrix, so the mode affects only the bone's own axes.
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * lx + pb * ly + parent->worldX;
    worldY = pc * lx + pd * ly + parent->worldY;

    switch (data.transformMode) {
    case TransformMode::Normal: {
        const float la = std::cos(rotationX) * lscaleX;
        const float lb = std::cos(rotationY) * lscaleY;
        const float lc = std::sin(rotationX) * lscaleX;
        const float ld = std::sin(rotationY) * lscaleY;
        a = pa * la + pb * lc;
        b = pa * lb + pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        // The parent's matrix already holds the skeleton's scale.
        return;
    }
    case TransformMode::OnlyTranslation:
        a = std::cos(rotationX) * lscaleX;
        b = std::cos(rotationY) * lscaleY;
        c = std::sin(rotationX) * lscaleX;
        d = std::sin(rotationY) * lscaleY;
        break;
    case TransformMode::NoRotationOrReflection: {
        // Turn the parent's matrix back by the angle of its x axis: what is
        // left is its scale and shear, with a positive determinant.
        float parentAngle = 0.0f;
        float lengthSquared = pa * pa + pc * pc;
        if (lengthSquared > 0.0001f) {
            // Taken before pa and pc lose the skeleton's scale. The y column is rebuilt at a right
            // angle to the x column, its minus sign applied in a and b below. With skeleton scale
            // 1 and a parent turned 90 degrees with scales 2 and 3, the ratio is 6 / 4 = 1.5; an
            // unrotated child of scale 1 gets a = 3, d = 2 and b = c = 0, so it stays upright.
            const float ratio = std::fabs(pa * pd - pb * pc) / lengthSquared;
            pa /= sx;
            pc /= sy;
            pb = pc * ratio;
            pd = pa * ratio;
            parentAngle = std::atan2(pc, pa) * kRadiansToDegrees;
        } else {
            pa = 0.0f;
            pc = 0.0f;
            parentAngle = 90.0f - std::atan2(pd, pb) * kRadiansToDegrees;
        }
        const float rx = (lrotation + lshearX - parentAngle) * kDegreesToRadians;
        const float ry = (lrotation + lshearY - parentAngle + 90.0f) * kDegreesToRadians;
        const float la = std::cos(rx) * lscaleX;
        const float lb = std::cos(ry) * lscaleY;
        const float lc = std::sin(rx) * lscaleX;
        const float ld = std::sin(ry) * lscaleY;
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
        const float cosine = std::cos(lrotation * kDegreesToRadians);
        const float sine = std::sin(lrotation * kDegreesToRadians);
        // Dividing takes out the skeleton's scale, which the end of the function multiplies back
        // in.
        float za = (pa * cosine + pb * sine) / sx;
        float zc = (pc * cosine + pd * sine) / sy;
        float length = std::sqrt(za * za + zc * zc);
        if (length > 0.00001f) {
            za /= length;
            zc /= length;
        }
        length = std::sqrt(za * za + zc * zc);
        const bool parentReflects = pa * pd - pb * pc < 0.0f;
        // A skeleton mirrored on one axis already makes the determinant negative. With scales -1
        // and 1 and an unmirrored parent both flags are true, so the y axis is not flipped.
        const bool skeletonReflects = (sx < 0.0f) != (sy < 0.0f);
        if (data.transformMode == TransformMode::NoScale && parentReflects != skeletonReflects)
            length = -length;
        const float yAxis = std::atan2(zc, za) + 3.14159265358979323846f / 2.0f;
        const float zb = std::cos(yAxis) * length;
        const float zd = std::sin(yAxis) * length;
        // The bone's rotation is already in za and zc, so only shear and scale remain.
        const float la = std::cos(lshearX * kDegreesToRadians) * lscaleX;
        const float lb = std::cos((90.0f + lshearY) * kDegreesToRadians) * lscaleY;
        const float lc = std::sin(lshearX * kDegreesToRadians) * lscaleX;
        const float ld = std::sin((90.0f + lshearY) * kDegreesToRadians) * lscaleY;
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
        break;
    }
    }
    // The x row takes the skeleton's x scale and the y row its y scale. Normal mode and root bones
    // have returned before this, so the scale is not applied twice.
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

float Bone::getWorldRotationX() const
{
    return std::atan2(c, a) * kRadiansToDegrees;
}

float Bone::getWorldScaleX() const
{
    // A length has no sign: a mirrored axis of scale -2 reads as 2.
    return std::sqrt(a * a + c * c);
}

float Bone::getWorldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

} // namespace spine
