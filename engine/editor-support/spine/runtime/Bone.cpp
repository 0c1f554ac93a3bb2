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
    // The local x axis turns by rotation + shearX and the y axis by
    // rotation + 90 + shearY; each is then stretched by its scale.
    const float rotationX = (rotation + shearX) * kDegreesToRadians;
    const float rotationY = (rotation + 90.0f + shearY) * kDegreesToRadians;
    const float la = std::cos(rotationX) * scaleX;
    const float lb = std::cos(rotationY) * scaleY;
    const float lc = std::sin(rotationX) * scaleX;
    const float ld = std::sin(rotationY) * scaleY;

    if (!parent) {
        a = la;
        b = lb;
        c = lc;
        d = ld;
        worldX = x + skeleton.x;
        worldY = y + skeleton.y;
        return;
    }
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

float Bone::getWorldRotationX() const
{
    return std::atan2(c, a) * kRadiansToDegrees;
}

float Bone::getWorldScaleX() const
{
    return std::sqrt(a * a + c * c);
}

float Bone::getWorldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

} // namespace spine
