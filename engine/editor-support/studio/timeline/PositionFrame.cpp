#include "editor-support/studio/timeline/PositionFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

PositionFrame* PositionFrame::create()
{
    auto* frame = new (std::nothrow) PositionFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void PositionFrame::onEnter(Frame* nextFrame, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    _node->setPosition(_position);
    if (_tween) {
        const auto* next = dynamic_cast<const PositionFrame*>(nextFrame);
        _deltaX = next ? next->_position.x - _position.x : 0.0f;
        _deltaY = next ? next->_position.y - _position.y : 0.0f;
    }
}

void PositionFrame::applyInterpolated(float percent)
{
    if (_node && (_deltaX != 0.0f || _deltaY != 0.0f)) {
        _node->setPosition(e2d::Vec2(_position.x + _deltaX * percent, _position.y + _deltaY * percent));
    }
}

Frame* PositionFrame::clone() const
{
    PositionFrame* frame = PositionFrame::create();
    if (frame) {
        frame->setPosition(_position);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
