#include "2d/draw/ProgressFromTo.h"

#include "2d/draw/ProgressTimer.h"
#include "base/Log.h"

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

void ProgressFromTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _timer = dynamic_cast<ProgressTimer*>(target);
    if (target && !_timer)
        log("ProgressFromTo::startWithTarget: target %p refused: it is not a progress timer",
            static_cast<void*>(target));
}

void ProgressFromTo::update(float time)
{
    if (_timer && _target)
        _timer->setPercentage(_from + (_to - _from) * time);
}

} // namespace e2d
