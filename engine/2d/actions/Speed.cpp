/*
 * Wraps an interval action and scales the time passed to it, so the wrapper keeps no progress of
 * its own. Start, stop and isDone are forwarded to the inner action, and step is where the speed
 * applies, so a changed speed takes effect from the next step.
 */
#include "2d/actions/Speed.h"

#include "2d/actions/ActionInterval.h"
#include "base/Log.h"
#include "base/RefMaking.h"

namespace e2d {

Speed* Speed::create(ActionInterval* action, float speed)
{
    return initAutoreleased(new Speed(), [&](Speed* made) { return made->initWithAction(action, speed); });
}

bool Speed::initWithAction(ActionInterval* action, float speed)
{
    if (!action) {
        log("Speed::initWithAction error: action is nullptr!");
        return false;
    }
    setInnerAction(action);
    _speed = speed;
    // setInnerAction reports nothing, so a refusal by mayHold shows only in the slot not holding
    // the action.
    return _innerAction == action;
}

Speed::~Speed()
{
    dropSlot(0, _innerAction);
}

void Speed::setInnerAction(ActionInterval* action)
{
    if (action == _innerAction || !mayHold("Speed", Holding::one(action))) {
        return;
    }
    holdInSlot(0, _innerAction, action);
}

Speed* Speed::clone() const
{
    if (!_innerAction)
        return nullptr;
    // A copy that is not an ActionInterval casts to null, and the clone is then null too.
    auto* inner = dynamic_cast<ActionInterval*>(_innerAction->clone());
    return inner ? create(inner, _speed) : nullptr;
}

Speed* Speed::reverse() const
{
    if (!_innerAction)
        return nullptr;
    auto* inner = dynamic_cast<ActionInterval*>(_innerAction->reverse());
    return inner ? create(inner, _speed) : nullptr;
}

void Speed::startWithTarget(Node* target)
{
    if (target && _innerAction) {
        Action::startWithTarget(target);
        _innerAction->startWithTarget(target);
    } else {
        log("Speed::startWithTarget error: target(%p) or _innerAction(%p) is nullptr!", static_cast<void*>(target),
            static_cast<void*>(_innerAction));
    }
}

void Speed::stop()
{
    if (_innerAction)
        _innerAction->stop();
    Action::stop();
}

void Speed::step(float dt)
{
    // At speed 2 a frame of 0.016 seconds advances the inner action by 0.032.
    if (_innerAction)
        _innerAction->step(dt * _speed);
}

bool Speed::isDone() const
{
    return !_innerAction || _innerAction->isDone();
}

} // namespace e2d
