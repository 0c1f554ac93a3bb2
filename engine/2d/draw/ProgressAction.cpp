#include "2d/draw/ProgressAction.h"

#include "2d/draw/ProgressTimer.h"
#include "base/Log.h"

namespace e2d {

void ProgressAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _timer = dynamic_cast<ProgressTimer*>(target);
    if (target && !_timer)
        log("%s::startWithTarget: target %p refused: it is not a progress timer", _name, static_cast<void*>(target));
}

void ProgressAction::update(float time)
{
    if (_timer && _target)
        _timer->setPercentage(_from + (_to - _from) * time);
}

} // namespace e2d
