/*
 * Runs one held inner action on the ease's own clock: init copies its duration, start and stop are
 * passed on to it, and update drives its progress.
 */
#include "2d/easing/ActionEase.h"

#include "base/Log.h"

namespace e2d {

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action || !mayHold("ActionEase", Holding::one(action))) {
        return false;
    }
    if (!ActionInterval::initWithDuration(action->getDuration())) {
        return false;
    }
    // Held only after both checks pass, so a refused init leaves _inner as it was.
    holdInSlot(0, _inner, action);
    return true;
}

ActionEase::~ActionEase()
{
    dropSlot(0, _inner);
}

ActionInterval* ActionEase::getInnerAction()
{
    return _inner;
}

void ActionEase::startWithTarget(Node* target)
{
    if (!target || !_inner) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop()
{
    // _inner stays null until an init succeeds.
    if (_inner) {
        _inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float time)
{
    _inner->update(time);
}

} // namespace e2d
