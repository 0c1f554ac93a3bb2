#include "2d/easing/EaseBackIn.h"

#include "2d/easing/EaseBackOut.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseBackIn* EaseBackIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseBackIn();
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

EaseBackIn* EaseBackIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseBackIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseBackOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseBackIn::update(float time)
{
    _inner->update(tweenfunc::backEaseIn(time));
}

} // namespace e2d
