#include "2d/easing/EaseExponentialOut.h"

#include "2d/easing/EaseExponentialIn.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseExponentialOut();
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

EaseExponentialOut* EaseExponentialOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseExponentialOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseExponentialIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseExponentialOut::update(float time)
{
    _inner->update(tweenfunc::expoEaseOut(time));
}

} // namespace e2d
