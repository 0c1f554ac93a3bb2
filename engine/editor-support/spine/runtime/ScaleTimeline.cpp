/*
 * Multiplies a bone's setup scale by the keyed factors and blends the product into the bone's
 * current scale by alpha, leaving the bone untouched when sample gives no value.
 */
#include "editor-support/spine/runtime/ScaleTimeline.h"

#include "editor-support/spine/runtime/Skeleton.h"

namespace spine {

void ScaleTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                          MixMode mode) const
{
    float value[2];
    if (!sample(time, value))
        return;
    Bone& b = bone(skeleton);
    const float targetX = b.data.scaleX * value[0];
    const float targetY = b.data.scaleY * value[1];
    if (mode == MixMode::FromSetup) {
        // Adds the change from setup to the current scale: setup 2, key 1.5 and alpha 0.5 add 0.5.
        b.scaleX += (targetX - b.data.scaleX) * alpha;
        b.scaleY += (targetY - b.data.scaleY) * alpha;
    } else {
        b.scaleX += (targetX - b.scaleX) * alpha;
        b.scaleY += (targetY - b.scaleY) * alpha;
    }
}

void ScaleTimeline::resetToSetupPose(Skeleton& skeleton) const
{
    Bone& b = bone(skeleton);
    b.scaleX = b.data.scaleX;
    b.scaleY = b.data.scaleY;
}

} // namespace spine
