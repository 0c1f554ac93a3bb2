/*
 * Builds the move to the frame's absolute position and applies its easing.
 */
#include "editor-support/studio/action/ActionMoveFrame.h"

#include "2d/motion/MoveTo.h"

namespace studio {

e2d::ActionInterval* ActionMoveFrame::getAction(float duration)
{
    return makeEasedAction(e2d::MoveTo::create(duration, _position));
}

} // namespace studio
