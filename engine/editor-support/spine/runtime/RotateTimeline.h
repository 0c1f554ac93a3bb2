#pragma once
// A bone's rotation, keyed as degrees added to its setup rotation.

#include "editor-support/spine/runtime/CurveTimeline.h"

namespace spine {

class RotateTimeline : public CurveTimeline {
public:
    RotateTimeline(int boneIndex, int frameCount) : CurveTimeline(1, frameCount), _boneIndex(boneIndex) {}

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixMode mode) const override;
    void resetToSetupPose(Skeleton& skeleton) const override;

    int getBoneIndex() const { return _boneIndex; }

    // The angle in (-180, 180] that turns by the same amount: a half turn
    // keeps its positive sense.
    static float wrapDegrees(float degrees);

protected:
    float interpolate(float from, float to, float percent) const override;

private:
    int _boneIndex;
};

} // namespace spine
