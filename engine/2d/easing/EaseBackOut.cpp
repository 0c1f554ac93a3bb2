#include "2d/easing/EaseBackOut.h"

#include "2d/easing/EaseBackIn.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseBackOut* EaseBackOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseBackOut();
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

EaseBackOut* EaseBackOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseBackOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseBackIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseBackOut::update(float time)
{
    _inner->update(tweenfunc::backEaseOut(time));
}

} // namespace e2d
