#include "2d/easing/EaseCircleActionInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseCircleActionInOut* EaseCircleActionInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseCircleActionInOut();
    if (!ease) {
        return nullptr;
    }
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseCircleActionInOut* EaseCircleActionInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseCircleActionInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseCircleActionInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseCircleActionInOut::update(float time)
{
    _inner->update(tweenfunc::circEaseInOut(time));
}

} // namespace e2d
