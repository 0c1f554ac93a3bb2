/*
 * Applies visibility only on entering the key and interpolates nothing, so the node keeps that
 * state until something else changes it.
 */
#include "editor-support/studio/timeline/VisibleFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

VisibleFrame* VisibleFrame::create()
{
    auto* frame = new (std::nothrow) VisibleFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void VisibleFrame::onEnter(Frame* /*nextFrame*/, int /*currentFrameIndex*/)
{
    if (_node) {
        _node->setVisible(_visible);
    }
}

// Null when allocation fails; the flag is copied here and the common properties by
// copyFrameProperties.
Frame* VisibleFrame::clone() const
{
    VisibleFrame* frame = VisibleFrame::create();
    if (frame) {
        frame->setVisible(_visible);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
