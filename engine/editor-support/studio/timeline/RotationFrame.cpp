/*
 * Sets the node's rotation on entry and, when tweening, adds a share of the difference to the next
 * key, which onEnter stores for applyInterpolated.
 */
#include "editor-support/studio/timeline/RotationFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

RotationFrame* RotationFrame::create()
{
    auto* frame = new (std::nothrow) RotationFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void RotationFrame::onEnter(Frame* nextFrame, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    _node->setRotation(_rotation);
    if (_tween) {
        // A key of another kind (only scripts can mix them) gives no motion.
        const auto* next = dynamic_cast<const RotationFrame*>(nextFrame);
        // A plain difference, not the shortest turn: from 350 to 10 degrees gives -340, so halfway
        // the node stands at 180.
        _deltaRotation = next ? next->_rotation - _rotation : 0.0f;
    }
}

void RotationFrame::applyInterpolated(float percent)
{
    if (_node && _deltaRotation != 0.0f) {
        _node->setRotation(_rotation + _deltaRotation * percent);
    }
}

Frame* RotationFrame::clone() const
{
    RotationFrame* frame = RotationFrame::create();
    if (frame) {
        frame->setRotation(_rotation);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
