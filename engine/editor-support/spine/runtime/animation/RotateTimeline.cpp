/*
 * Mixes a bone's rotation toward its setup angle plus the keyed turn. Differences between angles
 * are wrapped before they are scaled, so that both interpolation and mixing turn the short way.
 */
#include "editor-support/spine/runtime/animation/RotateTimeline.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>

namespace spine {

float RotateTimeline::wrapDegrees(float degrees)
{
    // Takes off the nearest whole number of turns: 270 gives floor(1.25) = 1 turn and so -90,
    // while 180 gives exactly 1 turn and so -180.
    return degrees - 360.0f * std::floor(degrees / 360.0f + 0.5f);
}

float RotateTimeline::interpolate(float from, float to, float percent) const
{
    // Between two keys the bone turns the short way.
    return from + wrapDegrees(to - from) * percent;
}

bool RotateTimeline::angleAt(float time, float* angle) const
{
    if (!sample(time, angle))
        return false;
    // Interpolating can leave the wrapped range: half way from 170 to -170 is 170 + 20 * 0.5 =
    // 180, which becomes -180 here.
    if (time < getDuration())
        *angle = wrapDegrees(*angle);
    return true;
}

void RotateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha, MixBlend blend,
                           MixDirection) const
{
    Bone& bone = *skeleton.getBones()[static_cast<std::size_t>(_boneIndex)];
    if (!bone.active)
        return;
    const float setup = bone.data.rotation;
    float angle = 0.0f;
    if (!angleAt(time, &angle)) {
        if (blend == MixBlend::Setup)
            bone.rotation = setup;
        else if (blend == MixBlend::First)
            bone.rotation += (setup - bone.rotation) * alpha;
        return;
    }
    switch (blend) {
    case MixBlend::Setup:
        bone.rotation = setup + angle * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        // Wraps the distance still to go, not the angles: from 170 toward -170 the bone moves on
        // by 20 * alpha instead of back by 340 * alpha.
        bone.rotation += wrapDegrees(setup + angle - bone.rotation) * alpha;
        break;
    case MixBlend::Add:
        bone.rotation += angle * alpha;
        break;
    }
}

} // namespace spine
