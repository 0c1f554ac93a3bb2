/*
 * Fills time without touching the target: update is empty, so the duration is the action's whole
 * content, and clone and reverse both just copy it.
 */
#include "2d/actions/DelayTime.h"

namespace e2d {

DelayTime* DelayTime::create(float duration)
{
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const
{
    return create(_duration);
}

DelayTime* DelayTime::reverse() const
{
    return create(_duration);
}

void DelayTime::update(float /*time*/) {}

} // namespace e2d
