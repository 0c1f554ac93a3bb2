#include "2d/draw/ProgressTo.h"

#include "2d/draw/ProgressTimer.h"
#include "base/Log.h"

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
    ActionInterval::startWithTarget(target);
    _timer = dynamic_cast<ProgressTimer*>(target);
    if (target && !_timer)
        log("ProgressTo::startWithTarget: target %p refused: it is not a progress timer", static_cast<void*>(target));
    if (_timer)
        _from = _timer->getPercentage();
}

void ProgressTo::update(float time)
{
    if (_timer && _target)
        _timer->setPercentage(_from + (_to - _from) * time);
}

} // namespace e2d
