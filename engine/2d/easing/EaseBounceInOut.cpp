#include "2d/easing/EaseBounceInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseBounceInOut();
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

EaseBounceInOut* EaseBounceInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseBounceInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseBounceInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseBounceInOut::update(float time)
{
    _inner->update(tweenfunc::bounceEaseInOut(time));
}

} // namespace e2d
