#include "2d/easing/EaseCircleActionOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseCircleActionOut* EaseCircleActionOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseCircleActionOut();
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

EaseCircleActionOut* EaseCircleActionOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseCircleActionOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseCircleActionOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseCircleActionOut::update(float time)
{
    _inner->update(tweenfunc::circEaseOut(time));
}

} // namespace e2d
