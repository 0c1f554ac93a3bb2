#include "2d/easing/EaseExponentialIn.h"

#include "2d/easing/EaseExponentialOut.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseExponentialIn();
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

EaseExponentialIn* EaseExponentialIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseExponentialIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseExponentialOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseExponentialIn::update(float time)
{
    _inner->update(tweenfunc::expoEaseIn(time));
}

} // namespace e2d
