/*
 * Supplies the anchor point's part of a two-value key: writing the value to the node, recognising
 * keys of its own kind and cloning.
 */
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

void AnchorPointFrame::setNodeValues(float x, float y)
{
    _node->setAnchorPoint(e2d::Vec2(x, y));
}

bool AnchorPointFrame::isSameKind(const Frame* next) const
{
    // A null next also gives false.
    return dynamic_cast<const AnchorPointFrame*>(next) != nullptr;
}

Frame* AnchorPointFrame::clone() const
{
    return copyInto(AnchorPointFrame::create());
}

} // namespace timeline
} // namespace studio
