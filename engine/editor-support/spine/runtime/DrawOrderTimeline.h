#pragma once
// The order slots are drawn in, keyed as whole orders of slot indices (an
// empty order is the setup order).

#include "editor-support/spine/runtime/Timeline.h"

namespace spine {

class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixMode mode) const override;
    void resetToSetupPose(Skeleton& skeleton) const override;
    bool isDiscrete() const override { return true; }
    float getDuration() const override { return _times.empty() ? 0.0f : _times.back(); }

    // drawOrder lists every slot index once, or is empty.
    void setFrame(int frame, float time, std::vector<int> drawOrder);

private:
    std::vector<float> _times;
    std::vector<std::vector<int>> _orders;
};

} // namespace spine
