/*
 * Blends a path constraint's position, its spacing or its pair of mixes, depending on the kind
 * given at construction. The kind is first turned into pointers to the live values and matching
 * setup values, so that one pair of loops serves the three cases.
 */
#include "editor-support/spine/runtime/animation/PathConstraintTimeline.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace spine {

void PathConstraintTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                                   MixBlend blend, MixDirection) const
{
    PathConstraint& c = *skeleton.getPathConstraints()[static_cast<std::size_t>(_constraintIndex)];
    if (!c.active)
        return;
    const PathConstraintData& setup = c.data;
    float* current[2] = {nullptr, nullptr};
    float setupValues[2] = {0.0f, 0.0f};
    // Must agree with the number of values per key that the constructor passes to CurveTimeline: 2
    // for the mixes, otherwise 1. The loops below dereference only this many pointers, as the
    // second stays null for position and spacing.
    int count = 1;
    if (_kind == TimelineKind::PathConstraintPosition) {
        current[0] = &c.position;
        setupValues[0] = setup.position;
    } else if (_kind == TimelineKind::PathConstraintSpacing) {
        current[0] = &c.spacing;
        setupValues[0] = setup.spacing;
    } else {
        current[0] = &c.rotateMix;
        current[1] = &c.translateMix;
        setupValues[0] = setup.rotateMix;
        setupValues[1] = setup.translateMix;
        count = 2;
    }
    float value[2];
    if (!sample(time, value)) {
        // Before the first key.
        for (int i = 0; i < count; ++i) {
            if (blend == MixBlend::Setup)
                *current[i] = setupValues[i];
            else if (blend == MixBlend::First)
                *current[i] += (setupValues[i] - *current[i]) * alpha;
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        // With setup 10, key 30 and alpha 0.5, Setup gives 20 whatever the current value is. The
        // other branch starts from the current value, so 0 becomes 15.
        if (blend == MixBlend::Setup)
            *current[i] = setupValues[i] + (value[i] - setupValues[i]) * alpha;
        else
            *current[i] += (value[i] - *current[i]) * alpha;
    }
}

} // namespace spine
