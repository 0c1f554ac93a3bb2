/*
 * Adds a keyed offset to a bone's position, or moves it toward the setup position plus that
 * offset, as the mix mode asks.
 */
#include "editor-support/spine/runtime/TranslateTimeline.h"

#include "editor-support/spine/runtime/Skeleton.h"

namespace spine {

Bone& TranslateTimeline::bone(Skeleton& skeleton) const
{
    return *skeleton.getBones()[static_cast<std::size_t>(_boneIndex)];
}

void TranslateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                              MixMode mode) const
{
    float value[2];
    if (!sample(time, value))
        return;
    Bone& b = bone(skeleton);
    if (mode == MixMode::FromSetup) {
        // Adds to what is there, so resetToSetupPose must come first: weights 0.25 and 0.75 on
        // offsets 8 and 4 sum to 5.
        b.x += value[0] * alpha;
        b.y += value[1] * alpha;
    } else {
        b.x += (b.data.x + value[0] - b.x) * alpha;
        b.y += (b.data.y + value[1] - b.y) * alpha;
    }
}

void TranslateTimeline::resetToSetupPose(Skeleton& skeleton) const
{
    Bone& b = bone(skeleton);
    b.x = b.data.x;
    b.y = b.data.y;
}

} // namespace spine
