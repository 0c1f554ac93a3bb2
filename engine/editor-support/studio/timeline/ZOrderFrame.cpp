/*
 * Sets the draw order in one step on entering the key, with no values in between, so it stays
 * until something else sets it.
 */
#include "editor-support/studio/timeline/ZOrderFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

ZOrderFrame* ZOrderFrame::create()
{
    auto* frame = new (std::nothrow) ZOrderFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void ZOrderFrame::onEnter(Frame* /*nextFrame*/, int /*currentFrameIndex*/)
{
    if (_node) {
        _node->setLocalZOrder(_zOrder);
    }
}

// A failed allocation passes null on to the caller, and Timeline's addFrame ignores it.
Frame* ZOrderFrame::clone() const
{
    ZOrderFrame* frame = ZOrderFrame::create();
    if (frame) {
        frame->setZOrder(_zOrder);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
