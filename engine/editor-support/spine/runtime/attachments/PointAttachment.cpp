/*
 * Carries a point and its direction from bone space to skeleton space through the bone's current
 * matrix.
 */
#include "editor-support/spine/runtime/attachments/PointAttachment.h"

#include "editor-support/spine/runtime/pose/Bone.h"

#include <cmath>

namespace spine {

void PointAttachment::computeWorldPosition(const Bone& bone, float* worldX, float* worldY) const
{
    *worldX = x * bone.a + y * bone.b + bone.worldX;
    *worldY = x * bone.c + y * bone.d + bone.worldY;
}

// Translation is left out because a direction has no position. With rotation 0, a = 0 and c = 1,
// the vector is (0, 1) and the result 90.
float PointAttachment::computeWorldRotation(const Bone& bone) const
{
    // The direction's unit vector through the bone's matrix.
    constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
    const float cosine = std::cos(rotation * kDegrees), sine = std::sin(rotation * kDegrees);
    const float x = cosine * bone.a + sine * bone.b;
    const float y = cosine * bone.c + sine * bone.d;
    return std::atan2(y, x) / kDegrees;
}

} // namespace spine
