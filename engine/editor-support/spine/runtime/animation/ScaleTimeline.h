#pragma once
// A bone's scale, keyed as factors of its setup scale.

#include "editor-support/spine/runtime/animation/TranslateTimeline.h"

namespace spine {

class ScaleTimeline : public TranslateTimeline {
public:
    ScaleTimeline(int boneIndex, int frameCount) : TranslateTimeline(boneIndex, frameCount) {}

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Scale; }
    int getTargetIndex() const override { return getBoneIndex(); }
};

} // namespace spine
