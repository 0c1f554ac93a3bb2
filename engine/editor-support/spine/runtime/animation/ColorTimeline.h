/*
 * Each key holds red, green, blue and alpha, so a single curve shapes all four channels; the base
 * class finds the keyed values and apply blends them into the slot.
 */
#pragma once
// A slot's tint, keyed as whole colours; results are held to 0..1.

#include "editor-support/spine/runtime/animation/CurveTimeline.h"

namespace spine {

class ColorTimeline : public CurveTimeline {
public:
    ColorTimeline(int slotIndex, int frameCount) : CurveTimeline(4, frameCount), _slotIndex(slotIndex) {}

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Color; }
    int getTargetIndex() const override { return _slotIndex; }

    int getSlotIndex() const { return _slotIndex; }

private:
    int _slotIndex;
};

} // namespace spine
