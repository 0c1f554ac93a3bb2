/*
 * Turns a bone towards its keyed angle, going the shorter way round both between keys and when
 * mixing. Key angles are offsets from the setup rotation.
 */
#include "editor-support/spine/runtime/RotateTimeline.h"

#include "editor-support/spine/runtime/Skeleton.h"

#include <cmath>

namespace spine {

float RotateTimeline::wrapDegrees(float degrees)
{
    // The result lies above -180 and up to 180: 350 gives 350 - 360 * 1 = -10, and -180 gives 180.
    return degrees - 360.0f * std::ceil((degrees - 180.0f) / 360.0f);
}

float RotateTimeline::interpolate(float from, float to, float percent) const
{
    // From 170 to -170 the difference -340 wraps to 20, so halfway is 180 rather than 0.
    return from + wrapDegrees(to - from) * percent;
}

void RotateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                           MixMode mode) const
{
    float angle = 0.0f;
    if (!sample(time, &angle))
        return;
    Bone& bone = *skeleton.getBones()[static_cast<std::size_t>(_boneIndex)];
    if (mode == MixMode::FromSetup)
        bone.rotation += angle * alpha;
    else
        bone.rotation += wrapDegrees(bone.data.rotation + angle - bone.rotation) * alpha;
}

void RotateTimeline::resetToSetupPose(Skeleton& skeleton) const
{
    Bone& bone = *skeleton.getBones()[static_cast<std::size_t>(_boneIndex)];
    bone.rotation = bone.data.rotation;
}

} // namespace spine
