#pragma once
// An inverse-kinematics constraint's mix and softness (curved between keys)
// and its bend direction, compress and stretch (switched at each key).

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

class IkConstraintTimeline : public CurveTimeline {
public:
    IkConstraintTimeline(int constraintIndex, int frameCount)
        : CurveTimeline(2, frameCount), _constraintIndex(constraintIndex), _flags(static_cast<std::size_t>(frameCount))
    {
    }

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::IkConstraint; }
    int getTargetIndex() const override { return _constraintIndex; }

    // The switched values of a key (set with its mix and softness).
    void setFlags(int frame, int bendDirection, bool compress, bool stretch);

private:
    struct Flags {
        int bendDirection = 1;
        bool compress = false;
        bool stretch = false;
    };
    int _constraintIndex;
    std::vector<Flags> _flags;
};

} // namespace spine
