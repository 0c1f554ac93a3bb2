#include "2d/actions/TargetedAction.h"

#include "2d/core/Node.h"
#include "base/Log.h"

namespace e2d {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action)
{
    auto* targeted = new TargetedAction();
    if (!targeted->initWithTarget(target, action)) {
        delete targeted;
        return nullptr;
    }
    targeted->autorelease();
    return targeted;
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action)
{
    if (!action) {
        log("TargetedAction::initWithTarget error: action is nullptr!");
        return false;
    }
    initWithDuration(action->getDuration());
    setForcedTarget(target);
    action->retain();
    if (_action) {
        _action->release();
    }
    _action = action;
    return true;
}

void TargetedAction::setForcedTarget(Node* forcedTarget)
{
    if (_forcedTarget == forcedTarget) {
        return;
    }
    if (forcedTarget) {
        forcedTarget->retain();
    }
    if (_forcedTarget) {
        _forcedTarget->release();
    }
    _forcedTarget = forcedTarget;
}

TargetedAction::~TargetedAction()
{
    if (_forcedTarget) {
        _forcedTarget->release();
    }
    if (_action) {
        _action->release();
    }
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
