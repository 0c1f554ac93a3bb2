#include "editor-support/studio/timeline/AlphaFrame.h"

#include "2d/core/Node.h"
#include "math/TruncatedInt.h"

#include <new>

namespace studio {
namespace timeline {

AlphaFrame* AlphaFrame::create()
{
    auto* frame = new (std::nothrow) AlphaFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void AlphaFrame::onEnter(Frame* nextFrame, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    _node->setOpacity(_alpha);
    if (_tween) {
        const auto* next = dynamic_cast<const AlphaFrame*>(nextFrame);
        _deltaAlpha = next ? static_cast<int>(next->_alpha) - static_cast<int>(_alpha) : 0;
    }
}

void AlphaFrame::applyInterpolated(float percent)
{
    if (_node) {
        // Truncated towards zero, then kept to a byte; an eased percent far
        // outside 0..1 ends at the integer range first.
        _node->setOpacity(static_cast<std::uint8_t>(
            e2d::truncatedInt(static_cast<float>(_alpha) + static_cast<float>(_deltaAlpha) * percent)));
    }
}

Frame* AlphaFrame::clone() const
{
    AlphaFrame* frame = AlphaFrame::create();
    if (frame) {
        frame->setAlpha(_alpha);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
