#pragma once
// The vertices of one mesh or path in one slot, keyed whole. For unweighted
// vertices a key holds their positions; for weighted ones, offsets added to
// each bone entry's position (x, y per entry). Results go to the slot's
// deform, which the mesh then draws with and a path constraint follows.

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

class Attachment;

class DeformTimeline : public CurveTimeline {
public:
    // attachment: a mesh or a path attachment.
    DeformTimeline(int slotIndex, const Attachment* attachment, int valuesPerKey, int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Deform; }
    int getTargetIndex() const override { return _slotIndex; }
    long long getPropertyId() const override;

    const Attachment* getAttachment() const { return _attachment; }

private:
    int _slotIndex;
    const Attachment* _attachment;
    // The attachment's setup vertices and serial.
    const std::vector<int>* _bones;
    const std::vector<float>* _vertices;
    unsigned _serial;
    int _valuesPerKey;
    // The keyed values at the time applied (main thread only).
    mutable std::vector<float> _scratch;
};

} // namespace spine
