/*
 * Builds the eased turn for a key: relative when the source is a rotation key too, absolute
 * otherwise.
 */
#include "editor-support/studio/action/ActionRotationFrame.h"

#include "2d/motion/RotateBy.h"
#include "2d/motion/RotateTo.h"

namespace studio {

e2d::ActionInterval* ActionRotationFrame::getAction(float duration)
{
    return makeEasedAction(e2d::RotateTo::create(duration, _rotation));
}

e2d::ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame)
{
    auto* source = dynamic_cast<ActionRotationFrame*>(srcFrame);
    if (!source)
        return getAction(duration);
    // From 350 to 730 this turns by 380, more than a full turn.
    return makeEasedAction(e2d::RotateBy::create(duration, _rotation - source->_rotation));
}

} // namespace studio
