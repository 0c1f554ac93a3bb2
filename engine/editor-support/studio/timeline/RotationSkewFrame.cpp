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

void RotationSkewFrame::setNodeAngles(float x, float y)
{
    _node->setRotationSkewX(x);
    _node->setRotationSkewY(y);
}

Frame* RotationSkewFrame::clone() const
{
    RotationSkewFrame* frame = RotationSkewFrame::create();
    if (frame) {
        frame->setSkewX(_skewX);
        frame->setSkewY(_skewY);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
