/*
 * Supplies the scale-specific parts of a two-value key, writing x and y as separate factors.
 */
#include "editor-support/studio/timeline/ScaleFrame.h"

#include "2d/core/Node.h"

#include <new>

namespace studio {
namespace timeline {

ScaleFrame* ScaleFrame::create()
{
    auto* frame = new (std::nothrow) ScaleFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void ScaleFrame::setNodeValues(float x, float y)
{
    _node->setScaleX(x);
    _node->setScaleY(y);
}

// False for null too, since dynamic_cast of a null pointer yields null.
bool ScaleFrame::isSameKind(const Frame* next) const
{
    return dynamic_cast<const ScaleFrame*>(next) != nullptr;
}

Frame* ScaleFrame::clone() const
{
    return copyInto(ScaleFrame::create());
}

} // namespace timeline
} // namespace studio
