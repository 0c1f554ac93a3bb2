/*
 * Adds keyed degrees, weighted by alpha, to a bone's shear, or moves the current shear towards
 * setup plus key, and does nothing when sample gives no value.
 */
#include "editor-support/spine/runtime/ShearTimeline.h"

#include "editor-support/spine/runtime/Skeleton.h"

namespace spine {

void ShearTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                          MixMode mode) const
{
    float value[2];
    if (!sample(time, value))
        return;
    Bone& b = bone(skeleton);
    if (mode == MixMode::FromSetup) {
        b.shearX += value[0] * alpha;
        b.shearY += value[1] * alpha;
    } else {
        // Setup 10, key 20, current 0 and alpha 0.5 give 15.
        b.shearX += (b.data.shearX + value[0] - b.shearX) * alpha;
        b.shearY += (b.data.shearY + value[1] - b.shearY) * alpha;
    }
}

void ShearTimeline::resetToSetupPose(Skeleton& skeleton) const
{
    Bone& b = bone(skeleton);
    b.shearX = b.data.shearX;
    b.shearY = b.data.shearY;
}

} // namespace spine
