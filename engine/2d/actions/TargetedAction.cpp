/*
 * Forwards start, stop and progress to a held action while substituting a node of its own for the
 * target. The duration is taken from the held action at init, so the same progress value suits
 * both. The forced target is retained for as long as it is set, and clones and reverses share that
 * node.
 */
#include "2d/actions/TargetedAction.h"

#include "2d/core/Node.h"
#include "base/Log.h"
#include "base/RefMaking.h"

namespace e2d {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action)
{
    return initAutoreleased(new TargetedAction(),
                            [&](TargetedAction* made) { return made->initWithTarget(target, action); });
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action)
{
    if (!action) {
        log("TargetedAction::initWithTarget error: action is nullptr!");
        return false;
    }
    // Checked before any member changes, so a refused action leaves this object untouched.
    if (!mayHold("TargetedAction", Holding::one(action))) {
        return false;
    }
    initWithDuration(action->getDuration());
    setForcedTarget(target);
    holdInSlot(0, _action, action);
    return true;
}

void TargetedAction::setForcedTarget(Node* forcedTarget)
{
    assignRetained(_forcedTarget, forcedTarget);
}

TargetedAction::~TargetedAction()
{
    if (_forcedTarget) {
        _forcedTarget->release();
    }
    dropSlot(0, _action);
}

TargetedAction* TargetedAction::clone() const
{
    return _action ? create(_forcedTarget, _action->clone()) : nullptr;
}

TargetedAction* TargetedAction::reverse() const
{
    return _action ? create(_forcedTarget, _action->reverse()) : nullptr;
}

void TargetedAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The node passed in is recorded by the base class only; the held action never sees it.
    _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop()
{
    _action->stop();
}

void TargetedAction::update(float time)
{
    updateHeld(_action, time);
}

} // namespace e2d
