#pragma once
// The order slots are drawn in, keyed as whole orders of slot indices (an
// empty order is the setup order).

#include "editor-support/spine/runtime/animation/Timeline.h"

namespace spine {

class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::DrawOrder; }
    float getDuration() const override { return _times.empty() ? 0.0f : _times.back(); }

    // drawOrder lists every slot index once, or is empty.
    void setFrame(int frame, float time, std::vector<int> drawOrder);

private:
    std::vector<float> _times;
    std::vector<std::vector<int>> _orders;
};

} // namespace spine
