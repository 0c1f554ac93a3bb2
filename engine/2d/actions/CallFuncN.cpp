/*
 * Wraps a std::function that takes a Node in an action. create stores the function and returns an
 * autoreleased object, and execute later passes it whatever target the action has at that moment.
 */
#include "2d/actions/CallFuncN.h"

namespace e2d {

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func)
{
    auto* action = new CallFuncN();
    action->initWithFunction(func);
    action->autorelease();
    return action;
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func)
{
    _functionN = func;
    return true;
}

void CallFuncN::execute()
{
    // Calling an empty std::function throws, so an action without a callback does nothing here.
    if (_functionN) {
        _functionN(_target);
    }
}

CallFuncN* CallFuncN::clone() const
{
    auto* action = new CallFuncN();
    if (_selectorTarget) {
        action->setTargetCallback(_selectorTarget);
    } else if (_functionN) {
        action->_functionN = _functionN;
    }
    action->autorelease();
    return action;
}

} // namespace e2d
