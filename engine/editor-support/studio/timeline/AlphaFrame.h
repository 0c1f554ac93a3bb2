#pragma once
// A key of the node's opacity, interpolated towards the next key (set on
// every step, even when the two keys agree).

#include "editor-support/studio/timeline/Frame.h"

#include <cstdint>

namespace studio {
namespace timeline {

class AlphaFrame : public Frame {
public:
    static AlphaFrame* create();

    void setAlpha(std::uint8_t alpha) { _alpha = alpha; }
    std::uint8_t getAlpha() const { return _alpha; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    AlphaFrame() = default;

    void applyInterpolated(float percent) override;

    std::uint8_t _alpha = 255;
    int _deltaAlpha = 0;
};

} // namespace timeline
} // namespace studio
