#pragma once
// The vertices of one mesh in one slot, keyed whole. For an unweighted mesh
// a key holds the vertex positions; for a weighted one, offsets added to
// each bone entry's position (x, y per entry). Results go to the slot's
// deform, which the mesh then draws with.

#include "editor-support/spine/runtime/CurveTimeline.h"

namespace spine {

class MeshAttachment;

class DeformTimeline : public CurveTimeline {
public:
    DeformTimeline(int slotIndex, const MeshAttachment* attachment, int valuesPerKey, int frameCount)
        : CurveTimeline(valuesPerKey, frameCount), _slotIndex(slotIndex), _attachment(attachment),
          _valuesPerKey(valuesPerKey)
    {
    }

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Deform; }
    int getTargetIndex() const override { return _slotIndex; }
    long long getPropertyId() const override;

    const MeshAttachment* getAttachment() const { return _attachment; }

private:
    int _slotIndex;
    const MeshAttachment* _attachment;
    int _valuesPerKey;
    // The keyed values at the time applied (main thread only).
    mutable std::vector<float> _scratch;
};

} // namespace spine
