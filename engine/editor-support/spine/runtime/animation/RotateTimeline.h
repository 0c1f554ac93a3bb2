#pragma once
// A bone's rotation, keyed as degrees added to its setup rotation.

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

class RotateTimeline : public CurveTimeline {
public:
    RotateTimeline(int boneIndex, int frameCount) : CurveTimeline(1, frameCount), _boneIndex(boneIndex) {}

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Rotate; }
    int getTargetIndex() const override { return _boneIndex; }

    int getBoneIndex() const { return _boneIndex; }

    // The angle in [-180, 180) that turns by the same amount.
    static float wrapDegrees(float degrees);
    // The keyed turn from the setup rotation at time (wrapped between keys,
    // as keyed at or after the last one); false before the first key.
    bool angleAt(float time, float* angle) const;

protected:
    float interpolate(float from, float to, float percent) const override;

private:
    int _boneIndex;
};

} // namespace spine
