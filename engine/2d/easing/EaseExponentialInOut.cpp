#include "2d/easing/EaseExponentialInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseExponentialInOut();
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

EaseExponentialInOut* EaseExponentialInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseExponentialInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseExponentialInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseExponentialInOut::update(float time)
{
    _inner->update(tweenfunc::expoEaseInOut(time));
}

} // namespace e2d
