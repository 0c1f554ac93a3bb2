#pragma once
// A key of the node's normalised anchor point, interpolated towards the next
// key.

#include "editor-support/studio/timeline/Frame.h"
#include "math/Vec2.h"

namespace studio {
namespace timeline {

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create();

    void setAnchorPoint(const e2d::Vec2& point) { _anchorPoint = point; }
    const e2d::Vec2& getAnchorPoint() const { return _anchorPoint; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    AnchorPointFrame() = default;

    void applyInterpolated(float percent) override;

    e2d::Vec2 _deltaAnchor;
    e2d::Vec2 _anchorPoint{0.5f, 0.5f};
};

} // namespace timeline
} // namespace studio
