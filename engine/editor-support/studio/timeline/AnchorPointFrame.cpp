#include "editor-support/studio/timeline/AnchorPointFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

AnchorPointFrame* AnchorPointFrame::create()
{
    auto* frame = new (std::nothrow) AnchorPointFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void AnchorPointFrame::onEnter(Frame* nextFrame, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    if (_tween) {
        const auto* next = dynamic_cast<const AnchorPointFrame*>(nextFrame);
        _deltaAnchor = next ? e2d::Vec2(next->_anchorPoint.x - _anchorPoint.x, next->_anchorPoint.y - _anchorPoint.y)
                            : e2d::Vec2(0.0f, 0.0f);
    }
    _node->setAnchorPoint(_anchorPoint);
}

void AnchorPointFrame::applyInterpolated(float percent)
{
    if (_node && (_deltaAnchor.x != 0.0f || _deltaAnchor.y != 0.0f)) {
        _node->setAnchorPoint(
            e2d::Vec2(_deltaAnchor.x * percent + _anchorPoint.x, _deltaAnchor.y * percent + _anchorPoint.y));
    }
}

Frame* AnchorPointFrame::clone() const
{
    AnchorPointFrame* frame = AnchorPointFrame::create();
    if (frame) {
        frame->setAnchorPoint(_anchorPoint);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
