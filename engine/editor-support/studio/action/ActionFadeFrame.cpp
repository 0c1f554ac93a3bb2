/*
 * Builds a fade to the frame's opacity, narrowed to eight bits, with easing applied.
 */
#include "editor-support/studio/action/ActionFadeFrame.h"

#include "2d/motion/FadeTo.h"

#include <cstdint>

namespace studio {

e2d::ActionInterval* ActionFadeFrame::getAction(float duration)
{
    return makeEasedAction(e2d::FadeTo::create(duration, static_cast<std::uint8_t>(getOpacity())));
}

} // namespace studio
