#pragma once
// A bone's position, keyed as x and y added to its setup position.

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

struct Bone;
struct BoneData;

class TranslateTimeline : public CurveTimeline {
public:
    TranslateTimeline(int boneIndex, int frameCount) : CurveTimeline(2, frameCount), _boneIndex(boneIndex) {}

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Translate; }
    int getTargetIndex() const override { return _boneIndex; }

    int getBoneIndex() const { return _boneIndex; }

protected:
    Bone& bone(Skeleton& skeleton) const;
    // Blends the keyed pair of offsets into two of the bone's values, each
    // against its setup value.
    void applyOffsets(Skeleton& skeleton, float time, float alpha, MixBlend blend, float Bone::*first,
                      float BoneData::*setupFirst, float Bone::*second, float BoneData::*setupSecond) const;

private:
    int _boneIndex;
};

} // namespace spine
