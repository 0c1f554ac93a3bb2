#pragma once
// Keys of a path constraint: its position (one value), its spacing (one
// value) or its two mixes (rotate, translate).

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

class PathConstraintTimeline : public CurveTimeline {
public:
    // kind is PathConstraintPosition, PathConstraintSpacing or
    // PathConstraintMix.
    PathConstraintTimeline(TimelineKind kind, int constraintIndex, int frameCount)
        : CurveTimeline(kind == TimelineKind::PathConstraintMix ? 2 : 1, frameCount), _kind(kind),
          _constraintIndex(constraintIndex)
    {
    }

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return _kind; }
    int getTargetIndex() const override { return _constraintIndex; }

private:
    TimelineKind _kind;
    int _constraintIndex;
};

} // namespace spine
