/*
 * Builds a progress action with both ends fixed at creation, so clone and reverse only have to
 * call create again; the base class does the work of each step.
 */
#include "2d/draw/ProgressFromTo.h"

namespace e2d {

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    auto* action = new ProgressFromTo();
    action->initWithDuration(duration, fromPercentage, toPercentage);
    action->autorelease();
    return action;
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage)
{
    // A refused duration leaves both ends as they were.
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const
{
    return create(_duration, _from, _to);
}

ProgressFromTo* ProgressFromTo::reverse() const
{
    return create(_duration, _to, _from);
}

} // namespace e2d
