/*
 * Builds one eased action that reaches both scale factors together over the given duration.
 */
#include "editor-support/studio/action/ActionScaleFrame.h"

#include "2d/motion/ScaleTo.h"

namespace studio {

e2d::ActionInterval* ActionScaleFrame::getAction(float duration)
{
    return makeEasedAction(e2d::ScaleTo::create(duration, _scaleX, _scaleY));
}

} // namespace studio
