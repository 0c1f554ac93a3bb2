#pragma once
// A key of the node's skew angles in degrees, interpolated towards the next
// key. Subclasses choose which pair of node angles the values drive.

#include "editor-support/studio/timeline/Frame.h"

namespace studio {
namespace timeline {

class SkewFrame : public Frame {
public:
    static SkewFrame* create();

    void setSkewX(float skewX) { _skewX = skewX; }
    float getSkewX() const { return _skewX; }
    void setSkewY(float skewY) { _skewY = skewY; }
    float getSkewY() const { return _skewY; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    SkewFrame() = default;

    void applyInterpolated(float percent) override;
    // The node angles this key drives.
    virtual void setNodeAngles(float x, float y);
    // clone's copy of this key's angles and frame properties into a new
    // frame of the same kind (null passes through).
    Frame* copyInto(SkewFrame* frame) const;

    float _skewX = 0.0f;
    float _skewY = 0.0f;
    float _deltaSkewX = 0.0f;
    float _deltaSkewY = 0.0f;
};

} // namespace timeline
} // namespace studio
