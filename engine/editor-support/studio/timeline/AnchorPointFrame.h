#pragma once
// A key of the node's normalised anchor point, interpolated towards the next
// key.

#include "editor-support/studio/timeline/TwoValueFrame.h"

namespace studio {
namespace timeline {

class AnchorPointFrame : public TwoValueFrame {
public:
    static AnchorPointFrame* create();

    void setAnchorPoint(const e2d::Vec2& point) { _value = point; }
    const e2d::Vec2& getAnchorPoint() const { return _value; }

    Frame* clone() const override;

protected:
    AnchorPointFrame() : TwoValueFrame(e2d::Vec2(0.5f, 0.5f)) {}

    void setNodeValues(float x, float y) override;
    bool isSameKind(const Frame* next) const override;
};

} // namespace timeline
} // namespace studio
