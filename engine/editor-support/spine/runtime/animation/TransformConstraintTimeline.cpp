/*
 * Blends a transform constraint's four mixes in one pass, either from the setup values or from the
 * current ones. The live mixes, the setup mixes and the sampled values are parallel arrays matched
 * by index.
 */
#include "editor-support/spine/runtime/animation/TransformConstraintTimeline.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace spine {

void TransformConstraintTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                                        MixBlend blend, MixDirection) const
{
    TransformConstraint& c = *skeleton.getTransformConstraints()[static_cast<std::size_t>(_constraintIndex)];
    if (!c.active)
        return;
    const TransformConstraintData& setup = c.data;
    // The order rotate, translate, scale, shear must be the same here, in setupMixes and in the
    // keyed values; otherwise one mix would be driven by another's keys.
    float* mixes[4] = {&c.rotateMix, &c.translateMix, &c.scaleMix, &c.shearMix};
    const float setupMixes[4] = {setup.rotateMix, setup.translateMix, setup.scaleMix, setup.shearMix};
    float value[4];
    if (!sample(time, value)) {
        // Setup resets the constraint outright, First eases the mixes back by alpha, and the
        // remaining blends change nothing before the first key.
        if (blend == MixBlend::Setup)
            c.setToSetupPose();
        else if (blend == MixBlend::First)
            for (int i = 0; i < 4; ++i)
                *mixes[i] += (setupMixes[i] - *mixes[i]) * alpha;
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (blend == MixBlend::Setup)
            *mixes[i] = setupMixes[i] + (value[i] - setupMixes[i]) * alpha;
        else
            *mixes[i] += (value[i] - *mixes[i]) * alpha;
    }
}

} // namespace spine
