#pragma once
// A key of the node's skew angles in degrees, interpolated towards the next
// key. Subclasses choose which pair of node angles the values drive.

#include "editor-support/studio/timeline/TwoValueFrame.h"

namespace studio {
namespace timeline {

class SkewFrame : public TwoValueFrame {
public:
    static SkewFrame* create();

    void setSkewX(float skewX) { _value.x = skewX; }
    float getSkewX() const { return _value.x; }
    void setSkewY(float skewY) { _value.y = skewY; }
    float getSkewY() const { return _value.y; }

    Frame* clone() const override;

protected:
    SkewFrame() : TwoValueFrame(e2d::Vec2(0.0f, 0.0f)) {}

    // The node angles this key drives.
    void setNodeValues(float x, float y) override;
    bool isSameKind(const Frame* next) const override;
};

} // namespace timeline
} // namespace studio
