#include "editor-support/studio/timeline/ScaleFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

ScaleFrame* ScaleFrame::create()
{
    auto* frame = new (std::nothrow) ScaleFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void ScaleFrame::onEnter(Frame* nextFrame, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    _node->setScaleX(_scaleX);
    _node->setScaleY(_scaleY);
    if (_tween) {
        const auto* next = dynamic_cast<const ScaleFrame*>(nextFrame);
        _deltaScaleX = next ? next->_scaleX - _scaleX : 0.0f;
        _deltaScaleY = next ? next->_scaleY - _scaleY : 0.0f;
    }
}

void ScaleFrame::applyInterpolated(float percent)
{
    if (_node && (_deltaScaleX != 0.0f || _deltaScaleY != 0.0f)) {
        _node->setScaleX(_scaleX + _deltaScaleX * percent);
        _node->setScaleY(_scaleY + _deltaScaleY * percent);
    }
}

Frame* ScaleFrame::clone() const
{
    ScaleFrame* frame = ScaleFrame::create();
    if (frame) {
        frame->setScaleX(_scaleX);
        frame->setScaleY(_scaleY);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
