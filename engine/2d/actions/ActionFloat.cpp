/*
 * Keeps a callback and calls it with valueAt's result on every update. Copies and reversed copies
 * go through create, so they hold the same callback and begin unstarted.
 */
#include "2d/actions/ActionFloat.h"

#include <utility>

namespace e2d {

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback)
{
    auto* action = new ActionFloat();
    action->initWithDuration(duration, from, to, std::move(callback));
    action->autorelease();
    return action;
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback)
{
    if (!initWithRange(duration, from, to)) {
        return false;
    }
    _callback = std::move(callback);
    return true;
}

ActionFloat* ActionFloat::clone() const
{
    return create(_duration, _from, _to, _callback);
}

ActionFloat* ActionFloat::reverse() const
{
    return create(_duration, _to, _from, _callback);
}

void ActionFloat::update(float time)
{
    // Calling an empty std::function would throw, so an action without a callback just runs out
    // its time.
    if (_callback) {
        _callback(valueAt(time));
    }
}

} // namespace e2d
