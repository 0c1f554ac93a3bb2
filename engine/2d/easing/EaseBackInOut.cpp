#include "2d/easing/EaseBackInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseBackInOut* EaseBackInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseBackInOut();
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

EaseBackInOut* EaseBackInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseBackInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseBackInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseBackInOut::update(float time)
{
    _inner->update(tweenfunc::backEaseInOut(time));
}

} // namespace e2d
