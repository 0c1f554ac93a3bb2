#pragma once
// The vertices of one vertex attachment (mesh, bounding box, clipping
// polygon or path) in one slot, keyed whole. For unweighted vertices a key
// holds their positions; for weighted ones, offsets added to each bone
// entry's position (x, y per entry). Results go to the slot's deform, which
// the mesh then draws with, a path constraint follows, the bounds test and
// the clipping use.

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

class VertexAttachment;

class DeformTimeline : public CurveTimeline {
public:
    DeformTimeline(int slotIndex, const VertexAttachment* attachment, int valuesPerKey, int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Deform; }
    int getTargetIndex() const override { return _slotIndex; }
    long long getPropertyId() const override;

    const VertexAttachment* getAttachment() const { return _attachment; }

private:
    int _slotIndex;
    const VertexAttachment* _attachment;
    int _valuesPerKey;
    // The keyed values at the time applied (main thread only).
    mutable std::vector<float> _scratch;
};

} // namespace spine
