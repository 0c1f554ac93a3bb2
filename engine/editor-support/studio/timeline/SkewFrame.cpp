#include "editor-support/studio/timeline/SkewFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

SkewFrame* SkewFrame::create()
{
    auto* frame = new (std::nothrow) SkewFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void SkewFrame::setNodeAngles(float x, float y)
{
    _node->setSkewX(x);
    _node->setSkewY(y);
}

void SkewFrame::onEnter(Frame* nextFrame, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    setNodeAngles(_skewX, _skewY);
    if (_tween) {
        const auto* next = dynamic_cast<const SkewFrame*>(nextFrame);
        _deltaSkewX = next ? next->_skewX - _skewX : 0.0f;
        _deltaSkewY = next ? next->_skewY - _skewY : 0.0f;
    }
}

void SkewFrame::applyInterpolated(float percent)
{
    if (_node && (_deltaSkewX != 0.0f || _deltaSkewY != 0.0f)) {
        setNodeAngles(_skewX + _deltaSkewX * percent, _skewY + _deltaSkewY * percent);
    }
}

Frame* SkewFrame::clone() const
{
    return copyInto(SkewFrame::create());
}

Frame* SkewFrame::copyInto(SkewFrame* frame) const
{
    if (frame) {
        frame->setSkewX(_skewX);
        frame->setSkewY(_skewY);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
