/*
 * Builds one eased action that moves all three colour channels together over the duration.
 */
#include "editor-support/studio/action/ActionTintFrame.h"

#include "2d/motion/TintTo.h"

namespace studio {

e2d::ActionInterval* ActionTintFrame::getAction(float duration)
{
    return makeEasedAction(e2d::TintTo::create(duration, _color.r, _color.g, _color.b));
}

} // namespace studio
