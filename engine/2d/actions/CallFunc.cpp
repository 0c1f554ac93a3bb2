/*
 * Runs a stored function once per run, from the single update that ActionInstant's step makes. The
 * optional selector target is only held and released here; execute does not use it.
 */
#include "2d/actions/CallFunc.h"

#include "base/RefMaking.h"

namespace e2d {

CallFunc* CallFunc::create(const std::function<void()>& func)
{
    auto* action = new CallFunc();
    action->initWithFunction(func);
    action->autorelease();
    return action;
}

bool CallFunc::initWithFunction(const std::function<void()>& func)
{
    _function = func;
    return true;
}

CallFunc::~CallFunc()
{
    if (_selectorTarget) {
        _selectorTarget->release();
    }
}

void CallFunc::setTargetCallback(Ref* selectorTarget)
{
    assignRetained(_selectorTarget, selectorTarget);
}

void CallFunc::execute()
{
    // An empty std::function would throw when called.
    if (_function) {
        _function();
    }
}

CallFunc* CallFunc::clone() const
{
    auto* action = new CallFunc();
    if (_selectorTarget) {
        action->setTargetCallback(_selectorTarget);
    } else if (_function) {
        action->_function = _function;
    }
    action->autorelease();
    return action;
}

CallFunc* CallFunc::reverse() const
{
    return clone();
}

void CallFunc::update(float time)
{
    // Sets the done flag before the callback, so isDone is already true while the function runs.
    ActionInstant::update(time);
    execute();
}

} // namespace e2d
