/*
 * Supplies the position-specific parts of a two-value key: writing the pair to the node and
 * recognising another position key.
 */
#include "editor-support/studio/timeline/PositionFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

PositionFrame* PositionFrame::create()
{
    auto* frame = new (std::nothrow) PositionFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

// Uses _node unchecked, so a node must be set first.
void PositionFrame::setNodeValues(float x, float y)
{
    _node->setPosition(e2d::Vec2(x, y));
}

bool PositionFrame::isSameKind(const Frame* next) const
{
    return dynamic_cast<const PositionFrame*>(next) != nullptr;
}

Frame* PositionFrame::clone() const
{
    return copyInto(PositionFrame::create());
}

} // namespace timeline
} // namespace studio
