#pragma once
// A key that sets the node's local z order when entered.

#include "editor-support/studio/timeline/Frame.h"

namespace studio {
namespace timeline {

class ZOrderFrame : public Frame {
public:
    static ZOrderFrame* create();

    void setZOrder(int zOrder) { _zOrder = zOrder; }
    int getZOrder() const { return _zOrder; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    ZOrderFrame() = default;

    int _zOrder = 0;
};

} // namespace timeline
} // namespace studio
