/*
 * Sets a key's two values on entry and stores the difference to the next key, which
 * applyInterpolated then scales: from 2 to 6, a percent of 0.25 gives 3.
 */
#include "editor-support/studio/timeline/TwoValueFrame.h"

namespace studio {
namespace timeline {

void TwoValueFrame::onEnter(Frame* nextFrame, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    setNodeValues(_value.x, _value.y);
    if (_tween) {
        const auto* next = isSameKind(nextFrame) ? static_cast<const TwoValueFrame*>(nextFrame) : nullptr;
        _delta.x = next ? next->_value.x - _value.x : 0.0f;
        _delta.y = next ? next->_value.y - _value.y : 0.0f;
    }
}

void TwoValueFrame::applyInterpolated(float percent)
{
    // With no difference the values set in onEnter still stand, so the node is not written again.
    if (_node && (_delta.x != 0.0f || _delta.y != 0.0f)) {
        setNodeValues(_value.x + _delta.x * percent, _value.y + _delta.y * percent);
    }
}

Frame* TwoValueFrame::copyInto(TwoValueFrame* frame) const
{
    if (frame) {
        frame->_value = _value;
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
