/*
 * Runs a timer towards a stored end percentage. The start is read from the timer whenever the
 * action starts, so a clone needs only the duration and the end.
 */
#include "2d/draw/ProgressTo.h"

#include "2d/draw/ProgressTimer.h"

namespace e2d {

ProgressTo* ProgressTo::create(float duration, float percent)
{
    auto* action = new ProgressTo();
    action->initWithDuration(duration, percent);
    action->autorelease();
    return action;
}

bool ProgressTo::initWithDuration(float duration, float percent)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _to = percent;
    return true;
}

ProgressTo* ProgressTo::clone() const
{
    return create(_duration, _to);
}

ProgressTo* ProgressTo::reverse() const
{
    return nullptr;
}

void ProgressTo::startWithTarget(Node* target)
{
    // Must come first: it sets _timer, which stays null for a refused target.
    ProgressAction::startWithTarget(target);
    if (_timer)
        _from = _timer->getPercentage();
}

} // namespace e2d
