/*
 * Sets a fixed blend function on the node when the key is entered, and clones such keys.
 */
#include "editor-support/studio/timeline/BlendFuncFrame.h"

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

BlendFuncFrame* BlendFuncFrame::create()
{
    auto* frame = new (std::nothrow) BlendFuncFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void BlendFuncFrame::onEnter(Frame* /*nextFrame*/, int /*currentFrameIndex*/)
{
    // The cast gives null for no node as well as for a node without blend factors; both are left
    // alone.
    if (auto* blended = dynamic_cast<e2d::BlendProtocol*>(_node)) {
        blended->setBlendFunc(_blendFunc);
    }
}

Frame* BlendFuncFrame::clone() const
{
    BlendFuncFrame* frame = BlendFuncFrame::create();
    if (frame) {
        frame->setBlendFunc(_blendFunc);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
