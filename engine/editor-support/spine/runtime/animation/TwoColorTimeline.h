#pragma once
// A slot's two-colour tint, keyed as the light colour (r, g, b, a) and the
// dark colour (r, g, b) together; results are held to 0..1.

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

class TwoColorTimeline : public CurveTimeline {
public:
    TwoColorTimeline(int slotIndex, int frameCount) : CurveTimeline(7, frameCount), _slotIndex(slotIndex) {}

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::TwoColor; }
    int getTargetIndex() const override { return _slotIndex; }

    int getSlotIndex() const { return _slotIndex; }

private:
    int _slotIndex;
};

} // namespace spine
