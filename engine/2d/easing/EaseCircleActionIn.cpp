#include "2d/easing/EaseCircleActionIn.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseCircleActionIn* EaseCircleActionIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseCircleActionIn();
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

EaseCircleActionIn* EaseCircleActionIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseCircleActionIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseCircleActionIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseCircleActionIn::update(float time)
{
    _inner->update(tweenfunc::circEaseIn(time));
}

} // namespace e2d
