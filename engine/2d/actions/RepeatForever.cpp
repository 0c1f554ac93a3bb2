#include "2d/actions/RepeatForever.h"

#include "2d/actions/UpdateBudget.h"
#include "base/Log.h"
#include "base/RefMaking.h"

#include <cmath>

namespace e2d {

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return initAutoreleased(new RepeatForever(), [&](RepeatForever* made) { return made->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action)
{
    if (!action) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    setInnerAction(action);
    return _innerAction == action;
}

void RepeatForever::setInnerAction(ActionInterval* action)
{
    if (action == _innerAction || !mayHold("RepeatForever", Holding::one(action))) {
        return;
    }
    holdInSlot(0, _innerAction, action);
}

RepeatForever::~RepeatForever()
{
    dropSlot(0, _innerAction);
}

RepeatForever* RepeatForever::clone() const
{
    return _innerAction ? create(dynamic_cast<ActionInterval*>(_innerAction->clone())) : nullptr;
}

RepeatForever* RepeatForever::reverse() const
{
    return _innerAction ? create(dynamic_cast<ActionInterval*>(_innerAction->reverse())) : nullptr;
}

void RepeatForever::startWithTarget(Node* target)
{
    // One whose inner action was taken away has nothing to repeat.
    if (!_innerAction) {
        log("RepeatForever::startWithTarget error: it holds no action; it is not started");
        return;
    }
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    if (!_innerAction) {
        return;
    }
    UpdateBudget::Scope budget;
    _innerAction->step(dt);
    const float duration = _innerAction->getDuration();
    // Past the update budget the finished repetition stays as it is; the
    // next step starts the new one with the overshoot grown by its time.
    if (_innerAction->isDone() && duration > 0.0f && UpdateBudget::mayHandOver(UpdateBudget::kHandOverCalls)) {
        float diff = _innerAction->getElapsed() - duration;
        if (diff > duration) {
            diff = std::fmod(diff, duration);
        }
        _innerAction->startWithTarget(_target);
        // The step after a start counts as time 0; the overshoot follows.
        _innerAction->step(0.0f);
        _innerAction->step(diff);
    }
}

bool RepeatForever::isDone() const
{
    return !_innerAction;
}

void RepeatForever::update(float /*time*/) {}

} // namespace e2d
