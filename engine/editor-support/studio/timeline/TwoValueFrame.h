#pragma once
// A key of two node values tweened together towards the next key of its kind:
// the scale factors, the skew or rotation-skew angles, the position and the
// anchor point. Each kind names its values and sets them on the node.

#include "editor-support/studio/timeline/Frame.h"
#include "math/Vec2.h"

namespace studio {
namespace timeline {

class TwoValueFrame : public Frame {
public:
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

protected:
    explicit TwoValueFrame(const e2d::Vec2& value) : _value(value) {}

    void applyInterpolated(float percent) override;
    // Sets the two values on the node (there is one when this is called).
    virtual void setNodeValues(float x, float y) = 0;
    // Whether next is a key of this kind, whose values a tween runs towards.
    // A key of another kind (only scripts can mix them) gives no motion.
    virtual bool isSameKind(const Frame* next) const = 0;
    // clone's copy of this key's values and frame properties into a new
    // frame of the same kind (null passes through).
    Frame* copyInto(TwoValueFrame* frame) const;

    e2d::Vec2 _value;
    e2d::Vec2 _delta;
};

} // namespace timeline
} // namespace studio
