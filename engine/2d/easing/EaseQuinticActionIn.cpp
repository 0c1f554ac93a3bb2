#include "2d/easing/EaseQuinticActionIn.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuinticActionIn* EaseQuinticActionIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuinticActionIn();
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

EaseQuinticActionIn* EaseQuinticActionIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuinticActionIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuinticActionIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuinticActionIn::update(float time)
{
    _inner->update(tweenfunc::quintEaseIn(time));
}

} // namespace e2d
