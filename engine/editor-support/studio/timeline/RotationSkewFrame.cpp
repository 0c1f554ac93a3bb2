/*
 * Reuses the skew key's behaviour but sends its two angles to the node's rotation-skew setters.
 */
#include "editor-support/studio/timeline/RotationSkewFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

RotationSkewFrame* RotationSkewFrame::create()
{
    auto* frame = new (std::nothrow) RotationSkewFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

// Needs _node set, as it is used without a check.
void RotationSkewFrame::setNodeValues(float x, float y)
{
    _node->setRotationSkewX(x);
    _node->setRotationSkewY(y);
}

Frame* RotationSkewFrame::clone() const
{
    return copyInto(RotationSkewFrame::create());
}

} // namespace timeline
} // namespace studio
