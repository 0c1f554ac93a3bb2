#pragma once
// A bone's shear, keyed as degrees added to its setup shear.

#include "editor-support/spine/runtime/TranslateTimeline.h"

namespace spine {

class ShearTimeline : public TranslateTimeline {
public:
    ShearTimeline(int boneIndex, int frameCount) : TranslateTimeline(boneIndex, frameCount) {}

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixMode mode) const override;
    void resetToSetupPose(Skeleton& skeleton) const override;
};

} // namespace spine
