/*
 * Keys four values per frame for one constraint and leaves the blending to apply.
 */
#pragma once
// A transform constraint's four mixes (rotate, translate, scale, shear).

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

class TransformConstraintTimeline : public CurveTimeline {
public:
    TransformConstraintTimeline(int constraintIndex, int frameCount)
        : CurveTimeline(4, frameCount), _constraintIndex(constraintIndex)
    {
    }

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    // Together with the target index this forms the inherited property id, so timelines of two
    // animations that key the same constraint get equal ids.
    TimelineKind getKind() const override { return TimelineKind::TransformConstraint; }
    int getTargetIndex() const override { return _constraintIndex; }

private:
    int _constraintIndex;
};

} // namespace spine
