/*
 * Supplies the node setters and the kind test that TwoValueFrame needs to tween skew keys.
 */
#include "editor-support/studio/timeline/SkewFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

SkewFrame* SkewFrame::create()
{
    auto* frame = new (std::nothrow) SkewFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void SkewFrame::setNodeValues(float x, float y)
{
    _node->setSkewX(x);
    _node->setSkewY(y);
}

// The cast of a null next gives null, so a missing key counts as another kind.
bool SkewFrame::isSameKind(const Frame* next) const
{
    return dynamic_cast<const SkewFrame*>(next) != nullptr;
}

Frame* SkewFrame::clone() const
{
    return copyInto(SkewFrame::create());
}

} // namespace timeline
} // namespace studio
