#pragma once
// A bone's shear, keyed as degrees added to its setup shear.

#include "editor-support/spine/runtime/animation/TranslateTimeline.h"

namespace spine {

class ShearTimeline : public TranslateTimeline {
public:
    ShearTimeline(int boneIndex, int frameCount) : TranslateTimeline(boneIndex, frameCount) {}

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Shear; }
    int getTargetIndex() const override { return getBoneIndex(); }
};

} // namespace spine
